/*
 * Builds the form body from the field map before the base task is constructed, and keeps the map
 * beside it for fields(). The map iterates in key order, so equal fields give equal bytes whatever
 * order they were inserted in.
 */
#include "KivNetworkPostUrlEncodeTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

QString fieldText(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash)
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
    return value.toString();
}

void appendPair(QByteArray &body, const QString &key, const QString &value)
{
    if (!body.isEmpty())
        body += '&';
    body += QUrl::toPercentEncoding(key);
    body += '=';
    body += QUrl::toPercentEncoding(value);
}

} // namespace

KivNetworkPostUrlEncodeTask::KivNetworkPostUrlEncodeTask(const QUrl &url, const QMap<QString, QVariant> &fields)
    : KivNetworkTask("POST", url, encodeFields(fields), "application/x-www-form-urlencoded")
    , m_fields(fields)
{
}

QByteArray KivNetworkPostUrlEncodeTask::encodeFields(const QMap<QString, QVariant> &fields)
{
    // With a = [1, 2] and b = "x y" the body is a=1&a=2&b=x%20y; a space becomes %20, not "+". An
    // empty list adds no pair, so its key is absent from the body.
    QByteArray body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const int type = it.value().userType();
        if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
            for (const QVariant &item : it.value().toList())
                appendPair(body, it.key(), fieldText(item));
        } else {
            appendPair(body, it.key(), fieldText(it.value()));
        }
    }
    return body;
}
