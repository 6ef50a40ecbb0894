/*
 * Builds two texts for web requests: a SHA-256 signature over parameters and a compact JSON list
 * of students.
 */
#include "WebProxyHelper.h"

#include <KivUtils/KivSettings.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace KivEngine {

QString WebProxyHelper::getSignKey(const QMap<QString, QString> &params)
{
    QStringList pairs;
    // QMap iterates in ascending key order, so b=2 and a=1 become "a=1&b=2" whatever the order of
    // insertion. Values go in as they are, without percent-encoding.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    const QString key = KivSettings::instance()->value(QStringLiteral("Web/SignKey")).toString();
    // The key follows the last pair with no separator; changing the joining or the UTF-8 encoding
    // changes every signature.
    const QByteArray message = (pairs.join(QLatin1Char('&')) + key).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(message, QCryptographicHash::Sha256).toHex());
}

QString WebProxyHelper::makeJson(const QVector<_tagCourseStudentInfo> &students)
{
    QJsonArray array;
    for (const _tagCourseStudentInfo &student : students)
        array.append(QJsonObject{{QStringLiteral("nickname"), student.nickname},
                                 {QStringLiteral("telephone"), student.telephone},
                                 {QStringLiteral("uid"), QString::number(student.uid)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace KivEngine
