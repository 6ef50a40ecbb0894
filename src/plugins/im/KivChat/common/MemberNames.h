#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "kivchat_export.h"

namespace KivChat {

// The switches of KivEngine::ContactsEngine::memberDisplayNames, by name, and whether to write
// the "get cluster member nickname" info line before the query.
struct MemberNameOptions
{
    bool useAlias = false;
    bool useRemark = false;
    bool useNickname = false;
    bool skipLoggedOut = false;
    bool refresh = false;
    bool logQuery = false;

    // Every switch off: the member's plain name.
    static constexpr MemberNameOptions plain() { return MemberNameOptions(); }
    // The member's nickname in the conversation, as sender names show it.
    static constexpr MemberNameOptions nickname()
    {
        MemberNameOptions options;
        options.useNickname = true;
        return options;
    }
    constexpr MemberNameOptions logged() const
    {
        MemberNameOptions options = *this;
        options.logQuery = true;
        return options;
    }
};

// The member's entry in the conversation, as the contacts engine gives it (possibly empty);
// nothing when the engine has no entry for that user.
KIVCHAT_EXPORT std::optional<QString> memberName(const KivEngine::ClusterID &clusterId, quint64 uid, const MemberNameOptions &options);
// The member's name, or fallback when the engine has no entry or an empty one.
KIVCHAT_EXPORT QString memberNameOr(const KivEngine::ClusterID &clusterId, quint64 uid, const MemberNameOptions &options,
                     const QString &fallback);
// Several members in one query; a user without an entry is missing from the map.
KIVCHAT_EXPORT std::map<quint64, QString> memberNames(const KivEngine::ClusterID &clusterId, const std::vector<quint64> &uids,
                                       const MemberNameOptions &options);
// The engine's cached name of a user, kept under the user id with the single-lesson type: the
// fallback of rows whose member lookups come back empty.
KIVCHAT_EXPORT QString cachedUserName(quint64 uid);

} // namespace KivChat
