#pragma once

#include "kivcourseengine_export.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

namespace KivEngine {

// The details of one lesson, fetched by the course engine on request.
class KIVCOURSEENGINE_EXPORT LessonInfo
{
public:
    quint64 classId = 0;
    QString name;
    quint8 state = 0; // 0 not started, 2 in class, 3 and above ended
    quint64 teacherUid = 0;
    QString teacherName;
    quint16 kind = 0;
    int lengthMinutes = 0;
    bool meetingNote = false; // notes were taken in the meeting

    bool hasMeetingNote() const { return meetingNote; }

    // The lesson's length as a short text ("45 min").
    QString lengthText() const;
};

using LessonInfoPtr = QSharedPointer<LessonInfo>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::LessonInfoPtr)
