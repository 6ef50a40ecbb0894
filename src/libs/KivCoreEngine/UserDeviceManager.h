#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/LessonTriple.h>

#include <QObject>

// The user's other devices and the classrooms they are in.
class KIVCOREENGINE_EXPORT UserDeviceManager : public QObject
{
    Q_OBJECT
public:
    static UserDeviceManager *instance();

    // Feeding the stand-in: devices entered or left the classrooms of these lessons.
    void changeClassroomStatus(const KivEngine::LessonTriples &lessons);
    void reset();

signals:
    void signalClassroomStatusChanged(const KivEngine::LessonTriples &lessons);

private:
    explicit UserDeviceManager(QObject *parent = nullptr);
};
