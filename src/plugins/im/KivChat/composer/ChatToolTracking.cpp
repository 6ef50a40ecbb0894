/*
 * Collects a conversation's type, name and id, with the user's role in a course, and sends them as
 * one event. The course branch and the other branch take className from different places, and only
 * a course adds the school id and the role. Besides a missing record, a course that has no member
 * entry for the user also ends the call with nothing sent.
 */
#include "ChatToolTracking.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QMap>
#include <QVariant>

using namespace KivEngine;

void ChatToolTracking::track(const ClusterID &id, const QString &tool)
{
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    if (!info)
        return;
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterType type = id.type();
    QString className;
    QString classRole;
    if (type != ClusterType::Course) {
        // Without a target member the name stays empty, but the event is still sent.
        if (const ClusterMemberInfoPtr party = info->targetMember(me))
            className = contacts->userDisplayName(party->id, false);
    } else {
        className = info->name;
        const ClusterMemberInfoPtr mine = info->getMember(me);
        if (!mine)
            return;
        switch (mine->lessonIdentity) {
        case ClusterMemberInfo::Student:
            classRole = QStringLiteral("学生");
            break;
        case ClusterMemberInfo::Auditor:
            classRole = QStringLiteral("旁听生");
            break;
        case ClusterMemberInfo::Teacher:
        case ClusterMemberInfo::AssistantTeacher:
            classRole = QStringLiteral("教师");
            break;
        // Any other identity leaves the role empty; it does not stop the event.
        default:
            break;
        }
    }
    // Must follow the switch, since ownership overrides the lesson identity: a teacher who owns
    // the course is sent as 班主任, not 教师.
    if (info->ownerUID == me)
        classRole = QStringLiteral("班主任");
    // A type that is neither Private nor Course gives an empty chat_type.
    const QString chatType = type == ClusterType::Private ? QStringLiteral("单聊")
        : type == ClusterType::Course                     ? QStringLiteral("群聊")
                                                          : QString();
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("chat_type"), chatType);
    properties.insert(QStringLiteral("class_name"), className);
    if (type == ClusterType::Course) {
        properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
        properties.insert(QStringLiteral("class_role"), classRole);
    }
    properties.insert(QStringLiteral("class_id"), QString::number(id.id()));
    properties.insert(QStringLiteral("tool_name"), tool);
    KivTrack::instance()->track(QStringLiteral("ClickToolsOnTheChatPage"), properties);
}
