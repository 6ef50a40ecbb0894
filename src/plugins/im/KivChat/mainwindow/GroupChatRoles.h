#pragma once

// The user's place in a class, as the group page's source files read it. Internal to the page.
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCoreEngine/CoreEngine.h>

namespace GroupChatRoles {

// Lesson identities 3 and 4: a teacher of the class.
inline bool isTeacherIdentity(quint8 identity)
{
    return identity == KivEngine::ClusterMemberInfo::Teacher || identity == KivEngine::ClusterMemberInfo::AssistantTeacher;
}

inline KivEngine::ClusterMemberInfoPtr myMember(const KivEngine::ClusterInfoPtr &info)
{
    return info ? info->getMember(KivEngine::CoreEngine::instance()->myUid()) : nullptr;
}

inline bool iOwn(const KivEngine::ClusterInfoPtr &info)
{
    return info && info->ownerUID == KivEngine::CoreEngine::instance()->myUid();
}

} // namespace GroupChatRoles
