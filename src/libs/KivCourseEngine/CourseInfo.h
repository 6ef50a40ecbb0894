#pragma once

#include "kivcourseengine_export.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

namespace KivEngine {

// The details of one course, fetched by the course engine on request.
class KIVCOURSEENGINE_EXPORT CourseInfo
{
public:
    quint64 schoolId = 0;
    quint64 courseId = 0;
    quint16 courseType = 0;
    QString name;
    QString coverUrl;
    // Students may not start temporary classrooms in the course.
    bool disableCreateTempClass = false;
    // Anyone may join the course by its invitation link, without approval.
    bool everyoneCanJoin = false;
};

using CourseInfoPtr = QSharedPointer<CourseInfo>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::CourseInfoPtr)
