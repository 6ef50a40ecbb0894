#pragma once

#include <KivCommonEngine/ClusterInfo.h>

#include <QString>

#include <initializer_list>

// A cluster record (class, group, course or one-to-one pair) with its members, put together in
// one expression:
//     ContactsEngine::instance()->addCluster(
//         ClusterBuilder(Group).named("Class 7B").settings().member(MyUid).member(Peer, ClusterMemberInfo::Teacher));
// Nothing is set that is not asked for: without settings(), pinned(), quiet() or alias() it has
// no settings of the user, as a cluster the engine has not synced them for.
class ClusterBuilder
{
public:
    explicit ClusterBuilder(const KivEngine::ClusterID &id);

    ClusterBuilder &named(const QString &name);
    ClusterBuilder &owner(quint64 uid);
    ClusterBuilder &school(quint64 schoolId);
    ClusterBuilder &friendly(bool friendly);
    ClusterBuilder &mutedAll(bool muted = true);
    ClusterBuilder &status(int status);
    // The signed-in user's own settings, empty; pinned, quiet (do not disturb) and alias make
    // them too.
    ClusterBuilder &settings();
    ClusterBuilder &pinned(bool top = true);
    ClusterBuilder &quiet(bool free = true);
    ClusterBuilder &alias(const QString &alias);
    // A member (replacing one of the same id), with a lesson role and a nickname in the cluster.
    ClusterBuilder &member(quint64 uid, int lessonIdentity = KivEngine::ClusterMemberInfo::NoLessonIdentity,
                           const QString &nickname = QString());
    ClusterBuilder &members(std::initializer_list<quint64> uids,
                            int lessonIdentity = KivEngine::ClusterMemberInfo::NoLessonIdentity);
    // A whole member record, for the fields the overloads above do not set.
    ClusterBuilder &member(const KivEngine::ClusterMemberInfo &member);

    const KivEngine::ClusterInfo &info() const { return m_info; }
    operator KivEngine::ClusterInfo() const { return m_info; }

private:
    KivEngine::ClusterUserConfig &userConfig();

    KivEngine::ClusterInfo m_info;
};
