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

InClassRoomDeviceInfos UserDeviceManager::findInClassRoomDeviceInfoByClassroomID(quint64 classroomId) const
{
    return m_devices.value(classroomId);
}

QString UserDeviceManager::getDeviceIconPathString(const InClassRoomDeviceInfos &devices, bool small) const
{
    if (devices.empty())
        return QString();
    QString name;
    switch (devices.front().type) {
    case InClassRoomDeviceInfo::Phone:
        name = QStringLiteral("phone");
        break;
    case InClassRoomDeviceInfo::Pad:
        name = QStringLiteral("pad");
        break;
    case InClassRoomDeviceInfo::Pc:
        name = QStringLiteral("pc");
        break;
    }
    return QStringLiteral(":/chat/images/chat/device_%1%2.svg").arg(name, small ? QStringLiteral("_small") : QString());
}

void UserDeviceManager::setClassroomDevices(const KivEngine::LessonTriple &lesson,
                                            const std::vector<InClassRoomDeviceInfo::DeviceType> &types)
{
    const quint64 classroomId = std::get<2>(lesson);
    InClassRoomDeviceInfos devices;
    for (InClassRoomDeviceInfo::DeviceType type : types)
        devices.push_back({type, classroomId});
    if (devices.empty())
        m_devices.remove(classroomId);
    else
        m_devices.insert(classroomId, devices);
    emit signalClassroomStatusChanged({lesson});
}

void UserDeviceManager::reset()
{
    m_devices.clear();
}
