#include "KivHttpResponseParser.h"

#include "KivNetworkResult.h"

#include <QJsonDocument>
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
