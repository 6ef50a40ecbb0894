#pragma once

#include "kivcontactsengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QtPromise/QtPromise.h>

#include <QFontMetrics>
#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KivEngine {

// The menu of an assistant or official account: entries of (title, address), each with its
// sub-entries; an entry without sub-entries is a direct link.
using AssistantMenuEntry = std::pair<QString, QString>;
using AssistantMenuInfo = std::vector<std::pair<AssistantMenuEntry, std::vector<AssistantMenuEntry>>>;

// Contacts, clusters and their members, kept in memory.
class KIVCONTACTSENGINE_EXPORT ContactsEngine : public QObject
{
    Q_OBJECT
public:
    static ContactsEngine *instance();

    // Safe from any thread. Null when the engine does not hold the cluster. With refresh the
    // engine also asks the server for it (recorded as "refreshClusterInfo").
    ClusterInfoPtr clusterInfo(const ClusterID &id, bool refresh = false) const;
    // Every cluster the engine holds, in no set order.
    std::vector<ClusterInfoPtr> clusters() const;
    bool isSyncPending(const ClusterID &id) const;
    bool isSyncComplete() const { return m_syncComplete; }

    // The other party's name of a one-to-one conversation.
    QString displayName(const ClusterID &id, bool preferAlias = false) const;
    std::string clusterName(const ClusterID &id) const;
    // A name for a group without one: its members' names, fitted to the width.
    QString clusterDisplayName(const ClusterID &id, const QFontMetrics &fm, int width) const;
    std::map<quint64, QString> memberDisplayNames(const ClusterID &id, const std::vector<quint64> &uids,
                                                  const std::optional<QString> &fallback = std::nullopt,
                                                  bool useAlias = false, bool useRemark = false,
                                                  bool useNickname = true, bool skipLoggedOut = false,
                                                  bool refresh = false) const;
    QString userDisplayName(quint64 uid, bool preferRemark = false) const;

    UserInfoPtr userInfo(quint64 uid, int refresh = 0) const;
    UserInfoPtr targetUserInfo(const ClusterID &id) const;
    // The one-to-one conversation with that user, or null.
    ClusterInfoPtr userClusterInfo(quint64 uid) const;

    int clusterTabItem(const ClusterID &id, bool refresh = false) const;
    void setClusterTabItem(const ClusterID &id, int tab);

    // Whether the conversation has a pinned message, which, who pinned it and whether this user
    // closed its bar. The chat engine's pins and closes change it (setTopMessage).
    bool topMessageInfo(const ClusterID &id, quint64 &msgID, quint64 &operatorUID, bool &closed) const;
    // msgID 0: no pin. Silent: the chat engine reports pins with its own signals.
    void setTopMessage(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool closed = false);

    // Turn the user's pin / do-not-disturb setting over.
    void switchMsgTop(const ClusterID &id, bool current);
    void switchMsgFree(const ClusterID &id, bool current);

    bool isLoggedOutUser(quint64 uid) const { return m_loggedOut.contains(uid); }
    // The other party of a one-to-one conversation has logged out for good.
    bool isUserLoggedOut(const ClusterID &id) const;

    // Asks the server for the members' settings (mutes) of a cluster; answered on a later turn
    // with updateClusterMemberSetting for its members, after the mutes that have run out by the
    // server's clock have ended.
    void requestMemberSetting(const ClusterID &id);
    // Asks the server again for the members of a course's conversation (someone joined one of
    // its lessons); recorded as "refreshCourseMembers".
    void refreshCourseMembers(quint64 courseId, quint64 classId, const ClusterID &conversation);
    // Asks the server what conversations the ids stand for (a conversation with a teacher of the
    // school becomes the one-to-one conversation with that teacher). The callback gets the
    // resolved ids the server knows, in order, on one of the engine's worker threads.
    using ClusterCallback = std::function<void(const std::vector<ClusterID> &)>;
    void requestCluster(const std::vector<ClusterID> &ids, ClusterCallback callback);
    bool isChineseLanguage() const { return m_chinese; }
    void requestAssistantInfo();
    // The account's menu as the server handed it down; empty when it has none.
    AssistantMenuInfo assistantMenu(const ClusterID &id) const;

    // Feeding the stand-in (host start-up, tests, demo). Each emits the signal the real engine
    // emits for that change.
    // The local data is loaded (initComplete); with syncing, the first synchronisation with the
    // server is still to end (setSyncComplete).
    void load(bool syncing);
    void addUser(const UserInfo &user);
    // A cluster record, new or replacing one: updateClusterInfo.
    void addCluster(const ClusterInfo &info);
    // New information of a cluster the engine holds: updateClusterInformation. False when it
    // holds none.
    bool updateCluster(const ClusterInfo &info);
    // signalDelCluster, and signalDelFriend for a one-to-one conversation.
    void removeCluster(const ClusterID &id);
    // The other party of a one-to-one conversation is no friend any more; the conversation
    // stays. False when the engine holds no such conversation.
    bool deleteFriend(const ClusterID &id);
    void setSyncPending(const ClusterID &id, bool pending);
    void setSyncComplete(bool complete);
    void setLoggedOutUser(quint64 uid, bool loggedOut);
    void setChineseLanguage(bool chinese) { m_chinese = chinese; }
    // The menu the server hands down for an account.
    void setAssistantMenu(const ClusterID &id, const AssistantMenuInfo &menu);
    void setMemberNickname(const ClusterID &id, quint64 uid, const QString &nickname);
    // Changes of a held cluster reported by the server: the whole cluster muted or not
    // (updateClusterSetting), a member's mute until a server time, 0 for no end
    // (updateClusterMemberSetting), a new owner (updateClusterOwner), a member joined, changed
    // (addClusterMember, updateClusterMemberInfo) or left (deleteClusterMember). False when the
    // engine holds no such cluster, or no such member.
    bool setClusterMute(const ClusterID &id, bool mute);
    // The user switches the whole cluster's mute from the state it has (isMuted): the server's
    // answer on a later turn sets the other state (updateClusterSetting). Recorded; a state that
    // is no longer the cluster's, or an unknown cluster, changes nothing.
    void switchClusterMute(const ClusterID &id, bool isMuted);
    bool setMemberMute(const ClusterID &id, quint64 uid, bool mute, uint allowSpeakTime = 0);
    bool setClusterOwner(const ClusterID &id, quint64 uid);
    bool addMember(const ClusterID &id, const ClusterMemberInfo &member);
    bool updateMember(const ClusterID &id, const ClusterMemberInfo &member);
    bool removeMember(const ClusterID &id, quint64 uid);
    // New records of known users (names, pictures): updateUserInfo for all of them.
    void changeUsers(const std::vector<UserInfo> &users);
    // What requestCluster answers for an id, delayMs after the request (0: the next turn).
    void setClusterResolution(const ClusterID &pending, const ClusterID &resolved, int delayMs = 0);
    CallRecorder &recorder() { return m_recorder; }
    void reset();

    // ---- Cluster lookups (the class search page) ----
    // The cluster the engine holds for the id, given on a later turn through the promise (null
    // when it holds none), or a rejection with the text setClusterLookupFailure set for the id.
    // Recorded as "findClusterInfo".
    QtPromise::Promise<ClusterInfoPtr> findClusterInfo(const ClusterID &id);
    // Feeding: lookups of the id fail with that text from now on; an empty text ends it.
    void setClusterLookupFailure(const ClusterID &id, const QString &error);

    // ---- Member actions ----
    // Whether the user is a friend of the signed-in user: their one-to-one conversation is held
    // and still friendly.
    bool isFriend(quint64 uid) const;
    // The signed-in user mutes the members (for duration seconds of the server's clock, 0: no
    // end) or, with unmute, ends their mutes. Recorded; answered on a later turn as
    // setMemberMute changes a member (updateClusterMemberSetting). The server refuses, changing
    // nothing, a user who is neither privileged (identity 255) nor a teacher (lesson identity
    // 3 or 4) there, and members who are the user, no longer members, or not on the student
    // side (lesson identity 1, 2, 129, 130).
    void setMembersMute(const ClusterID &id, const std::vector<quint64> &uids, uint duration, bool unmute);

    // ---- Adding members ----
    // The signed-in user adds the users (the values are the host's flags) to a group. Recorded
    // (the id, the uids and their flags); answered on a later turn: the users not yet members
    // join as addMember adds them, with one addClusterMember for them all. The server refuses,
    // changing nothing, a user who is not a member of the group.
    void addClusterMembers(const ClusterID &id, const std::map<quint64, quint8> &members);

signals:
    void initComplete();
    void syncComplete();
    void updateClusterInfo(const std::vector<KivEngine::ClusterID> &ids);
    void updateClusterInformation(const std::vector<KivEngine::ClusterID> &ids);
    void signalDelCluster(const std::vector<KivEngine::ClusterID> &ids);
    void signalDelFriend(const KivEngine::ClusterID &id);
    void updateClusterMemberNicknames(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void signalAddCluster(const std::vector<KivEngine::ClusterID> &ids);
    void updateClusterSetting(const std::vector<KivEngine::ClusterID> &ids);
    void updateClusterMemberSetting(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void updateClusterOwner(const std::vector<KivEngine::ClusterID> &ids);
    void addClusterMember(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void deleteClusterMember(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void updateClusterMemberInfo(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void updateUserInfo(const std::vector<quint64> &uids);

private:
    explicit ContactsEngine(QObject *parent = nullptr);
    ClusterInfoPtr findCluster(const ClusterID &id) const;
    void changeUserConfig(const ClusterID &id, const std::function<void(ClusterUserConfig &)> &change);
    // Replaces a held cluster by a changed copy; false (nothing changed) when the engine holds
    // none or the change refused.
    bool changeCluster(const ClusterID &id, const std::function<bool(ClusterInfo &)> &change);
    // Runs work on a later turn of the engine's thread, unless a reset comes first.
    void later(std::function<void()> work, int delayMs = 0);

    struct Resolution
    {
        ClusterID resolved;
        int delayMs = 0;
    };

    struct TopMessage
    {
        quint64 msgID = 0;
        quint64 operatorUID = 0;
        bool closed = false;
    };

    mutable QReadWriteLock m_lock; // clusterInfo is read from the history worker thread
    QHash<ClusterID, ClusterInfoPtr> m_clusters;
    QHash<quint64, UserInfoPtr> m_users;
    QSet<ClusterID> m_syncPending;
    QSet<quint64> m_loggedOut;
    QHash<ClusterID, int> m_tabItems;
    QHash<ClusterID, AssistantMenuInfo> m_assistantMenus;
    QHash<ClusterID, TopMessage> m_topMessages;
    QHash<ClusterID, Resolution> m_resolutions;
    bool m_syncComplete = true;
    bool m_chinese = false;
    // The requests the plug-in makes (switches, tabs, refreshes, assistant info).
    mutable CallRecorder m_recorder;
    std::atomic<quint64> m_generation{0}; // bumped by reset: work queued before it is dropped
    QThreadPool m_workers;                // where answers that come from the network run
    QHash<ClusterID, QString> m_lookupFailures; // findClusterInfo's rejections, by id
};

} // namespace KivEngine
