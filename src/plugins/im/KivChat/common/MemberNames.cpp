#include "MemberNames.h"

#include <KivContactsEngine/ContactsEngine.h>

#include <QtDebug>

using namespace KivEngine;

namespace KivChat {

std::map<quint64, QString> memberNames(const ClusterID &clusterId, const std::vector<quint64> &uids,
                                       const MemberNameOptions &options)
{
    if (options.logQuery) {
        if (uids.size() == 1)
            qInfo() << "get cluster member nickname, cid" << clusterId.toString() << "uid:" << uids.front();
        else
            qInfo() << "get cluster member nickname, cid" << clusterId.toString();
    }
    return ContactsEngine::instance()->memberDisplayNames(clusterId, uids, std::nullopt, options.useAlias,
                                                          options.useRemark, options.useNickname, options.skipLoggedOut,
                                                          options.refresh);
}

std::optional<QString> memberName(const ClusterID &clusterId, quint64 uid, const MemberNameOptions &options)
{
    const std::map<quint64, QString> names = memberNames(clusterId, {uid}, options);
    const auto it = names.find(uid);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

QString memberNameOr(const ClusterID &clusterId, quint64 uid, const MemberNameOptions &options, const QString &fallback)
{
    const QString name = memberName(clusterId, uid, options).value_or(QString());
    return name.isEmpty() ? fallback : name;
}

QString cachedUserName(quint64 uid)
{
    return QString::fromStdString(
        ContactsEngine::instance()->clusterName(ClusterID(uid, ClusterType::SingleLessonCourse)));
}

} // namespace KivChat
