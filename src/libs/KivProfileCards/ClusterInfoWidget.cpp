/*
 * Makes a new drawer on each call, owned by the parent if given.
 */
#include "ClusterInfoWidget.h"

#include "ClusterInfoDrawerWidget.h"

ClusterInfoDrawerWidget *ClusterInfoWidget::createDrawerWidget(QWidget *parent)
{
    return new ClusterInfoDrawerWidget(parent);
}
