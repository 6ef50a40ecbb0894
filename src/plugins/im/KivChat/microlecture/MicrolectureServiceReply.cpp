/*
 * Parses a service reply once, in the constructor, into an error state and the data object; the
 * other methods read that state or convert single values. The state starts as failed (-1 and -1),
 * so an early return leaves a reply that did not succeed. The static converters turn unreadable
 * values into 0, which cannot pass for the success number 1.
 */
#include "microlecture/MicrolectureServiceReply.h"

#include "microlecture/MicrolectureRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

#include <cmath>
#include <limits>

MicrolectureServiceReply::MicrolectureServiceReply(const HandlerParam &reply)
{
    if (!reply) {
        m_errorText = QStringLiteral("no reply");
        return;
    }
    m_networkError = reply->networkError();
    m_errorText = reply->errorString();
    // errorNo stays -1 here, which keeps a failed transfer apart from a body without an errno,
    // read as 0.
    if (m_networkError != 0)
        return;
    const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
    const QJsonObject errorInfo = body.value(QStringLiteral("error_info")).toObject();
    m_errorNo = errorInfo.contains(QStringLiteral("errno")) ? toInt(errorInfo.value(QStringLiteral("errno"))) : 0;
    const QJsonValue error = errorInfo.value(QStringLiteral("error"));
    m_errorText = error.isString() ? error.toString() : QString();
    m_data = body.value(QStringLiteral("data")).toObject();
}

void MicrolectureServiceReply::logFailure() const
{
    qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                   .arg(m_networkError)
                   .arg(m_errorNo)
                   .arg(m_errorText.left(200));
}

int MicrolectureServiceReply::toInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Casting a double outside int's range is undefined, so the range is checked first;
        // 2147483648 gives 0.
        if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return 0;
        return int(number);
    }
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    return 0;
}

quint64 MicrolectureServiceReply::toId(const QJsonValue &value)
{
    // Wrapped in a one-key object to share the rules of MicrolectureRequest::id(); a real id 0 and
    // an unreadable value both come out as 0.
    return MicrolectureRequest(QJsonObject{{QStringLiteral("id"), value}}).id("id").value_or(0);
}

std::vector<quint64> MicrolectureServiceReply::uids(const QJsonValue &list)
{
    std::vector<quint64> result;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &entry : entries) {
        const quint64 uid = toId(entry.toObject().value(QStringLiteral("UID")));
        if (uid != 0)
            result.push_back(uid);
        else
            qWarning() << "micro-lecture page: a collaborator without a user id - skipped";
    }
    return result;
}
