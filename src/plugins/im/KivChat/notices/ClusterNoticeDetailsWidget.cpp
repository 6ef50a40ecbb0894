#include "notices/ClusterNoticeDetailsWidget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

ClusterNoticeDetailsWidget::ClusterNoticeDetailsWidget(int fromPage, quint64 contentId, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_fromPage(fromPage)
    , m_contentId(contentId)
{
    setObjectName(QStringLiteral("ClusterNoticeDetailsWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 640);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("notice %1").arg(contentId), this), 0, Qt::AlignCenter);
    qInfo() << "notice details window not built yet, content id:" << contentId << "from page:" << fromPage;
}

void ClusterNoticeDetailsWidget::closeEvent(QCloseEvent *event)
{
    emit closedThis(m_contentId);
    QWidget::closeEvent(event);
}
