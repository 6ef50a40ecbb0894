/*
 * Turns text into a quoted script literal by letting Qt write a one-element JSON array and cutting
 * off its brackets: hi becomes ["hi"], then "hi".
 */
#include "common/ScriptString.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace KivChat {

QString scriptString(const QString &text)
{
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    literal = literal.mid(1, literal.size() - 2);
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

} // namespace KivChat
