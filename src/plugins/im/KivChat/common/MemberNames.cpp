/*
 * Looks up the names of conversation members in the contacts engine. The single lookups go through
 * memberNames, so the switches and the log line are handled in one place; memberNameOr then adds
 * the caller's fallback.
 */
#include "MemberNames.h"

#include "common/OncePerPeriod.h"

#include <KivContactsEngine/ContactsEngine.h>

using namespace KivEngine;

namespace KivChat {

std::map<quint64, QString> memberNames(const ClusterID &clusterId, const std::vector<quint64> &uids,
                                       const MemberNameOptions &options)
{
    // Rows ask again at every paint: the line is written once per period.
    if (options.logQuery) {
        const QString line = uids.size() == 1 ? QStringLiteral("get cluster member nickname, cid %1 uid: %2")
                                                    .arg(clusterId.toString())
                                                    .arg(uids.front())
                                              : QStringLiteral("get cluster member nickname, cid %1")
                                                    .arg(clusterId.toString());
        KIV_INFO_ONCE_PER(RepeatedLogPeriodSecs, line) << line;
    }
    // The switches are passed by position and are all bools: two swapped ones would still compile
    // and ask for other names.
    return ContactsEngine::instance()->memberDisplayNames(clusterId, uids, std::nullopt, options.useAlias,
                                                          options.useRemark, options.useNickname, options.skipLoggedOut,
                                                          options.refresh);
}

std::optional<QString> memberName(const ClusterID &clusterId, quint64 uid, const MemberNameOptions &options)
{
    // A list of one uid also makes the log line carry that uid; a longer list logs the
    // conversation alone.
    const std::map<quint64, QString> names = memberNames(clusterId, {uid}, options);
    const auto it = names.find(uid);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

QString memberNameOr(const ClusterID &clusterId, quint64 uid, const MemberNameOptions &options, const QString &fallback)
{
    // A missing entry and an empty one become the same empty text here, so both take the fallback.
    // Callers who must tell them apart use memberName.
    const QString name = memberName(clusterId, uid, options).value_or(QString());
    return name.isEmpty() ? fallback : name;
}

QString cachedUserName(quint64 uid)
{
    return QString::fromStdString(
        ContactsEngine::instance()->clusterName(ClusterID(uid, ClusterType::SingleLessonCourse)));
}

} // namespace KivChat
