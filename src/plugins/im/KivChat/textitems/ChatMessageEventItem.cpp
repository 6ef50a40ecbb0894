#include "ChatMessageEventItem.h"

#include "common/MemberNames.h"
#include "common/OncePerPeriod.h"
#include "common/Translate.h"

#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

using namespace KivEngine;
using namespace KivChat;

namespace {

// Translated once, as the library loads.
const QString s_linkText = trId("ID_ChatMessage_SentVerify");
const QString s_nameSeparator = trId("ID_comma1");

quint64 uidOf(const QJsonValue &value)
{
    return value.toVariant().toULongLong();
}

// The member's name in the conversation, trimmed; an empty text when the engine has none.
QString memberNameOf(const ClusterID &clusterId, quint64 uid)
{
    return memberName(clusterId, uid, MemberNameOptions::plain().logged()).value_or(QString()).trimmed();
}

// An owner's name, falling back on the engine's cached user name.
QString ownerNameOf(const ClusterID &clusterId, quint64 uid)
{
    const std::optional<QString> name = memberName(clusterId, uid, MemberNameOptions::plain().logged());
    return name ? name->trimmed() : cachedUserName(uid).trimmed();
}

// The names of the "members" array, joined by the separator, escaped for the rich line and
// plain for the other; the uids collected in order.
struct MemberList
{
    QString display;
    QString plain;
    std::vector<quint64> uids;

    bool holds(quint64 uid) const { return std::find(uids.begin(), uids.end(), uid) != uids.end(); }
};

MemberList memberListOf(const ClusterID &clusterId, const QJsonObject &object)
{
    MemberList list;
    for (const QJsonValue &value : object.value(QStringLiteral("members")).toArray()) {
        const QJsonObject member = value.toObject();
        const quint64 uid = uidOf(member.value(QStringLiteral("uid")));
        list.uids.push_back(uid);
        QString name = member.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            name = memberNameOf(clusterId, uid);
        list.display += KivUtils::constEscapeHtmlTag(name) + s_nameSeparator;
        list.plain += name + s_nameSeparator;
    }
    // Without the trailing separator.
    list.display.chop(list.display.isEmpty() ? 0 : s_nameSeparator.size());
    list.plain.chop(list.plain.isEmpty() ? 0 : s_nameSeparator.size());
    return list;
}

// The line about the user alone (aboutMe), else the one that names the members.
QString membersText(const MemberList &members, bool aboutMe, const char *selfId, const char *namedId,
                    QString &plainText)
{
    if (aboutMe) {
        const QString text = trId(selfId);
        plainText += text;
        return text;
    }
    const QString format = trId(namedId);
    plainText += format.arg(members.plain);
    return format.arg(members.display);
}

QString linkOf(bool centred)
{
    return (centred ? QStringLiteral("<a href='%1' align=center>%2</a>") : QStringLiteral("<a href='%1'>%2</a>"))
        .arg(s_linkText, s_linkText);
}

// "Not a friend yet" with the verification link; the link is off once the peer is a friend of
// a member.
QString notFriendYet(const ClusterInfoPtr &info, quint64 me, bool centred, bool &hasLink, bool &linkDisabled,
                     QString &plainText, QString &linkText)
{
    hasLink = true;
    const QString text = trId("ID_ChatMessage_NotHisFriendYet");
    plainText += text + s_linkText;
    linkText += s_linkText;
    if (info)
        linkDisabled = info->isValid(me) && info->isFriendly;
    return text + linkOf(centred);
}

} // namespace

ChatMessageEventItem::ChatMessageEventItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageEventItem::analyzeMessage()
{
    m_text.clear();
    if (!m_chatMessage)
        return;
    ChatMsg::EventMsgType eventType = ChatMsg::UnknownEvent;
    bool hasLink = false;
    bool linkDisabled = false;
    bool isOwnerCard = false;
    QString linkText;
    generateDisplay(m_chatMessage->clusterID(), m_chatMessage->msgID(), m_chatMessage->content(), eventType, hasLink,
                    linkDisabled, isOwnerCard, m_text, linkText);
}

ChatMessageItem::ItemType ChatMessageEventItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageEventItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}

QString ChatMessageEventItem::plainLine(const ClusterID &clusterId, quint64 msgId, const QString &content)
{
    ChatMsg::EventMsgType eventType = ChatMsg::UnknownEvent;
    bool hasLink = false;
    bool linkDisabled = false;
    bool isOwnerCard = false;
    QString plain;
    QString link;
    generateDisplay(clusterId, msgId, content, eventType, hasLink, linkDisabled, isOwnerCard, plain, link);
    return plain;
}

QString ChatMessageEventItem::generateDisplay(const ClusterID &clusterId, quint64 msgId, const QString &content,
                                              ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                              bool &isOwnerCard, QString &plainText, QString &linkText)
{
    const quint64 me = CoreEngine::instance()->myUid();
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    if (!doc.isObject()) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("event content is not a JSON object, cid %1").arg(clusterId.toString());
        KIV_WARNING_ONCE_PER(300, warning) << warning;
        return QString();
    }
    const QJsonObject object = doc.object();
    eventType = ChatMsg::EventMsgType(object.value(QStringLiteral("type")).toInt());
    const bool oneToOne = clusterId.type() == ClusterType::Private;
    QString text;

    switch (eventType) {
    case ChatMsg::ClusterStatus: {
        const quint8 status = quint8(object.value(QStringLiteral("clusterStatus")).toInt());
        if (status == 255)
            text = trId("ID_ChatMessage_Sissolved");
        else if (status == 1)
            text = trId("ID_ChatMessage_Locked");
        else
            text = msgId == 10001 ? trId("ID_ChatMessage_Created") : trId("ID_ChatMessage_Restore");
        plainText += text;
        break;
    }
    case ChatMsg::ClusterRenamed: {
        const QString newName = object.value(QStringLiteral("newName")).toString().trimmed();
        const QString oldName = object.value(QStringLiteral("oldName")).toString().trimmed();
        const QString format = trId("ID_ChatMessage_ClassNameIsChanged2To1");
        // Both names at once: a name holding "%1" must not take the other's place.
        text = format.arg(KivUtils::constEscapeHtmlTag(newName), KivUtils::constEscapeHtmlTag(oldName));
        plainText += format.arg(newName, oldName);
        break;
    }
    case ChatMsg::OwnerChanged: {
        const quint64 oldOwner = uidOf(object.value(QStringLiteral("oldOwner")));
        const quint64 newOwner = uidOf(object.value(QStringLiteral("newOwner")));
        if (newOwner == me) {
            isOwnerCard = true;
            hasLink = true;
            const QString headTeacher = trId("ID_ChatMessage_IsheadTeacher");
            const QString shareInvite = trId("ID_ChatMessage_ShareInvite");
            text = headTeacher + QStringLiteral("<br>") + shareInvite;
            auto *guidance = UserGuidanceHelper::getInstance();
            if (guidance->getCourseId() == clusterId.id() && msgId <= 10002)
                plainText += guidance->getWelcomes();
            else
                plainText += headTeacher + shareInvite;
            if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(clusterId, false))
                linkDisabled = !(info->isValid(me) && info->ownerUID == newOwner);
        } else if (oldOwner == me) {
            text = trId("ID_ChatMessage_YouAreHeadTeacherHasBeenCalledOff");
            plainText += text;
        } else {
            const bool removed = newOwner == 0;
            const QString name = ownerNameOf(clusterId, removed ? oldOwner : newOwner);
            const QString format =
                removed ? trId("ID_ChatMessage_HeadTeacherHasBeenTakeOff") : trId("ID_ChatMessage_AlreadyTeacher");
            text = format.arg(KivUtils::constEscapeHtmlTag(name));
            plainText += format.arg(name);
        }
        break;
    }
    case ChatMsg::MembersJoined: {
        if (!oneToOne) {
            const MemberList members = memberListOf(clusterId, object);
            text = membersText(members, members.holds(me) && members.uids.size() == 1, "ID_ChatMessage_Welcome",
                               "ID_ChatMessage_AJoinedClass", plainText);
            break;
        }
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(clusterId, false);
        if (info && !info->isFriendly) {
            hasLink = true;
            const QString temporary = trId("ID_ChatMessage_TemporarySessioncanAddEachOtherAsFriends");
            text = temporary + linkOf(false);
            plainText += temporary + s_linkText;
            linkText += s_linkText;
        } else {
            text = uidOf(object.value(QStringLiteral("inviteUID"))) == me
                ? trId("ID_ChatMessage_AddFriendBePass")
                : trId("ID_ChatMessageEventIteme_PassedAddFriend");
            plainText += text;
        }
        break;
    }
    case ChatMsg::MembersLeft: {
        if (oneToOne) {
            text = notFriendYet(ContactsEngine::instance()->clusterInfo(clusterId, false), me, false, hasLink,
                                linkDisabled, plainText, linkText);
            break;
        }
        const MemberList members = memberListOf(clusterId, object);
        text = membersText(members, members.holds(me), "ID_ChatMessage_YouLeftTheClass", "ID_ChatMessage_ALeftClass",
                           plainText);
        break;
    }
    case ChatMsg::NotFriendYet:
        text = notFriendYet(ContactsEngine::instance()->clusterInfo(clusterId, false), me, true, hasLink, linkDisabled,
                            plainText, linkText);
        break;
    case ChatMsg::RemovedFromGroupChat:
        text = trId("ID_ChatMessage_BeenRemovedFromGroupChat");
        plainText += text;
        break;
    case ChatMsg::ClassDissolved:
        text = trId("ID_ChatMessage_ClassIsDissolved");
        plainText += text;
        break;
    default:
        break;
    }
    return text;
}
