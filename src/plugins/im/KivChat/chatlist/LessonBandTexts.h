#pragma once

#include "kivchat_export.h"

#include <KivCourseEngine/SnapshotLesson.h>

#include <QString>

namespace KivChat {

// What a lesson's band in the conversation list shows, read from the course and device engines:
// its name and teacher, whether the classroom may be entered, and the start and countdown
// texts. A course row's bands and the single-lesson row differ in the teacher's name (a course
// of kind 1, 7 or 8 shows the teacher's own name) and in the device mark.
struct LessonBandTexts
{
    QString deviceIcon; // the mark of a device of the user's in the classroom; empty: none
    QString name;
    QString teacher;
    QString suffix; // after the teacher: the lesson count, or the length
    bool canEnter = false;
    QString tick;            // the countdown
    QString startTime;       // hours and minutes
    bool listedSoon = false; // starts within a day: the countdown shows under the start time
    QString startDate;       // else this

    // Every text and flag, as one key.
    QString key() const;
};

KIVCHAT_EXPORT LessonBandTexts lessonBandTexts(const KivEngine::SnapshotLessonPtr &lesson, bool courseRow);

} // namespace KivChat
