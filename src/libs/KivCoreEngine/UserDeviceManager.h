#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/LessonTriple.h>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One of the user's devices, and the classroom it is in (a lesson id 0: in none).
struct KIVCOREENGINE_EXPORT UserDeviceInfo
{
    enum DeviceType : int {
        Computer = 0,
        Phone = 1,
        Tablet = 2
    };

    QString deviceId;
    DeviceType type = Computer;
    KivEngine::LessonTriple classroom{0, 0, 0};

    quint64 classroomId() const { return std::get<2>(classroom); }
};
using UserDeviceInfos = QList<UserDeviceInfo>;

// The user's other devices and the classrooms they are in.
class KIVCOREENGINE_EXPORT UserDeviceManager : public QObject
{
    Q_OBJECT
public:
    static UserDeviceManager *instance();

    // The devices that are in the classroom of that lesson, in the order they arrived.
    UserDeviceInfos findInClassRoomDeviceInfoByClassroomID(quint64 classroomId) const;
    // The picture of such devices (the first one's kind), empty when there is none. A
    // single-lesson row has a variant of its own, 16 by 14.
    QString getDeviceIconPathString(const UserDeviceInfos &devices, bool singleLessonRow) const;

    // Feeding the stand-in: devices as they are now (by device id). The classrooms they entered
    // or left are reported with one signalClassroomStatusChanged.
    void updateDevices(const UserDeviceInfos &devices);
    void reset();

    // How this device's session was ended by another one: 0 while it was not (the host's
    // numbers for the other cases).
    int getKickType() const { return m_kickType; }
    // Feeding the stand-in: another device signs this one out (0: back to signed in).
    void setKickType(int type) { m_kickType = type; }

signals:
    void signalClassroomStatusChanged(const KivEngine::LessonTriples &lessons);

private:
    explicit UserDeviceManager(QObject *parent = nullptr);

    UserDeviceInfos m_devices;
    int m_kickType = 0;
};
