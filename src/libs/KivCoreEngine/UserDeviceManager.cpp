#include "UserDeviceManager.h"

UserDeviceManager *UserDeviceManager::instance()
{
    static UserDeviceManager *manager = new UserDeviceManager;
    return manager;
}

UserDeviceManager::UserDeviceManager(QObject *parent)
    : QObject(parent)
{
}

void UserDeviceManager::changeClassroomStatus(const KivEngine::LessonTriples &lessons)
{
    emit signalClassroomStatusChanged(lessons);
}

void UserDeviceManager::reset() {}
