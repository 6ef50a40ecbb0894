#pragma once

#include "kivprofilecards_export.h"

class ClusterInfoDrawerWidget;
class QWidget;

// The host's cluster-information card; here only what makes its drawer.
class KIVPROFILECARDS_EXPORT ClusterInfoWidget
{
public:
    static ClusterInfoDrawerWidget *createDrawerWidget(QWidget *parent);
};
