/*
 * Keeps voice data in memory by audio id, with a mutex around each access to the map, and records
 * each query.
 */
#include "MediaManager.h"

#include "StandIn.h"

#include <QMutexLocker>

MediaManager &MediaManager::instance()
{
    // Never deleted, so the reset callback that captures this stays valid until the process ends.
    static MediaManager *manager = new MediaManager;
    return *manager;
}

MediaManager::MediaManager()
{
    StandIn::onReset([this]() { reset(); });
}

QByteArray MediaManager::queryChatVoice(const QString &audioId) const
{
    m_recorder.record(QStringLiteral("queryChatVoice"), {audioId});
    QMutexLocker locker(&m_mutex);
    return m_voices.value(audioId);
}

void MediaManager::addChatVoice(const QString &audioId, const QByteArray &data)
{
    QMutexLocker locker(&m_mutex);
    m_voices.insert(audioId, data);
}

void MediaManager::reset()
{
    {
        QMutexLocker locker(&m_mutex);
        m_voices.clear();
    }
    m_recorder.clear();
}
