#include "JsonText.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace KivEngine {

namespace {

// Only a text whose first character past JSON's white space is '{' can be an object: plain
// texts (a text message's content) are never handed to the parser.
bool mayBeObject(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        return c == QLatin1Char('{');
    }
    return false;
}

} // namespace

JsonText::JsonText(const QString &text)
    : m_text(text)
{
    if (!mayBeObject(text))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    m_isObject = document.isObject();
    if (m_isObject)
        m_object = document.object();
}

QVariant JsonText::value(const QString &key, const QVariant &defaultValue) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined())
        return defaultValue;
    return it->toVariant();
}

} // namespace KivEngine
