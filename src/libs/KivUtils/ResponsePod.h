#pragma once

#include "kivutils_export.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

// The reply of one request of the host's HTTP manager. The body is the service's JSON:
// "error_info" with "errno" (1 means success) and "error", and "data" with the result.
class KIVUTILS_EXPORT ResponsePod
{
public:
    ResponsePod(int networkError, const QString &errorString, const QByteArray &responseData, const QUrl &requestUrl);

    // The request went through (no transport or HTTP failure).
    bool isOk() const { return m_networkError == 0; }
    // 0 when the transfer succeeded; otherwise the HTTP status, or a negative code without one.
    int networkError() const { return m_networkError; }
    QString errorString() const { return m_errorString; }
    QByteArray responseData() const { return m_responseData; }
    QUrl requestUrl() const { return m_requestUrl; }

    // The service's "error_info"/"errno"; -1 when the body carries none.
    int pareseErrorNo() const;
    // The service's "error_info"/"error".
    QString pareseErrorString() const;
    QJsonObject getDataJsonObject() const;
    QJsonArray getDataJsonArray() const;
    QString toString() const;

private:
    QJsonObject body() const;

    int m_networkError;
    QString m_errorString;
    QByteArray m_responseData;
    QUrl m_requestUrl;
};

using HandlerParam = QSharedPointer<ResponsePod>;
