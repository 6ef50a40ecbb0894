/*
 * Sends a flash request for a non-null window to the installed hook, or to QApplication::alert
 * while the hook is empty.
 */
#include "TaskbarAlert.h"

#include <QApplication>

namespace {

TaskbarAlert::Hook &hook()
{
    static TaskbarAlert::Hook installed;
    return installed;
}

} // namespace

void TaskbarAlert::alert(QWidget *window)
{
    if (!window)
        return;
    if (hook())
        hook()(window);
    else
        QApplication::alert(window, 0);
}

void TaskbarAlert::setHook(Hook hook_)
{
    hook() = std::move(hook_);
}
