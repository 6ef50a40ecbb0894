#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The numbers of an invitation's content. Senders write them as JSON numbers or as decimal
// texts; anything else, or a number out of range, reads as 0.
namespace InvitationContent {

inline quint64 readUnsigned(const QJsonObject &content, const QString &key)
{
    const QJsonValue value = content.value(key);
    if (value.isString()) {
        bool ok = false;
        const quint64 number = value.toString().toULongLong(&ok);
        return ok ? number : 0;
    }
    const double number = value.toDouble(-1); // NaN fails both tests
    return number >= 0 && number < 18446744073709551616.0 ? quint64(number) : 0;
}

inline qint64 readSigned(const QJsonObject &content, const QString &key)
{
    const QJsonValue value = content.value(key);
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? number : 0;
    }
    const double number = value.toDouble(0);
    return number >= -9223372036854775808.0 && number < 9223372036854775808.0 ? qint64(number) : 0;
}

// Seconds since the epoch or of a length: up to the end of year 9999, so that every date-time
// made of them is valid; anything else reads as 0.
constexpr qint64 MaxSeconds = 253402300799;

inline qint64 readSeconds(const QJsonObject &content, const QString &key)
{
    const qint64 seconds = readSigned(content, key);
    return seconds >= 0 && seconds <= MaxSeconds ? seconds : 0;
}

} // namespace InvitationContent
