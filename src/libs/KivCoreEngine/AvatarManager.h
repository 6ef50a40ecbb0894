#pragma once

#include "kivcoreengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ClusterID.h>

#include <QHash>
#include <QImage>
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

    // ---- Class head images ----
    // Whether the class's head image is in the cache.
    bool hasHeadAavatar(const KivEngine::ClusterID &id) const;
    // Fetches the class's head image from the address; the host hands it to the group page.
    // Recorded ("downloadHeadImage": id, address, second text); nothing is fetched here.
    void downloadHeadImage(const KivEngine::ClusterID &id, const QString &url, const QString &second);
    // Feeding: a head image the cache holds (a null image is a head image that failed to
    // load), with the colour text of what is written over it; announced as
    // clusterAvatarHeadChanged.
    void setHeadAvatar(const KivEngine::ClusterID &id, const QImage &image, const QString &colour = QString());
    // The class's head image and, in colour, the colour text of what is written over it (empty
    // when the cache holds none).
    QPixmap getClusterHeadAvatar(const KivEngine::ClusterID &id, QString &colour) const;
    CallRecorder &recorder() { return m_recorder; }

signals:
    void userAvatarChanged(const std::vector<quint64> &uids);
    void clusterAvatarChanged(const std::vector<KivEngine::ClusterID> &ids);
    void clusterAvatarHeadChanged(const std::vector<KivEngine::ClusterID> &ids);

private:
    explicit AvatarManager(QObject *parent = nullptr);
    static QPixmap placeholder(quint64 seed, const QString &letter);

    QHash<quint64, QPixmap> m_users;
    QHash<KivEngine::ClusterID, QPixmap> m_clusters;
    QHash<KivEngine::ClusterID, QImage> m_heads;
    QHash<KivEngine::ClusterID, QString> m_headColours;
    CallRecorder m_recorder;
};
