#pragma once

#include "kivutils_export.h"

#include <QObject>
#include <QString>

// The host's classroom manager, found in the host's object pool.
class KIVUTILS_EXPORT IClassRoomMgr : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A classroom of the user is running (or being started): other modules keep out of its way.
    virtual bool isClassroomBusy() const = 0;
    // A running classroom can show a web page that a message links to.
    virtual bool canOpenLinkInClassroom() const = 0;
    // A classroom window is open and in front of the user's work: chat windows do not flash.
    virtual bool isClassroomActive() const = 0;
    // Shows the page of a link in the running classroom; false when the classroom refused it.
    virtual bool openLinkInClassroom(const QString &link) = 0;

signals:
    // The answer to a request to start a lesson's classroom; code 2 means it is being started.
    void startupClassroomResponse(quint64 courseId, quint64 classroomId, int code);
};
