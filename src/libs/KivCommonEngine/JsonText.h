#pragma once

#include "kivcommonengine_export.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace KivEngine {

// A text that may hold a JSON object (a message's content or extra), read once when it is set
// and kept with its object: rows and list lines read keys on every paint, and a parse per read
// would cost time and, in Qt 5.15, memory (its parser leaks the earlier value of a key repeated
// with an object or array). Copies share both.
class KIVCOMMONENGINE_EXPORT JsonText
{
public:
    JsonText() = default;
    // Implicit: a text handed where one is read is read once, there.
    JsonText(const QString &text); // NOLINT(google-explicit-constructor)

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Whether the text is a JSON object; the object is empty otherwise.
    bool isObject() const { return m_isObject; }
    const QJsonObject &object() const { return m_object; }
    // One key; the default when the text is no object or the key is missing or null.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;

private:
    QString m_text;
    QJsonObject m_object;
    bool m_isObject = false;
};

} // namespace KivEngine
