#pragma once

#include "kivutils_export.h"

#include "ResponsePod.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Reads the replies of the HTTP manager's named requests for their callers.
class KIVUTILS_EXPORT KivHttpResponseParser
{
public:
    // (the "data" object as compact JSON, the transfer's error, the service's errno, the error text)
    using SchoolAuthInfoHandler = std::function<void(const QByteArray &, int, int, const QString &)>;

    // The reply of requestGetSchoolAuthInfo: the text is the service's "error" when the body was
    // read, else the transfer's error. A null reply is a failed transfer.
    static void parseRequestGetSchoolAuthInfo(const HandlerParam &reply, const SchoolAuthInfoHandler &handler);

    // (the transfer's error, the service's errno, the "error_info" object as compact JSON text)
    using AddCourseStudentHandler = std::function<void(int, int, const QString &)>;
    // The reply of requestAddCourseStudent. Without a readable body the errno is -1 and the text
    // is empty; a null reply is a failed transfer.
    static void parseRequestAddCourseStudent(const HandlerParam &reply, const AddCourseStudentHandler &handler);
};
