#pragma once

#include "kivutils_export.h"

#include "ResponsePod.h"

#include <QByteArray>
#include <QJsonObject>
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

    // (the "data" object, the transfer's error, the service's errno, the error text)
    using DataObjectHandler = std::function<void(const QJsonObject &, int, int, const QString &)>;
    // Any reply whose "data" is an object: the handler gets it with the outcome (a null reply is
    // a failed transfer with errno -1). A failure is logged with its numbers and the body's
    // length; logBody adds nothing here, as bodies may carry what people wrote.
    static void commonParseDataObjectAndErrors(const HandlerParam &reply, const DataObjectHandler &handler,
                                               bool logBody);
};
