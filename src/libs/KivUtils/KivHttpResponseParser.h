#pragma once

#include "kivutils_export.h"

#include "ResponsePod.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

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

    // ---- Temporary classrooms and public classes ----
    // (data, extra, networkError, errorNo, errorString)
    using CreateTemporaryClassroomHandler = std::function<void(const QString &, const QVariant &, int, int, const QString &)>;
    // The reply of KivHttpManager::requestCreateTemporaryClassroom. On success (0, 1) data is
    // the content of the classroom's message: the reply's "StartTime", "PrelectTimeLength",
    // "SID", "CourseID" and "CID", each a whole number (a decimal text is read; anything else
    // is 0), with the mode, people on stage and name of the request, as compact JSON. A body
    // without those is a failure (errorNo -1). The service's error text comes as it is; a
    // null reply is a failed transfer.
    static void parseRequestCreateTemporaryClassroom(const HandlerParam &reply, int onStageCount, const QVariant &extra,
                                                     const QString &name, const QVariant &mode,
                                                     const CreateTemporaryClassroomHandler &handler);
    // (networkError, errorNo, errorString)
    using AddClassStudentHandler = std::function<void(int, int, const QString &)>;
    // The reply of KivHttpManager::requestAddClassStudent.
    static void parseRequestAddClassStudent(const HandlerParam &reply, const AddClassStudentHandler &handler);
    // (the transfer's error, the service's errno, the "error_info" object as compact JSON text)
    using AddCourseStudentHandler = std::function<void(int, int, const QString &)>;
    // The reply of requestAddCourseStudent. Without a readable body the errno is -1 and the text
    // is empty; a null reply is a failed transfer.
    static void parseRequestAddCourseStudent(const HandlerParam &reply, const AddCourseStudentHandler &handler);
    // (the "data" object, the transfer's error, the service's errno, the error text)
    using DataObjectHandler = std::function<void(const QJsonObject &, int, int, const QString &)>;
    // Any reply whose "data" is an object: the handler gets it with the outcome (a null reply is
    // a failed transfer with errno -1). A failure is logged with its numbers and the body's
    // length; logBody adds nothing here, as bodies may carry what people wrote.
    static void commonParseDataObjectAndErrors(const HandlerParam &reply, const DataObjectHandler &handler,
                                               bool logBody);
};
