/*
 * Holds the course and school ids last set on one shared instance; reset returns both to 0 and
 * empties the call log.
 */
#include "ChatInClassEngine.h"

#include <KivCommonEngine/StandIn.h>

namespace KivEngine {

ChatInClassEngine *ChatInClassEngine::instance()
{
    static ChatInClassEngine *engine = new ChatInClassEngine;
    return engine;
}

ChatInClassEngine::ChatInClassEngine(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void ChatInClassEngine::setCurrentCourse(quint64 courseId, quint64 schoolId)
{
    // Nothing compares the ids with the current ones, so a repeated call is recorded too.
    m_recorder.record(QStringLiteral("setCurrentCourse"), {courseId, schoolId});
    m_courseId = courseId;
    m_schoolId = schoolId;
}

void ChatInClassEngine::reset()
{
    m_courseId = 0;
    m_schoolId = 0;
    m_recorder.clear();
}

} // namespace KivEngine
