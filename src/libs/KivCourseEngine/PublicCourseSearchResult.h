#pragma once

#include "CourseInfo.h"
#include "LessonInfo.h"
#include "SchoolInfo.h"

#include <QMetaType>
#include <QString>

namespace KivEngine {

// What a public-course search found: the school, course and lesson of the serial number
// searched, and the user's role in the lesson.
struct PublicCourseSearchResult
{
    SchoolInfo school;
    CourseInfo course;
    LessonInfo lesson;
    QString serialNumber;
    int role = 0; // the user's role: 1 and 129 are students
    int joinState = 0; // whether the user joined already: 0 not yet, 1 joined
};

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::PublicCourseSearchResult)
