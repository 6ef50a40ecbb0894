/*
 * Reads the service's replies and passes their parts on to typed handlers. The parsers share one
 * course: return if there is no handler, report a missing reply as NetworkError with error number
 * -1, and otherwise take the error number and data from the body. Success needs both a network
 * error of 0 and an error number of 1; anything else is logged, with the length of the reply but
 * not its content. The handler is called once, before the parser returns, on failure as well as on
 * success.
 */
#include "KivHttpResponseParser.h"

#include "KivNetworkResult.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

void KivHttpResponseParser::parseRequestGetSchoolAuthInfo(const HandlerParam &reply,
                                                          const SchoolAuthInfoHandler &handler)
{
    // Tested first, as without a handler nobody would receive the result and nothing needs to be
    // read or logged.
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "school auth info: no reply";
        handler(QByteArray(), int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    const int errorNo = reply->pareseErrorNo();
    // An error number of -1 is taken to mean that the body could not be read. The error text then
    // comes from the transfer and not from the service.
    const bool bodyRead = errorNo != -1;
    // A reply without data gives the text {} here, whereas a missing reply gives an empty array
    // above. Handlers should therefore judge by the error numbers and not by whether data is
    // empty.
    const QByteArray data = QJsonDocument(reply->getDataJsonObject()).toJson(QJsonDocument::Compact);
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("school auth info failed: networkError=%1, errorNo=%2, length=%3")
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    handler(data, reply->networkError(), errorNo, bodyRead ? reply->pareseErrorString() : reply->errorString());
}

// ---- Temporary classrooms and public classes ----

namespace {

// A whole number of the reply: a JSON number or a decimal text, else 0.
qint64 wholeNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Other kinds are turned away before the conversion, since a JSON true would otherwise become
    // 1. Text is accepted because an id above 2 to the power of 53 may not survive as a JSON
    // number.
    if (!value.isDouble() && !value.isString())
        return 0;
    bool ok = false;
    const qint64 number = value.toVariant().toLongLong(&ok);
    // Text such as "12a" fails the conversion and gives 0, and so does a negative number. Callers
    // thus cannot tell a missing value from a bad one or from a real 0.
    return ok && number > 0 ? number : 0;
}

} // namespace

// The reply supplies the ids and times, while onStageCount, name and mode are the caller's own
// values from the request. The extra is returned untouched, so that the caller can tell which
// request was answered.
void KivHttpResponseParser::parseRequestCreateTemporaryClassroom(const HandlerParam &reply, int onStageCount,
                                                                 const QVariant &extra, const QString &name,
                                                                 const QVariant &mode,
                                                                 const CreateTemporaryClassroomHandler &handler)
{
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "create temporary classroom: no reply";
        handler(QString(), extra, int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    int errorNo = reply->pareseErrorNo();
    const bool bodyRead = errorNo != -1;
    // Fixed before errorNo may be changed below. If the reply lacks a classroom, the handler gets
    // -1 together with the text of the body, not that of the transfer.
    const QString errorString = bodyRead ? reply->pareseErrorString() : reply->errorString();
    const QJsonObject data = reply->getDataJsonObject();
    QString content;
    if (reply->networkError() == 0 && errorNo == 1) {
        const qint64 classId = wholeNumber(data, QStringLiteral("CID"));
        // Without a class id the classroom cannot be entered, so a reply that claims success is
        // turned into a failure. The content stays empty, and the general warning below is logged
        // as well.
        if (classId == 0) {
            qWarning() << "create temporary classroom: the reply names no classroom, length"
                       << reply->responseData().size();
            errorNo = -1;
        } else {
            // Ids are written as text to keep their digits exact, times as numbers. The mode is at
            // least 1: an invalid or zero mode becomes 1, a 3 stays 3. The type is spelled out for
            // qMax because its two arguments differ in type.
            const QJsonObject message{
                {QStringLiteral("StartTime"), wholeNumber(data, QStringLiteral("StartTime"))},
                {QStringLiteral("PrelectTimeLength"), wholeNumber(data, QStringLiteral("PrelectTimeLength"))},
                {QStringLiteral("SID"), QString::number(wholeNumber(data, QStringLiteral("SID")))},
                {QStringLiteral("CourseID"), QString::number(wholeNumber(data, QStringLiteral("CourseID")))},
                {QStringLiteral("CID"), QString::number(classId)},
                {QStringLiteral("tmpClassroomMode"), qMax<qint64>(mode.toLongLong(), 1)},
                {QStringLiteral("onStageCount"), onStageCount},
                {QStringLiteral("tmpClassroomName"), name}};
            content = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        }
    }
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("create temporary classroom failed: networkError=%1, errorNo=%2, length=%3")
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    handler(content, extra, reply->networkError(), errorNo, errorString);
}

void KivHttpResponseParser::parseRequestAddClassStudent(const HandlerParam &reply,
                                                        const AddClassStudentHandler &handler)
{
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "add class student: no reply";
        handler(int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    const int errorNo = reply->pareseErrorNo();
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("add class student failed: networkError=%1, errorNo=%2, length=%3")
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    handler(reply->networkError(), errorNo, errorNo != -1 ? reply->pareseErrorString() : reply->errorString());
}

// The third argument is not an error text as in parseRequestAddClassStudent but the "error_info"
// object as compact JSON. It is empty when the reply has no such object.
void KivHttpResponseParser::parseRequestAddCourseStudent(const HandlerParam &reply,
                                                         const AddCourseStudentHandler &handler)
{
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "add course student: no reply";
        handler(int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    const int errorNo = reply->pareseErrorNo();
    QString errorJson;
    // The body is parsed again because error_info is read from its top level, not from the data
    // object. A body that is not JSON gives an empty object here, so errorJson just stays empty.
    const QJsonDocument body = QJsonDocument::fromJson(reply->responseData());
    const QJsonValue errorInfo = body.object().value(QStringLiteral("error_info"));
    if (errorInfo.isObject())
        errorJson = QString::fromUtf8(QJsonDocument(errorInfo.toObject()).toJson(QJsonDocument::Compact));
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("add course student failed: networkError=%1, errorNo=%2, length=%3")
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    handler(reply->networkError(), errorNo, errorJson);
}

// For replies whose data object the caller reads itself. That object is passed on even after an
// error, so check both error numbers before using it. Setting logBody changes nothing.
void KivHttpResponseParser::commonParseDataObjectAndErrors(const HandlerParam &reply, const DataObjectHandler &handler,
                                                           bool logBody)
{
    Q_UNUSED(logBody)
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "reply with a data object: no reply";
        handler(QJsonObject(), int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    const int errorNo = reply->pareseErrorNo();
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("reply with a data object failed: path=%1, networkError=%2, errorNo=%3, length=%4")
                          .arg(reply->requestUrl().path())
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    const QString text = errorNo != -1 ? reply->pareseErrorString() : reply->errorString();
    handler(reply->getDataJsonObject(), reply->networkError(), errorNo, text);
}
