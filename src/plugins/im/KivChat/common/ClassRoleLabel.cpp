/*
 * Returns fixed Chinese labels that do not pass through translation; ownership is tested before
 * the lesson identity, so an owner who is also a teacher gets 班主任 and not 教师.
 */
#include "common/ClassRoleLabel.h"

using namespace KivEngine;

namespace KivChat {

QString classRoleLabel(const ClusterInfo &info, const ClusterMemberInfo &member, quint64 me)
{
    if (info.ownerUID == me)
        return QStringLiteral("班主任");
    switch (member.lessonIdentity) {
    case ClusterMemberInfo::Student:
        return QStringLiteral("学生");
    case ClusterMemberInfo::Auditor:
        return QStringLiteral("旁听生");
    case ClusterMemberInfo::Teacher:
        return QStringLiteral("教师");
    default:
        return QString();
    }
}

} // namespace KivChat
