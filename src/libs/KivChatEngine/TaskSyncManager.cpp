/*
 * Raises the synced flag before announcing the courses, so directly called slots already read
 * isSynced as true; reset lowers the flag without a signal.
 */
#include "TaskSyncManager.h"

#include <KivCommonEngine/StandIn.h>

TaskSyncManager *TaskSyncManager::instance()
{
    static TaskSyncManager *manager = new TaskSyncManager;
    return manager;
}

TaskSyncManager::TaskSyncManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void TaskSyncManager::completeSync(const std::vector<quint64> &courseIds)
{
    m_synced = true;
    emit syncComplete(courseIds);
}

void TaskSyncManager::reset()
{
    m_synced = false;
}
