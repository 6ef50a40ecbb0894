#include "web/ClusterHomepageWidget.h"

#include <QLabel>
#include <QVBoxLayout>

ClusterHomepageWidget::ClusterHomepageWidget(HomepageDisplayType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_label(new QLabel(this))
{
    if (m_type == Popup)
        setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void ClusterHomepageWidget::reset(const KivEngine::ClusterID &id, const QString &url)
{
    m_clusterId = id;
    m_label->setText(url.isEmpty() ? QStringLiteral("Homepage of %1").arg(id.toString()) : url);
}

void ClusterHomepageWidget::setTitle(const QString &title)
{
    setWindowTitle(title);
}
