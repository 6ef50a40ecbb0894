/*
 * set() updates the map before storing, so the text written by toJson() already holds the new
 * mode.
 */
#include "chatpage/AssistantInputModes.h"

#include <KivUtils/KivSettings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString SettingKey = QStringLiteral("AIbot");

} // namespace

void AssistantInputModes::set(quint64 uid, int mode)
{
    m_modes.insert(uid, mode);
    KivSettings::instance()->setSetting(SettingKey, toJson());
}

QString AssistantInputModes::toJson() const
{
    QJsonArray entries;
    // QMap keeps its keys ascending.
    for (auto it = m_modes.cbegin(); it != m_modes.cend(); ++it)
        entries.append(QJsonObject{{QStringLiteral("uid"), QString::number(it.key())},
                                   {QStringLiteral("mode"), it.value()}});
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}
