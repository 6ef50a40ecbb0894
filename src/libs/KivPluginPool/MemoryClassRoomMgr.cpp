#include "MemoryClassRoomMgr.h"

void MemoryClassRoomMgr::respondStartup(quint64 courseId, quint64 classroomId, int code)
{
    emit startupClassroomResponse(courseId, classroomId, code);
}
