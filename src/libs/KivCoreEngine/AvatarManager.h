#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QHash>
#include <QObject>
#include <QPixmap>

#include <vector>

// The host's avatar cache. Without a picture of its own a user or cluster gets a generated
// placeholder, so callers always get a picture back.
class KIVCOREENGINE_EXPORT AvatarManager : public QObject
{
    Q_OBJECT
public:
    static AvatarManager *instance();

    QPixmap getUserAvatar(quint64 uid);
    QPixmap getClusterAvatar(const KivEngine::ClusterID &id, bool refresh = false);
    QPixmap getOfficialGroupAvatar(const KivEngine::ClusterID &id);

    // Feeding the stand-in: new pictures, announced as the real cache announces downloads (one
    // signal for the batch).
    void setUserAvatar(quint64 uid, const QPixmap &picture);
    void setUserAvatars(const std::vector<quint64> &uids, const QPixmap &picture);
    void setClusterAvatar(const KivEngine::ClusterID &id, const QPixmap &picture);
    void setClusterAvatars(const std::vector<KivEngine::ClusterID> &ids, const QPixmap &picture);
    void reset();

signals:
    void userAvatarChanged(const std::vector<quint64> &uids);
    void clusterAvatarChanged(const std::vector<KivEngine::ClusterID> &ids);

private:
    explicit AvatarManager(QObject *parent = nullptr);
    static QPixmap placeholder(quint64 seed, const QString &letter);

    QHash<quint64, QPixmap> m_users;
    QHash<KivEngine::ClusterID, QPixmap> m_clusters;
};
