/*
 * Serves pictures from hash tables keyed by user or cluster, and draws and stores a lettered
 * placeholder when a lookup misses. The setters overwrite entries and then emit one signal for the
 * whole batch, so a slot that reads back at once gets the new picture. Head images live in tables
 * of their own, have no placeholder and are announced by a separate signal.
 */
#include "AvatarManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QColor>
#include <QFont>
#include <QPainter>

AvatarManager *AvatarManager::instance()
{
    static AvatarManager *manager = new AvatarManager;
    return manager;
}

AvatarManager::AvatarManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

QPixmap AvatarManager::placeholder(quint64 seed, const QString &letter)
{
    QPixmap picture(80, 80);
    // The seed picks the hue, so an id keeps its colour: seed 10 gives 470 % 360 = 110. The
    // unsigned remainder stays within 0 to 359 even if the product wraps.
    picture.fill(QColor::fromHsv(int(seed * 47 % 360), 90, 210));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, letter);
    return picture;
}

QPixmap AvatarManager::getUserAvatar(quint64 uid)
{
    // The generated picture is stored without a signal, so later calls return it until
    // setUserAvatars or reset replaces or drops it.
    auto it = m_users.find(uid);
    if (it == m_users.end())
        it = m_users.insert(uid, placeholder(uid, QStringLiteral("U")));
    return *it;
}

QPixmap AvatarManager::getClusterAvatar(const KivEngine::ClusterID &id, bool refresh)
{
    Q_UNUSED(refresh)
    auto it = m_clusters.find(id);
    if (it == m_clusters.end())
        it = m_clusters.insert(id, placeholder(id.id(), QStringLiteral("C")));
    return *it;
}

QPixmap AvatarManager::getOfficialGroupAvatar(const KivEngine::ClusterID &id)
{
    // This shares m_clusters with getClusterAvatar, so whichever is called first for an id decides
    // whether its placeholder shows "A" or "C".
    auto it = m_clusters.find(id);
    if (it == m_clusters.end())
        it = m_clusters.insert(id, placeholder(id.id(), QStringLiteral("A")));
    return *it;
}

void AvatarManager::setUserAvatar(quint64 uid, const QPixmap &picture)
{
    setUserAvatars({uid}, picture);
}

void AvatarManager::setUserAvatars(const std::vector<quint64> &uids, const QPixmap &picture)
{
    // An empty batch changes nothing and emits nothing.
    if (uids.empty())
        return;
    for (quint64 uid : uids)
        m_users.insert(uid, picture);
    emit userAvatarChanged(uids);
}

void AvatarManager::setClusterAvatar(const KivEngine::ClusterID &id, const QPixmap &picture)
{
    setClusterAvatars({id}, picture);
}

void AvatarManager::setClusterAvatars(const std::vector<KivEngine::ClusterID> &ids, const QPixmap &picture)
{
    if (ids.empty())
        return;
    for (const KivEngine::ClusterID &id : ids)
        m_clusters.insert(id, picture);
    emit clusterAvatarChanged(ids);
}

void AvatarManager::reset()
{
    m_users.clear();
    m_clusters.clear();
    m_heads.clear();
    m_headColours.clear();
    m_recorder.clear();
}

bool AvatarManager::hasHeadAavatar(const KivEngine::ClusterID &id) const
{
    return m_heads.contains(id);
}

void AvatarManager::downloadHeadImage(const KivEngine::ClusterID &id, const QString &url, const QString &second)
{
    m_recorder.record(QStringLiteral("downloadHeadImage"), {QVariant::fromValue(id), url, second});
}

void AvatarManager::setHeadAvatar(const KivEngine::ClusterID &id, const QImage &image, const QString &colour)
{
    // Image and colour are written together before the signal, so a slot calling
    // getClusterHeadAvatar sees a matching pair.
    m_heads.insert(id, image);
    m_headColours.insert(id, colour);
    emit clusterAvatarHeadChanged({id});
}

QPixmap AvatarManager::getClusterHeadAvatar(const KivEngine::ClusterID &id, QString &colour) const
{
    // The caller's colour is always overwritten, with an empty string for an unknown id. The
    // returned pixmap is null both for an unknown id and for a stored null image; hasHeadAavatar
    // tells the two apart.
    colour = m_headColours.value(id);
    const auto head = m_heads.constFind(id);
    return head == m_heads.constEnd() ? QPixmap() : QPixmap::fromImage(*head);
}
