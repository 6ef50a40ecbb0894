#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// A request of the micro-lecture web page, read as outside input. Ids are whole numbers from 0
// up, sent as a JSON number or as a decimal text; anything else in their place is no id.
class MicrolectureRequest
{
public:
    explicit MicrolectureRequest(const QJsonObject &object)
        : m_object(object)
    {
    }

    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }
    // The id under key; none when it is missing or not a whole number from 0 to 2^53.
    std::optional<quint64> id(const char *key) const;
    // An id that must fit an int (local row ids, a recording's collection); none otherwise.
    std::optional<int> intId(const char *key) const;
    // A local row id the action may act on: above 0 and an int; 0 (logged with the slot's
    // name) for a missing, zero or unreadable one.
    int localId(const char *key, const char *slot) const;
    QString text(const char *key) const;
    bool flag(const char *key) const;

private:
    QJsonObject m_object;
};
