/*
 * Sorts a finished reply into one of the error numbers, looking first for the service's errno in
 * the body, then at transport and HTTP status, and last at whether the body is JSON. The most
 * specific cause therefore wins. A time-out is not detected here; the caller builds that result
 * itself.
 */
#include "KivNetworkResult.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// The service's own error number and text, when the body is JSON that carries one.
bool serviceError(const QJsonDocument &doc, int *errorNo, QString *errorString)
{
    if (!doc.isObject())
        return false;
    const QJsonValue info = doc.object().value(QStringLiteral("error_info"));
    if (!info.isObject())
        return false;
    const QJsonObject infoObject = info.toObject();
    // Going through QVariant accepts both 5 and "5"; a missing or unreadable number becomes 0 and
    // so counts as no error.
    const int number = infoObject.value(QStringLiteral("errno")).toVariant().toInt();
    // The service answers errno 1 for an accepted request; 0 is read the same way.
    if (number == 0 || number == KivNetworkResult::ServiceSuccess)
        return false;
    *errorNo = number;
    *errorString = infoObject.value(QStringLiteral("error")).toVariant().toString();
    return true;
}

} // namespace

KivNetworkResult::KivNetworkResult(int errorNo, const QString &errorString, const QByteArray &data, int httpStatus)
    : m_errorNo(errorNo)
    , m_errorString(errorString)
    , m_data(data)
    , m_httpStatus(httpStatus)
{
}

KivNetworkResult KivNetworkResult::fromReply(int httpStatus, bool transportFailed, const QString &transportError,
                                             const QByteArray &data)
{
    QJsonParseError parseError;
    // An empty body is a parse error too, so a 204 without content ends as NotJsonError.
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    const bool isJson = parseError.error == QJsonParseError::NoError;

    int errorNo = NoError;
    QString errorString;
    if (isJson && serviceError(doc, &errorNo, &errorString))
        return KivNetworkResult(errorNo, errorString, data, httpStatus);

    // A 403 with errno 7 has already returned 7 above; a 403 without one gives -1 here, as does a
    // 302 that was not followed.
    const bool httpOk = httpStatus >= 200 && httpStatus < 300;
    if (transportFailed || !httpOk) {
        QString text = transportError;
        if (text.isEmpty())
            text = QStringLiteral("HTTP status %1").arg(httpStatus);
        return KivNetworkResult(NetworkError, text, data, httpStatus);
    }
    if (!isJson)
        return KivNetworkResult(NotJsonError, QStringLiteral("reply is not JSON: %1").arg(parseError.errorString()),
                                data, httpStatus);
    return KivNetworkResult(NoError, QString(), data, httpStatus);
}
