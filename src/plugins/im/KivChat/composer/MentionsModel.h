#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QAbstractListModel>

#include <vector>

// The members the user may mention in the composer's conversation, in the engine's display
// order: the user left out, and first a row for everyone when the user owns the cluster or
// teaches in it. Names are looked up each time they are read. Follows the contacts engine's
// member and owner changes of that conversation.
class KIVCHAT_EXPORT MentionsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The row's uid (qulonglong; 0 for everyone).
    static constexpr int UidRole = Qt::UserRole;

    explicit MentionsModel(QObject *parent = nullptr);

    // Whether the user may mention everyone in that conversation: as its owner or one who
    // teaches in it.
    static bool canMentionEveryone(const KivEngine::ClusterID &id);

    // Loads the members of that conversation; none for a one-to-one conversation or one the user
    // no longer belongs to.
    void setClusterID(const KivEngine::ClusterID &id);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void reload() { setClusterID(m_clusterID); }
    void onClusterChanged(const KivEngine::ClusterID &id);
    void onUsersChanged(const std::vector<quint64> &uids);
    QString displayName(quint64 uid) const;

    KivEngine::ClusterID m_clusterID;
    std::vector<KivEngine::ClusterMemberInfoPtr> m_members;
};
