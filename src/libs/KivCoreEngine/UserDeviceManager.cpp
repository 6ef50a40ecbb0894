/*
 * Keeps a list of devices, each with the classroom it is in, and answers lookups by lesson id.
 * updateDevices merges new states into the list by device id, collects the classrooms affected and
 * emits them together once the whole list is updated.
 */
#include "UserDeviceManager.h"

#include <KivCommonEngine/StandIn.h>

#include <algorithm>

UserDeviceManager *UserDeviceManager::instance()
{
    static UserDeviceManager *manager = new UserDeviceManager;
    return manager;
}

UserDeviceManager::UserDeviceManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

UserDeviceInfos UserDeviceManager::findInClassRoomDeviceInfoByClassroomID(quint64 classroomId) const
{
    UserDeviceInfos found;
    // Lesson id 0 means in no classroom, so without this check every idle device would match.
    if (classroomId == 0)
        return found;
    for (const UserDeviceInfo &device : m_devices) {
        if (device.classroomId() == classroomId)
            found << device;
    }
    return found;
}

QString UserDeviceManager::getDeviceIconPathString(const UserDeviceInfos &devices, bool singleLessonRow) const
{
    if (devices.isEmpty())
        return QString();
    static const char *const names[] = {"computer", "phone", "tablet"};
    // Out-of-range kinds are clamped to keep the index inside names: -1 becomes computer, 5
    // becomes tablet. A phone in a single-lesson row gives device_phone_single.svg.
    const int type = qBound(0, int(devices.first().type), 2);
    return QStringLiteral(":/chat/images/chat/device_%1%2.svg")
        .arg(QLatin1String(names[type]), singleLessonRow ? QStringLiteral("_single") : QString());
}

void UserDeviceManager::updateDevices(const UserDeviceInfos &devices)
{
    KivEngine::LessonTriples changed;
    auto note = [&changed](const KivEngine::LessonTriple &classroom) {
        if (std::get<2>(classroom) != 0)
            changed.push_back(classroom);
    };
    // Devices absent from the argument stay in the list unchanged; only reset removes any.
    for (const UserDeviceInfo &device : devices) {
        const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                     [&device](const UserDeviceInfo &d) { return d.deviceId == device.deviceId; });
        if (it == m_devices.end()) {
            m_devices << device;
            note(device.classroom);
            continue;
        }
        // The old classroom must be noted before the entry is overwritten below. Moving from
        // lesson 5 to 7 reports both, leaving 5 for none reports only 5, and a classroom can be
        // listed twice when two devices enter it.
        if (it->classroom != device.classroom) {
            note(it->classroom);
            note(device.classroom);
        }
        *it = device;
    }
    if (!changed.empty())
        emit signalClassroomStatusChanged(changed);
}

void UserDeviceManager::reset()
{
    m_devices.clear();
    m_kickType = 0;
}
