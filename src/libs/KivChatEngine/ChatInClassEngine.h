#pragma once

#include "kivchatengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QObject>

namespace KivEngine {

// The host's engine of the classroom side of chats; the plug-in tells it which course is open.
class KIVCHATENGINE_EXPORT ChatInClassEngine : public QObject
{
    Q_OBJECT
public:
    static ChatInClassEngine *instance();

    void setCurrentCourse(quint64 courseId, quint64 schoolId);
    quint64 currentCourse() const { return m_courseId; }
    quint64 currentSchool() const { return m_schoolId; }

    CallRecorder &recorder() { return m_recorder; }
    void reset();

private:
    explicit ChatInClassEngine(QObject *parent = nullptr);

    quint64 m_courseId = 0;
    quint64 m_schoolId = 0;
    CallRecorder m_recorder;
};

} // namespace KivEngine
