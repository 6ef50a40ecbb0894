#pragma once

#include <QString>

namespace KivEngine {

// The records the service's web proxy takes.
class WebProxyEngine
{
public:
    // A student added to a lesson.
    struct _tagCourseStudentInfo
    {
        QString nickname;
        QString telephone;
        quint64 uid = 0;
    };
};

} // namespace KivEngine
