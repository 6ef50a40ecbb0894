#include "KivHttpResponseParser.h"

#include "KivNetworkResult.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

void KivHttpResponseParser::parseRequestGetSchoolAuthInfo(const HandlerParam &reply,
                                                          const SchoolAuthInfoHandler &handler)
{
    if (!handler)
        return;
    if (!reply) {
        qWarning() << "school auth info: no reply";
        handler(QByteArray(), int(KivNetworkResult::NetworkError), -1, QString());
        return;
    }
    const int errorNo = reply->pareseErrorNo();
    const bool bodyRead = errorNo != -1;
    const QByteArray data = QJsonDocument(reply->getDataJsonObject()).toJson(QJsonDocument::Compact);
    if (reply->networkError() != 0 || errorNo != 1)
        qWarning() << QStringLiteral("school auth info failed: networkError=%1, errorNo=%2, length=%3")
                          .arg(reply->networkError())
                          .arg(errorNo)
                          .arg(reply->responseData().size());
    handler(data, reply->networkError(), errorNo, bodyRead ? reply->pareseErrorString() : reply->errorString());
}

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
