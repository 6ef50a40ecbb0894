#pragma once

#include "kivcourseengine_export.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace KivEngine {

// A course as the course engine's snapshot holds it.
class KIVCOURSEENGINE_EXPORT SnapshotCourse
{
public:
    quint64 schoolId = 0;
    quint64 courseId = 0;
    quint16 courseType = 0; // 3 or 6: a course made of one lesson
    quint32 identity = 0;   // the user's role in the course; 0 while the engine does not know it
    QString name;
};

using SnapshotCoursePtr = QSharedPointer<SnapshotCourse>;
using SnapshotCourses = QVector<SnapshotCoursePtr>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::SnapshotCoursePtr)
