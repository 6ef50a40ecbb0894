#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterInfo.h>

#include <QString>

namespace KivChat {

// The user's role in a class as usage events name it ("class_role"): the owner whatever the
// lesson identity, then student, auditor or teacher; empty for any other role.
KIVCHAT_EXPORT QString classRoleLabel(const KivEngine::ClusterInfo &info, const KivEngine::ClusterMemberInfo &member,
                                      quint64 me);

} // namespace KivChat
