#include "web/ClusterCloudDiskWidget.h"

#include <KivChatEngine/ChatEngine.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

ClusterCloudDiskWidget::ClusterCloudDiskWidget(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void ClusterCloudDiskWidget::reset(const KivEngine::ClusterID &id)
{
    if (id.id() == 0 || !KivEngine::ChatEngine::instance()->session(id))
        return;
    m_clusterId = id;
    m_label->setText(QStringLiteral("Class files of %1").arg(id.toString()));
}

void ClusterCloudDiskWidget::reload()
{
    qInfo() << "class files reload not built yet:" << m_clusterId.toString();
}
