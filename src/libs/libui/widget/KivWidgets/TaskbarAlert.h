#pragma once

#include "kivwidgets_export.h"

#include <functional>

class QWidget;

// Flashes a window's task-bar entry until the window is activated (QApplication::alert with no
// time-out). The seam lets tests see the flashes: a hook set replaces the system's alert.
class KIVWIDGETS_EXPORT TaskbarAlert
{
public:
    using Hook = std::function<void(QWidget *)>;

    static void alert(QWidget *window);
    // An empty hook puts back the system's alert.
    static void setHook(Hook hook);
};
