#include "ClusterInfoDrawerWidget.h"

#include <QtDebug>

using namespace KivEngine;

ClusterInfoDrawerWidget::ClusterInfoDrawerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ClusterInfoDrawerWidget"));
    setAutoFillBackground(true);
}

void ClusterInfoDrawerWidget::chatWith(const ClusterID &id, bool detached)
{
    Q_UNUSED(detached)
    m_clusterId = id;
}

void ClusterInfoDrawerWidget::setTargetWidget(QWidget *target)
{
    m_target = target;
}

void ClusterInfoDrawerWidget::setAutoOpenClassManagement(bool autoOpen)
{
    m_autoOpen = autoOpen;
}

void ClusterInfoDrawerWidget::drawer(const QRect &rect, DrawerDirection direction)
{
    ++m_requests;
    m_lastRect = rect;
    m_lastDirection = direction;
    QWidget *parent = parentWidget();
    const QRect local = parent ? QRect(parent->mapFromGlobal(rect.topLeft()), rect.size()) : rect;
    if (direction == Inward || !parent) {
        setGeometry(local);
    } else {
        // Beside its target, in its parent's layout: only the width is its own.
        setFixedWidth(rect.width());
    }
    show();
}

void ClusterInfoDrawerWidget::forceClose()
{
    setWidth(0);
}

void ClusterInfoDrawerWidget::setWidth(int width)
{
    if (width <= 0) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        resize(0, height());
        hide();
        return;
    }
    setFixedWidth(width);
}
