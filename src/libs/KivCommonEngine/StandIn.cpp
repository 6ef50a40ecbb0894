#include "StandIn.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

#include <vector>

namespace StandIn {

namespace {

struct Resets
{
    QMutex mutex;
    std::vector<std::function<void()>> all;
};

Resets &resets()
{
    static Resets registry;
    return registry;
}

} // namespace

void adopt(QObject *singleton, std::function<void()> reset)
{
    // The real singletons are made by the host's start-up, in the GUI thread; a worker that
    // asks first must not become their home.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (singleton->thread() != app->thread())
            singleton->moveToThread(app->thread());
    }
    onReset(std::move(reset));
}

void onReset(std::function<void()> reset)
{
    Resets &registry = resets();
    QMutexLocker locker(&registry.mutex);
    registry.all.push_back(std::move(reset));
}

void resetAll()
{
    std::vector<std::function<void()>> all;
    {
        Resets &registry = resets();
        QMutexLocker locker(&registry.mutex);
        all = registry.all;
    }
    for (const std::function<void()> &reset : all)
        reset();
}

} // namespace StandIn
