#pragma once

#include "kivcontactsengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QFontMetrics>
#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KivEngine {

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
    bool isChineseLanguage() const { return m_chinese; }
    void requestAssistantInfo();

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
    void setMemberNickname(const ClusterID &id, quint64 uid, const QString &nickname);
    CallRecorder &recorder() { return m_recorder; }
    void reset();

signals:
    void initComplete();
    void syncComplete();
    void updateClusterInfo(const std::vector<KivEngine::ClusterID> &ids);
    void updateClusterInformation(const std::vector<KivEngine::ClusterID> &ids);
    void signalDelCluster(const std::vector<KivEngine::ClusterID> &ids);
    void signalDelFriend(const KivEngine::ClusterID &id);
    void updateClusterMemberNicknames(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);

private:
    explicit ContactsEngine(QObject *parent = nullptr);
    ClusterInfoPtr findCluster(const ClusterID &id) const;
    void changeUserConfig(const ClusterID &id, const std::function<void(ClusterUserConfig &)> &change);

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
    QHash<ClusterID, TopMessage> m_topMessages;
    bool m_syncComplete = true;
    bool m_chinese = false;
    // The requests the plug-in makes (switches, tabs, refreshes, assistant info).
    mutable CallRecorder m_recorder;
};

} // namespace KivEngine
