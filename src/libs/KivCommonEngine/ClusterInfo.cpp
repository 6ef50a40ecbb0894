/*
 * Answers questions about one cluster's members: what role they have, whether they may speak or
 * block, who the other party is and in what order they are listed. The per-user checks look the
 * user up through getMember, so an unknown id and a null record both arrive as null. Members who
 * left stay in the map; isValid and the vaildMmembers pair filter them out, while the role and
 * mute checks still answer from their records.
 */
#include "ClusterInfo.h"

#include <QCoreApplication>

#include <algorithm>

namespace KivEngine {

QString ClusterMemberInfo::lessonIdentityString() const
{
    switch (lessonIdentity) {
    case Student:
    case StudentSide1:
    case StudentSide2:
        return QCoreApplication::translate("ClusterMemberInfo", "ID_LessonIdentity_Student");
    case Auditor:
        return QCoreApplication::translate("ClusterMemberInfo", "ID_LessonIdentity_Auditor");
    // TeachingRole shares the teacher's label, yet isTeacher() does not count it, so the label
    // must not decide rights.
    case Teacher:
    case TeachingRole:
        return QCoreApplication::translate("ClusterMemberInfo", "ID_LessonIdentity_Teacher");
    case AssistantTeacher:
        return QCoreApplication::translate("ClusterMemberInfo", "ID_LessonIdentity_AssistantTeacher");
    default:
        return QString();
    }
}

ClusterMemberInfoPtr ClusterInfo::getMember(quint64 uid) const
{
    const auto it = members.find(uid);
    return it == members.end() ? nullptr : it->second;
}

bool ClusterInfo::isValid(quint64 uid) const
{
    const ClusterMemberInfoPtr member = getMember(uid);
    return member && !member->hasLeft;
}

bool ClusterInfo::isClassTeacher(quint64 uid) const
{
    if (ownerUID == uid)
        return true;
    const ClusterMemberInfoPtr member = getMember(uid);
    return member && member->isTeacher();
}

bool ClusterInfo::mayBlock(quint64 uid, quint64 sender) const
{
    if (sender == uid)
        return false;
    // Tested before the member lookup, so an owner without a member record keeps the right.
    if (ownerUID == uid)
        return true;
    const ClusterMemberInfoPtr me = getMember(uid);
    // With owner 10, teachers 20 and 21 and student 30, user 20 may block 30 but neither 10 nor
    // 21.
    if (!me || !me->isTeacher() || sender == ownerUID)
        return false;
    const ClusterMemberInfoPtr other = getMember(sender);
    return !other || !other->isTeacher();
}

ClusterMemberInfoPtr ClusterInfo::targetMember(quint64 myUid) const
{
    // Groups, classes and courses have no single other party.
    if (id.type() != ClusterType::Private)
        return nullptr;
    for (const auto &entry : members) {
        if (entry.first != myUid)
            return entry.second;
    }
    return nullptr;
}

bool ClusterInfo::isMute(quint64 uid) const
{
    const ClusterMemberInfoPtr member = getMember(uid);
    if (!member)
        return false;
    // A member's own mute binds teachers too; only the cluster-wide mute below spares them.
    if (member->isMute)
        return true;
    return mutedAll && !member->isTeacher();
}

void ClusterInfo::sortMembers(std::vector<ClusterMemberInfoPtr> &members, quint64 myUid)
{
    const auto rank = [myUid](const ClusterMemberInfoPtr &member) {
        if (!member)
            return 3;
        if (member->id == myUid)
            return 0;
        return member->isTeacher() ? 1 : 2;
    };
    std::stable_sort(members.begin(), members.end(),
                     [&rank](const ClusterMemberInfoPtr &a, const ClusterMemberInfoPtr &b) {
                         const int ra = rank(a);
                         const int rb = rank(b);
                         // Null entries rank 3 and must return here, before their ids are read;
                         // two nulls compare as equal, which the sort requires.
                         if (ra != rb || ra == 3)
                             return ra < rb;
                         return a->id < b->id;
                     });
}

std::vector<ClusterMemberInfoPtr> ClusterInfo::vaildMmembers() const
{
    std::vector<ClusterMemberInfoPtr> result;
    result.reserve(members.size());
    for (const auto &entry : members) {
        if (entry.second && entry.second->memberStatus == 0 && !entry.second->hasLeft)
            result.push_back(entry.second);
    }
    return result;
}

std::vector<quint64> ClusterInfo::vaildMmembersUID() const
{
    std::vector<quint64> result;
    for (const auto &member : vaildMmembers())
        result.push_back(member->id);
    return result;
}

} // namespace KivEngine
