#include "ChatMessageMuteItem.h"

#include "common/MemberNames.h"
#include "common/OncePerPeriod.h"
#include "common/Translate.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace KivEngine;
using namespace KivChat;

namespace {

QString muteDurationText(qint64 minutes)
{
    if (minutes >= 60)
        return QStringLiteral("%1 %2").arg(QString::number(minutes / 60), trId("ID_hours"));
    return QStringLiteral("%1 %2").arg(QString::number(minutes), trId("ID_minutes"));
}

quint64 uidOf(const QJsonObject &object, const QString &key)
{
    return object.value(key).toVariant().toULongLong();
}

// Names of users in the conversation, falling back on the engine's cached user names.
std::map<quint64, QString> namesOf(const ClusterID &clusterId, const std::vector<quint64> &uids)
{
    std::map<quint64, QString> names = memberNames(clusterId, uids, MemberNameOptions::plain().logged());
    for (quint64 uid : uids) {
        if (names.find(uid) == names.end())
            names[uid] = cachedUserName(uid);
    }
    return names;
}

} // namespace

ChatMessageMuteItem::ChatMessageMuteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMuteItem::analyzeMessage()
{
    m_text = m_chatMessage ? generateDisplay(m_chatMessage->clusterID(), m_chatMessage->content()) : QString();
}

ChatMessageItem::ItemType ChatMessageMuteItem::type() const
{
    return ItemType::Mute;
}

QMargins ChatMessageMuteItem::margins() const
{
    return KivChat::RowStyle::LineMargins;
}

QString ChatMessageMuteItem::generateDisplay(const ClusterID &clusterId, const QString &content)
{
    const quint64 me = CoreEngine::instance()->myUid();
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    if (!doc.isObject()) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("mute content is not a JSON object, cid %1").arg(clusterId.toString());
        KIV_WARNING_ONCE_PER(300, warning) << warning;
        return QString();
    }
    const QJsonObject object = doc.object();
    const int kind = object.value(QStringLiteral("Type")).toInt();
    const quint64 operatorUid = uidOf(object, QStringLiteral("OperatorUID"));
    const bool isMute = object.value(QStringLiteral("IsMute")).toBool();

    if (kind == 0) {
        if (operatorUid == me)
            return isMute ? trId("ID_ChatMessageMute_MutedStudentMSG") : trId("ID_ChatMessageMute_UnMutedStudentMSG");
        const QString name = namesOf(clusterId, {operatorUid})[operatorUid];
        return (isMute ? trId("ID_ChatMessageMute_SomeOneMutedStudentMSG")
                       : trId("ID_ChatMessageMute_SomeOneUnMutedStudentMSG"))
            .arg(name);
    }
    if (kind != 1)
        return QString();

    const qint64 duration = object.value(QStringLiteral("Duration")).toVariant().toLongLong();
    const QString d = muteDurationText(duration);
    const quint64 targetUid = uidOf(object, QStringLiteral("TargetUID"));

    if (operatorUid == me) {
        const QString target = namesOf(clusterId, {targetUid})[targetUid];
        if (!isMute)
            return trId("ID_ChatMessageMute_UnMutedByYou").arg(target);
        if (duration == 0)
            return trId("ID_ChatMessageMute_MutedByYou1").arg(target);
        return trId("ID_ChatMessageMute_MutedByYou").arg(target, d);
    }

    // Names go in all at once below: a name holding "%1" must not take the next one's place.
    std::map<quint64, QString> names = namesOf(clusterId, {operatorUid, targetUid});
    const QString operatorName = names[operatorUid];
    const QString target = names[targetUid];
    const bool targetIsMe = targetUid == me;
    if (!isMute) {
        return targetIsMe ? trId("ID_ChatMessageMute_YouUnMutedBySomeOne").arg(operatorName)
                          : trId("ID_ChatMessageMute_SomeOneUnMutedSomeOne").arg(target, operatorName);
    }
    if (duration == 0) {
        return targetIsMe ? trId("ID_ChatMessageMute_YouMutedBySomeOne").arg(operatorName)
                          : trId("ID_ChatMessageMute_SomeOneMutedSomeOne1").arg(target, operatorName);
    }
    return targetIsMe ? trId("ID_ChatMessageMute_UnMutedByYou1").arg(d, operatorName)
                      : trId("ID_ChatMessageMute_SomeOneMutedSomeOne").arg(target, d, operatorName);
}
