/*
 * Assembles a ClusterInfo by chained calls, each writing into m_info and returning the builder.
 * Whatever touches the user's settings goes through userConfig, which makes them on first use, and
 * the member overloads all end in the one that takes a whole record.
 */
#include "ClusterBuilder.h"

#include <memory>

using namespace KivEngine;

ClusterBuilder::ClusterBuilder(const ClusterID &id)
{
    m_info.id = id;
}

ClusterBuilder &ClusterBuilder::named(const QString &name)
{
    m_info.name = name;
    return *this;
}

ClusterBuilder &ClusterBuilder::owner(quint64 uid)
{
    m_info.ownerUID = uid;
    return *this;
}

ClusterBuilder &ClusterBuilder::school(quint64 schoolId)
{
    m_info.schoolId = schoolId;
    return *this;
}

ClusterBuilder &ClusterBuilder::friendly(bool friendly)
{
    m_info.isFriendly = friendly;
    return *this;
}

ClusterBuilder &ClusterBuilder::mutedAll(bool muted)
{
    m_info.mutedAll = muted;
    return *this;
}

ClusterBuilder &ClusterBuilder::status(int status)
{
    m_info.status = status;
    return *this;
}

ClusterBuilder &ClusterBuilder::settings()
{
    userConfig();
    return *this;
}

// Even pinned(false) creates the settings, which differs from a cluster that has none.
ClusterBuilder &ClusterBuilder::pinned(bool top)
{
    userConfig().isMsgTop = top;
    return *this;
}

ClusterBuilder &ClusterBuilder::quiet(bool free)
{
    userConfig().isMsgFree = free;
    return *this;
}

ClusterBuilder &ClusterBuilder::alias(const QString &alias)
{
    userConfig().alias = alias;
    return *this;
}

ClusterBuilder &ClusterBuilder::member(quint64 uid, int lessonIdentity, const QString &nickname)
{
    ClusterMemberInfo record(uid);
    record.lessonIdentity = lessonIdentity;
    record.nickname = nickname;
    return member(record);
}

// Replaces whole records: a uid given a nickname earlier loses it here.
ClusterBuilder &ClusterBuilder::members(std::initializer_list<quint64> uids, int lessonIdentity)
{
    for (quint64 uid : uids)
        member(uid, lessonIdentity);
    return *this;
}

ClusterBuilder &ClusterBuilder::member(const ClusterMemberInfo &member)
{
    m_info.members[member.id] = std::make_shared<ClusterMemberInfo>(member);
    return *this;
}

// Repeated calls return the same object, so pinned().quiet() sets both flags on one record instead
// of the second wiping the first.
ClusterUserConfig &ClusterBuilder::userConfig()
{
    if (!m_info.userConfig)
        m_info.userConfig = std::make_shared<ClusterUserConfig>();
    return *m_info.userConfig;
}
