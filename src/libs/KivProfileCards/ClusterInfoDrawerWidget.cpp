/*
 * Stands in for the drawer with a plain widget that is placed in one step. The setters just store
 * values; drawer notes the request, then either lays the widget over the rectangle or fixes its
 * width and widens the target. Closing goes through setWidth.
 */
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
    // setGeometry takes parent coordinates: a global corner (500, 300) with the parent's origin at
    // (400, 200) becomes (100, 100).
    const QRect local = parent ? QRect(parent->mapFromGlobal(rect.topLeft()), rect.size()) : rect;
    if (direction == Inward || !parent) {
        setGeometry(local);
    } else {
        // Beside its target, in its parent's layout: the target makes room for it.
        m_running = true;
        setFixedWidth(rect.width());
        show();
        // A maximised target keeps its size; otherwise 800 wide plus a 300 wide drawer gives 1100.
        if (m_target && !m_target->isMaximized())
            m_target->resize(m_target->width() + rect.width(), m_target->height());
        m_running = false;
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
        // The fixed width of an earlier opening is lifted first, or resize could not reach 0.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        resize(0, height());
        hide();
        return;
    }
    setFixedWidth(width);
}
