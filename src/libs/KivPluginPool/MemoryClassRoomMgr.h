#pragma once

#include "kivpluginpool_export.h"

#include <KivUtils/IClassRoomMgr.h>

// A classroom manager that keeps everything in memory, for the demo host and tests.
class KIVPLUGINPOOL_EXPORT MemoryClassRoomMgr : public IClassRoomMgr
{
    Q_OBJECT
public:
    using IClassRoomMgr::IClassRoomMgr;

    bool isClassroomBusy() const override { return m_busy; }

    // Answers a start request as the classroom would.
    void respondStartup(quint64 courseId, quint64 classroomId, int code);
    // A classroom opened or closed.
    void setClassroomBusy(bool busy) { m_busy = busy; }

private:
    bool m_busy = false;
};
