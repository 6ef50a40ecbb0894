#pragma once

#include "kivpluginpool_export.h"

#include <KivUtils/IClassRoomMgr.h>

#include <QStringList>

// A classroom manager that keeps everything in memory, for the demo host and tests.
class KIVPLUGINPOOL_EXPORT MemoryClassRoomMgr : public IClassRoomMgr
{
    Q_OBJECT
public:
    using IClassRoomMgr::IClassRoomMgr;

    bool isClassroomBusy() const override { return m_busy; }
    bool canOpenLinkInClassroom() const override { return m_opensLinks; }
    bool isClassroomActive() const override { return m_active; }
    // Keeps the link among those opened and gives the answer set (true until set).
    bool openLinkInClassroom(const QString &link) override;

    // Answers a start request as the classroom would.
    void respondStartup(quint64 courseId, quint64 classroomId, int code);
    // A classroom opened or closed.
    void setClassroomBusy(bool busy) { m_busy = busy; }
    // A classroom that can show linked pages is open, or not.
    void setCanOpenLinkInClassroom(bool opens) { m_opensLinks = opens; }
    // A classroom window became the active one, or stopped being it.
    void setClassroomActive(bool active) { m_active = active; }
    // What openLinkInClassroom answers from now on.
    void setOpenLinkAnswer(bool opened) { m_opensLinkAnswer = opened; }
    // The links the classroom was asked to show, oldest first.
    QStringList openedLinks() const { return m_openedLinks; }

private:
    bool m_busy = false;
    bool m_opensLinks = false;
    bool m_active = false;
    bool m_opensLinkAnswer = true;
    QStringList m_openedLinks;
};
