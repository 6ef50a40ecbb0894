#pragma once

#include "kivcourseengine_export.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace KivEngine {

// A lesson as the course engine's snapshot holds it. A lesson's classroom has the lesson's id.
class KIVCOURSEENGINE_EXPORT SnapshotLesson
{
public:
    quint64 schoolId = 0;
    quint64 courseId = 0;
    quint64 classId = 0;
    quint16 courseType = 0; // 2: temporary lesson; 3 or 6: the lesson of a one-lesson course
    quint8 state = 0;       // 1 and 2: scheduled lessons
    qint64 startTime = 0;   // seconds since the epoch
    qint64 endTime = 0;
    quint32 identity = 0; // the user's role in the lesson; 0 while unknown
    bool isEnd = false;
    bool isCancel = false; // the lesson was called off
    QString name;

    // The start as a short text ("HH:mm", with the date when it is not today).
    QString startTimeText(int flags = 0) const;
    // Time left until the start on the server clock ("mm:ss", "h:mm:ss"), empty once started.
    QString tickText() const;
};

using SnapshotLessonPtr = QSharedPointer<SnapshotLesson>;
using SnapshotLessons = QVector<SnapshotLessonPtr>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::SnapshotLessonPtr)
