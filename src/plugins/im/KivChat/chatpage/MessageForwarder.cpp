/*
 * Sends one message on through ShareToChatTool and then tracks the forwarding as an event.
 * forward() lets isForwarded() turn down the kinds that are not sent on, picks the share call by
 * what the kind has to carry, and ends with the properties built by eventProperties(). No state is
 * kept here between calls; the engines, the share tool and the tracker are reached as singletons.
 */
#include "chatpage/MessageForwarder.h"

#include "chatpage/MessageOperationEvent.h"
#include "mediaitems/ChatMessageFileItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QFile>
#include <QtDebug>

using namespace KivEngine;

namespace {

// The bytes of a picture file; false when it cannot be read.
bool readPicture(const QString &path, QByteArray *out)
{
    // out is left untouched when the file cannot be opened, so a caller that passes an empty array
    // and ignores the result goes on with size 0.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.readAll();
    return true;
}

} // namespace

// A kind listed here without a case of its own in forward() takes the default there, which passes
// on its content but not its extra data; Card and Audio go that way.
bool MessageForwarder::isForwarded(ChatMsgType type)
{
    switch (type) {
    case ChatMsgType::Text:
    case ChatMsgType::Image:
    case ChatMsgType::Card:
    case ChatMsgType::Audio:
    case ChatMsgType::File:
    case ChatMsgType::Emotion:
    case ChatMsgType::Homework:
    case ChatMsgType::ClusterCard:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
    case ChatMsgType::MicrolectureShare:
    case ChatMsgType::Assistant:
    case ChatMsgType::LmsActivityCard:
    case ChatMsgType::ClusterHomepage:
        return true;
    default:
        return false;
    }
}

bool MessageForwarder::forward(const ChatMsgPtr &msg, QWidget *page)
{
    if (!msg || !isForwarded(msg->type()))
        return false;
    auto *share = ShareToChatTool::instance();
    auto *chat = ChatEngine::instance();
    const int type = int(msg->type());
    switch (msg->type()) {
    case ChatMsgType::Text:
        share->shareText(msg->content(), page);
        break;
    case ChatMsgType::Image: {
        QByteArray picture;
        const QString fileId = msg->decodeFromContent(QStringLiteral("fileId")).toString();
        // A picture is not sent without its bytes: the failure ends the call before anything is
        // shared or tracked.
        if (!readPicture(chat->thumbnailPath(fileId), &picture)) {
            qWarning() << "forwarding: the thumbnail cannot be read, msgID" << msg->msgID();
            return false;
        }
        share->shareAttachChatMsg(type, picture.size(), picture, msg->content(), msg->extra(), page);
        break;
    }
    case ChatMsgType::File:
    case ChatMsgType::Homework:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
        share->shareSharedCloudFile(type, msg->content(), ChatMessageFileItem::makeShareExtra(msg), page, false, {}, 0,
                                    0);
        break;
    case ChatMsgType::MicrolectureShare: {
        // The cover is a nicety: the lecture goes without it.
        QByteArray cover;
        readPicture(chat->thumbnailPath(msg->decodeFromExtra(QStringLiteral("uuid")).toString()), &cover);
        share->shareAttachChatMsg(type, cover.size(), cover, msg->content(), msg->extra(), page);
        break;
    }
    case ChatMsgType::Assistant:
        share->shareAssistantMsg(msg->content(), msg->extra(), page);
        break;
    default:
        share->shareNoAttachChatMsg(type, msg->content(), QString(), {}, {}, page);
        break;
    }
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(msg->clusterID(), false);
    // Reached once the share call has returned, whatever came of it: the event and the true below
    // mean that the message was handed to the share tool, not that it was delivered.
    KivTrack::instance()->track(QStringLiteral("MessageForwarding"),
                                eventProperties(*msg, info, CoreEngine::instance()->myUid()));
    return true;
}

// info may be null, and class_name is then empty. A course gives its own name, another
// conversation the display name of the member that targetMember(me) finds, if there is one.
QMap<QString, QVariant> MessageForwarder::eventProperties(const ChatMsg &msg, const ClusterInfoPtr &info, quint64 me)
{
    const ClusterID id = msg.clusterID();
    const bool course = id.type() == ClusterType::Course;
    QString chatType;
    if (id.type() == ClusterType::Private)
        chatType = QStringLiteral("单聊");
    else if (course)
        chatType = QStringLiteral("群聊");
    QString className;
    if (info && course) {
        className = info->name;
    } else if (info) {
        if (const ClusterMemberInfoPtr target = info->targetMember(me))
            className = ContactsEngine::instance()->userDisplayName(target->id, false);
    }
    // Kinds past the micro-lecture invitation have no label here.
    const bool labelled = int(msg.type()) <= int(ChatMsgType::MicrolectureInvite);
    QMap<QString, QVariant> out{
        {QStringLiteral("chat_type"), chatType},
        {QStringLiteral("msg_type"), labelled ? MessageOperationEvent::kindLabel(msg, msg) : QString()},
        {QStringLiteral("msg_id"), QString::number(msg.msgID())},
        {QStringLiteral("class_name"), className},
        {QStringLiteral("class_id"), QString::number(id.id())},
    };
    // The key is absent outside a course, but present with an empty value for a course whose info
    // is null.
    if (course)
        out.insert(QStringLiteral("school_id"), info ? QString::number(info->schoolId) : QString());
    return out;
}
