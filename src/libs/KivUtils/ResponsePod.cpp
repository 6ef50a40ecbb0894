#include "ResponsePod.h"

#include <QJsonDocument>

ResponsePod::ResponsePod(int networkError, const QString &errorString, const QByteArray &responseData,
                         const QUrl &requestUrl)
    : m_networkError(networkError)
    , m_errorString(errorString)
    , m_responseData(responseData)
    , m_requestUrl(requestUrl)
{
}

QJsonObject ResponsePod::body() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(m_responseData);
    return doc.isObject() ? doc.object() : QJsonObject();
}

int ResponsePod::pareseErrorNo() const
{
    const QJsonValue info = body().value(QStringLiteral("error_info"));
    const QJsonValue number = info.toObject().value(QStringLiteral("errno"));
    if (!number.isDouble() && !number.isString())
        return -1;
    bool ok = false;
    const int value = number.toVariant().toInt(&ok);
    return ok ? value : -1;
}

QString ResponsePod::pareseErrorString() const
{
    return body().value(QStringLiteral("error_info")).toObject().value(QStringLiteral("error")).toString();
}

QJsonObject ResponsePod::getDataJsonObject() const
{
    return body().value(QStringLiteral("data")).toObject();
}

QJsonArray ResponsePod::getDataJsonArray() const
{
    return body().value(QStringLiteral("data")).toArray();
}

QString ResponsePod::toString() const
{
    return QStringLiteral("url=%1, networkError=%2, errorString=%3, data=%4")
        .arg(m_requestUrl.toString())
        .arg(m_networkError)
        .arg(m_errorString, QString::fromUtf8(m_responseData.left(512)));
}
