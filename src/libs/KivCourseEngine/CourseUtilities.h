#pragma once

#include "SnapshotLesson.h"
#include "kivcourseengine_export.h"

#include <KivCommonEngine/LessonTriple.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

namespace KivEngine {

// Conversions between the course engine's lesson records and ids.
class KIVCOURSEENGINE_EXPORT CourseUtilities
{
public:
    // The lessons' ids in decimal, in their order; null lessons are left out.
    static QStringList idStrOfLessons(const SnapshotLessons &lessons);
    // Lessons grouped by course: course id -> (school id, lesson ids in their order).
    static QMap<quint64, QPair<quint64, QList<quint64>>> convertLessonsInfo(const LessonTriples &lessons);
    // One line for the log.
    static QString snapshotLessonToString(const SnapshotLessonPtr &lesson);
};

} // namespace KivEngine
