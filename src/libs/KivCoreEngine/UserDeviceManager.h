#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/LessonTriple.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

// One of the user's other devices that is in a classroom.
struct KIVCOREENGINE_EXPORT InClassRoomDeviceInfo
{
    enum DeviceType : int {
        Pc = 0,
        Phone = 1,
        Pad = 2
    };

    DeviceType type = Pc;
    quint64 classroomId = 0;
};
using InClassRoomDeviceInfos = std::vector<InClassRoomDeviceInfo>;

// The user's other devices and the classrooms they are in.
class KIVCOREENGINE_EXPORT UserDeviceManager : public QObject
{
    Q_OBJECT
public:
    static UserDeviceManager *instance();

    // The devices in the classroom (a lesson's classroom has the lesson's id).
    InClassRoomDeviceInfos findInClassRoomDeviceInfoByClassroomID(quint64 classroomId) const;
    // The mark of the devices: the picture of the first one, in its small form for small; empty
    // without devices.
    QString getDeviceIconPathString(const InClassRoomDeviceInfos &devices, bool small) const;

    // Feeding the stand-in: devices entered or left the classrooms of these lessons.
    void changeClassroomStatus(const KivEngine::LessonTriples &lessons);
    // The devices now in the lesson's classroom (none: they all left); reported as a change.
    void setClassroomDevices(const KivEngine::LessonTriple &lesson,
                             const std::vector<InClassRoomDeviceInfo::DeviceType> &types);
    void reset();

signals:
    void signalClassroomStatusChanged(const KivEngine::LessonTriples &lessons);

private:
    explicit UserDeviceManager(QObject *parent = nullptr);

    QHash<quint64, InClassRoomDeviceInfos> m_devices; // by classroom id
};
