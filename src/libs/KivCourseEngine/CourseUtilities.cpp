/*
 * Reshapes lesson data into id lists, per-course groups and log text. The functions are static and
 * share no state, so they can be called in any order.
 */
#include "CourseUtilities.h"

namespace KivEngine {

QStringList CourseUtilities::idStrOfLessons(const SnapshotLessons &lessons)
{
    QStringList ids;
    ids.reserve(lessons.size());
    for (const SnapshotLessonPtr &lesson : lessons) {
        if (lesson)
            ids << QString::number(lesson->classId);
    }
    return ids;
}

QMap<quint64, QPair<quint64, QList<quint64>>> CourseUtilities::convertLessonsInfo(const LessonTriples &lessons)
{
    QMap<quint64, QPair<quint64, QList<quint64>>> courses;
    for (const LessonTriple &lesson : lessons) {
        // The subscript creates a course's entry on its first lesson. The school id is rewritten
        // by each later one, so the last triple decides it.
        auto &entry = courses[std::get<1>(lesson)];
        entry.first = std::get<0>(lesson);
        // A lesson given twice is listed once: (1, 7, 20) repeated gives course 7 the school 1 and
        // the single lesson 20.
        if (!entry.second.contains(std::get<2>(lesson)))
            entry.second << std::get<2>(lesson);
    }
    return courses;
}

QString CourseUtilities::snapshotLessonToString(const SnapshotLessonPtr &lesson)
{
    if (!lesson)
        return QStringLiteral("lesson(null)");
    return QStringLiteral("lesson(school:%1 course:%2 class:%3 type:%4 state:%5 start:%6 identity:%7 end:%8)")
        .arg(lesson->schoolId)
        .arg(lesson->courseId)
        .arg(lesson->classId)
        .arg(lesson->courseType)
        .arg(lesson->state)
        .arg(lesson->startTime)
        .arg(lesson->identity)
        .arg(lesson->isEnd);
}

} // namespace KivEngine
