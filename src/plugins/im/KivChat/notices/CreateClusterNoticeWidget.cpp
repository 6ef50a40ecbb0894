#include "notices/CreateClusterNoticeWidget.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

CreateClusterNoticeWidget::CreateClusterNoticeWidget(bool isEdit, quint64 contentId, const ClusterID &target,
                                                     QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_isEdit(isEdit)
    , m_contentId(contentId)
    , m_target(target)
{
    setObjectName(QStringLiteral("CreateClusterNoticeWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 640);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(isEdit ? QStringLiteral("edit notice %1").arg(contentId)
                                        : QStringLiteral("new notice for %1").arg(target.toString()),
                                 this),
                      0, Qt::AlignCenter);
    qInfo() << "notice editor not built yet, edit:" << isEdit << "content id:" << contentId << target.toString();
}
