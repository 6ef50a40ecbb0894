#include "AvatarManager.h"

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
}

QPixmap AvatarManager::placeholder(quint64 seed, const QString &letter)
{
    QPixmap picture(80, 80);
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
    auto it = m_clusters.find(id);
    if (it == m_clusters.end())
        it = m_clusters.insert(id, placeholder(id.id(), QStringLiteral("A")));
    return *it;
}

void AvatarManager::setUserAvatar(quint64 uid, const QPixmap &picture)
{
    m_users.insert(uid, picture);
    emit userAvatarChanged({uid});
}

void AvatarManager::setClusterAvatar(const KivEngine::ClusterID &id, const QPixmap &picture)
{
    m_clusters.insert(id, picture);
    emit clusterAvatarChanged({id});
}

void AvatarManager::reset()
{
    m_users.clear();
    m_clusters.clear();
}
