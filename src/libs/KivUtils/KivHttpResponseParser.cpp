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
