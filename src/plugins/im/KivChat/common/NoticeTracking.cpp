/*
 * Reports one usage event for a class notice, combining the message's own content and extra with
 * the class and member records held by the contacts engine. The role label is worked out from
 * those same two records, and a null message sends nothing.
 */
#include "NoticeTracking.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

using namespace KivEngine;

namespace KivChat {

namespace {

// The user's role as the event names it; the class's owner is its head teacher.
QString roleLabel(const ClusterInfo &info, const ClusterMemberInfo &me)
{
    // Ownership is tested before the lesson identity, so an owner whose identity is Teacher is
    // reported as 班主任, not 教师.
    if (info.ownerUID == me.id)
        return QStringLiteral("班主任");
    switch (me.lessonIdentity) {
    case ClusterMemberInfo::Student:
        return QStringLiteral("学生");
    case ClusterMemberInfo::Auditor:
        return QStringLiteral("旁听生");
    case ClusterMemberInfo::Teacher:
    case ClusterMemberInfo::AssistantTeacher:
        return QStringLiteral("教师");
    default:
        // Other identities give an empty label; the event is still sent, with class_role empty.
        return QString();
    }
}

} // namespace

void clusterNoticeReadTrack(const ChatMsgPtr &msg, const QString &forwardPage)
{
    if (!msg)
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(msg->clusterID(), false);
    // A missing class leaves the member null too, so the single check below also guards the later
    // uses of info.
    const ClusterMemberInfoPtr me = info ? info->getMember(CoreEngine::instance()->myUid()) : nullptr;
    if (!me)
        return;
    const int isConfirm = msg->decodeFromContent(QStringLiteral("isConfirm"), 0).toInt();
    KivTrack::instance()->track(
        QStringLiteral("CheckSetAnnouncement"),
        {{QStringLiteral("school_id"), QString::number(info->schoolId)},
         {QStringLiteral("class_id"), QString::number(msg->clusterID().id())},
         {QStringLiteral("class_name"), info->name},
         {QStringLiteral("forward_page"), forwardPage},
         {QStringLiteral("is_needconfirm"), isConfirm == 0},
         {QStringLiteral("is_settop"), msg->decodeFromExtra(QStringLiteral("isTop"), false).toBool()},
         {QStringLiteral("class_role"), roleLabel(*info, *me)},
         {QStringLiteral("operation_type"), QStringLiteral("聊天页面已读通知")}});
}

} // namespace KivChat
