/*
 * Turns values of a page's JSON object into ids, texts and flags. id() makes the strict check,
 * intId() narrows its result to an int and localId() narrows that to above 0, so a rule changed in
 * id() reaches all three. text() and flag() go through QVariant instead and accept far more.
 */
#include "microlecture/MicrolectureRequest.h"

#include <QJsonValue>
#include <QVariant>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

// Whole numbers a JSON number holds exactly.
constexpr double LargestExactId = 9007199254740992.0;

} // namespace

std::optional<quint64> MicrolectureRequest::id(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < 0 || number > LargestExactId || std::floor(number) != number)
            return std::nullopt;
        return quint64(number);
    }
    if (value.isString()) {
        const QString digits = value.toString();
        // The largest quint64, 18446744073709551615, has 20 digits; a larger number of the same
        // length passes here and fails in toULongLong below.
        if (digits.isEmpty() || digits.size() > 20)
            return std::nullopt;
        // toULongLong alone would also accept a plus sign or surrounding spaces.
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        const quint64 number = digits.toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::optional<int> MicrolectureRequest::intId(const char *key) const
{
    const std::optional<quint64> number = id(key);
    if (!number || *number > quint64(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(*number);
}

int MicrolectureRequest::localId(const char *key, const char *slot) const
{
    const std::optional<int> number = intId(key);
    // Some MicrolectureManager calls read 0 as a whole collection or as the last draft, so a
    // caller must stop on it.
    if (!number || *number <= 0) {
        qWarning() << "micro-lecture page:" << slot << "without a local id above 0 in" << key << "- ignored";
        return 0;
    }
    return *number;
}

QString MicrolectureRequest::text(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    // A number sent as a name reads as its digits; objects and lists read as nothing.
    if (value.isObject() || value.isArray())
        return QString();
    return value.toVariant().toString();
}

bool MicrolectureRequest::flag(const char *key) const
{
    return m_object.value(QLatin1String(key)).toVariant().toBool();
}
