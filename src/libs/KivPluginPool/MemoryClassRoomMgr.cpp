/*
 * Answers start requests by signal and stores the links asked for, even when the preset answer is
 * false.
 */
#include "MemoryClassRoomMgr.h"

void MemoryClassRoomMgr::respondStartup(quint64 courseId, quint64 classroomId, int code)
{
    emit startupClassroomResponse(courseId, classroomId, code);
}

bool MemoryClassRoomMgr::openLinkInClassroom(const QString &link)
{
    m_openedLinks << link;
    return m_opensLinkAnswer;
}
