/*
 * Builds and sends the usage event for an action on a message. track looks up the page's record,
 * decides which message's kind is to be named, and lets properties build the values; an empty map
 * coming back means that nothing is sent. Two messages travel through together: reported gives the
 * kind, passed gives the ids, mentions and link name. They differ only when a quoted original is
 * looked at. The Chinese strings are event values and do not go through translation.
 */
#include "chatpage/MessageOperationEvent.h"

#include "common/ClassRoleLabel.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

using namespace KivEngine;

namespace MessageOperationEvent {

namespace {

// The page's type decides; the record matters only for a private chat, where a valid friend gives
// "单聊" and anyone else "临时会话". Other page types yield an empty label, which is still put into the
// event.
QString chatType(const ClusterInfo &info, quint64 me, const ClusterID &page)
{
    switch (page.type()) {
    case ClusterType::Private:
        return info.isValid(me) && info.isFriendly ? QStringLiteral("单聊") : QStringLiteral("临时会话");
    case ClusterType::Course:
        return QStringLiteral("群聊");
    default:
        return QString();
    }
}


} // namespace

QString kindLabel(const ChatMsg &reported, const ChatMsg &passed)
{
    switch (reported.type()) {
    case ChatMsgType::Text: {
        const std::vector<quint64> &mentions = passed.mentions();
        // Only the first mentioned id is looked at: 0 stands for everyone, while {42, 43} still
        // gets the label for a single person.
        if (mentions.empty())
            return QStringLiteral("文本");
        return mentions.front() == 0 ? QStringLiteral("文本—含@所有人") : QStringLiteral("文本—含@单人");
    }
    case ChatMsgType::Image:
        return QStringLiteral("图片");
    case ChatMsgType::TempClassroom:
        return QStringLiteral("临时教室");
    case ChatMsgType::Card:
        return QStringLiteral("用户名片");
    case ChatMsgType::Audio:
        return QStringLiteral("语音");
    case ChatMsgType::File:
        return QStringLiteral("云盘文件");
    case ChatMsgType::Emotion:
        return QStringLiteral("表情包");
    case ChatMsgType::Homework:
        return QStringLiteral("作业");
    case ChatMsgType::TrialClassroom:
        return QStringLiteral("免费会议");
    case ChatMsgType::Mute:
        return QStringLiteral("禁言");
    case ChatMsgType::Meeting:
        return QStringLiteral("会议");
    case ChatMsgType::ClusterCard:
        return QStringLiteral("班级名片");
    case ChatMsgType::Exam:
        return QStringLiteral("试题");
    case ChatMsgType::TestPaper:
        return QStringLiteral("试卷");
    case ChatMsgType::MicrolectureShare:
        return QStringLiteral("分享微课");
    case ChatMsgType::MicrolectureInvite:
        return QStringLiteral("微课合集邀请");
    case ChatMsgType::ClusterNotice:
        return QStringLiteral("通知");
    case ChatMsgType::LmsActivityCard:
        // Without a link name the label ends after the dash.
        return QStringLiteral("链接卡片—%1")
            .arg(passed.decodeFromContent(QStringLiteral("linkName"), QString()).toString());
    case ChatMsgType::MessageTop:
        return QStringLiteral("置顶消息");
    default:
        return QString();
    }
}

QMap<QString, QVariant> properties(const ChatMsg &reported, const ChatMsg &passed, const QString &operation,
                                   const QString &multiSelectId, const ClusterInfo &info, quint64 me,
                                   const ClusterID &page)
{
    QMap<QString, QVariant> out;
    const ClusterMemberInfoPtr member = info.getMember(me);
    // The role cannot be named without a member, so the map stays empty and track drops the event.
    if (!member)
        return out;
    out.insert(QStringLiteral("chat_type"), chatType(info, me, page));
    out.insert(QStringLiteral("operation_type"), operation);
    out.insert(QStringLiteral("msg_type"), kindLabel(reported, passed));
    out.insert(QStringLiteral("is_reply_msg"), passed.quoteMsgID() != 0);
    // The key is left out altogether when the action was not part of a multi-selection.
    if (!multiSelectId.isEmpty())
        out.insert(QStringLiteral("multiselect_id"), multiSelectId);
    // Ids go out as decimal text, so no digit of a 64-bit id depends on how a number would be
    // encoded.
    out.insert(QStringLiteral("msg_id"), QString::number(passed.msgID()));
    out.insert(QStringLiteral("class_name"), info.name);
    // Only a course page reports its school, whereas class_id is the page's id whatever its type.
    if (page.type() == ClusterType::Course)
        out.insert(QStringLiteral("school_id"), QString::number(info.schoolId));
    out.insert(QStringLiteral("class_id"), QString::number(page.id()));
    out.insert(QStringLiteral("class_role"), KivChat::classRoleLabel(info, *member, me));
    return out;
}

void track(const ChatMsgPtr &message, const QString &operation, const QString &multiSelectId, const ClusterID &page)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(page, false);
    // Both are dereferenced below, so this check has to come first.
    if (!message || !info)
        return;
    ChatMsgPtr reported = message;
    // Compared literally: a caller passing any other wording gets the kind of the message itself.
    if (operation == QStringLiteral("查看原消息") && message->quoteMsgID() != 0) {
        ChatMsgPtr quoted;
        // When the quoted message cannot be had, the event still goes out, with the kind of the
        // message that quotes it.
        if (ChatEngine::instance()->getChatMsg(message->clusterID(), message->quoteMsgID(), quoted) && quoted)
            reported = quoted;
    }
    const QMap<QString, QVariant> values =
        properties(*reported, *message, operation, multiSelectId, *info, CoreEngine::instance()->myUid(), page);
    if (!values.isEmpty())
        KivTrack::instance()->track(QStringLiteral("MessageOperation"), values);
}

} // namespace MessageOperationEvent
