/*
 * Carries signals between parties that do not know each other, and keeps a few values that can be
 * asked for later. The setters store silently; showLmsTip both stores and announces.
 */
#include "ImSignalObject.h"

#include <QWidget>

#include <KivCommonEngine/StandIn.h>

ImSignalObject *ImSignalObject::instance()
{
    static ImSignalObject *bus = new ImSignalObject;
    return bus;
}

ImSignalObject::ImSignalObject(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
    // Queued connections look argument types up by name, so each string must match the type as the
    // signal declares it.
    qRegisterMetaType<HelpWidgetType>("HelpWidgetType");
    qRegisterMetaType<QSharedPointer<QVariant>>("QSharedPointer<QVariant>");
    qRegisterMetaType<QWidget *>("QWidget*");
    qRegisterMetaType<KivEngine::ClusterID>("KivEngine::ClusterID");
    qRegisterMetaType<RoomType>("RoomType");
    qRegisterMetaType<QSharedPointer<OpaqueCommonPod>>("QSharedPointer<OpaqueCommonPod>");
}

void ImSignalObject::setMultiSelectingState(bool selecting)
{
    m_multiSelecting = selecting;
}

bool ImSignalObject::testWeChatCallBackForLmsFlags(quint64 courseId) const
{
    return m_lmsCallbackFlags.contains(courseId);
}

void ImSignalObject::setWeChatCallBackForLmsFlag(quint64 courseId, bool waiting)
{
    if (waiting)
        m_lmsCallbackFlags.insert(courseId);
    else
        m_lmsCallbackFlags.remove(courseId);
}

void ImSignalObject::getCreatedCourseInfo(quint64 &timeMs, KivEngine::ClusterID &id) const
{
    timeMs = m_createdCourseTime;
    id = m_createdCourseId;
}

void ImSignalObject::setCreatedCourseInfo(quint64 timeMs, const KivEngine::ClusterID &id)
{
    m_createdCourseTime = timeMs;
    m_createdCourseId = id;
}

void ImSignalObject::showLmsTip(quint64 schoolId, quint64 courseId)
{
    // Stored before the signal, so a directly connected slot that calls lmsTipCourse() already
    // gets the new course.
    m_lmsTipCourse = courseId;
    emit signalLMSShowTip(schoolId, courseId);
}

// Clears the kept values without a signal; connections stay as they are.
void ImSignalObject::reset()
{
    m_lmsTipCourse = 0;
    m_multiSelecting = false;
    m_lmsCallbackFlags.clear();
    m_createdCourseTime = 0;
    m_createdCourseId = KivEngine::ClusterID();
}
