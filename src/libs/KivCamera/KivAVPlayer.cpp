#include "KivAVPlayer.h"

#include <KivCommonEngine/StandIn.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QtDebug>

#include <optional>

namespace {

struct Media
{
    qint64 durationMs = 0;
    QMap<qint64, QImage> frames;
};

// The catalogue and the record live as long as the process; a reset of the stand-ins empties
// them.
struct Catalogue
{
    Catalogue()
    {
        StandIn::onReset([this]() {
            {
                QMutexLocker locker(&mutex);
                media.clear();
            }
            recorder.clear();
        });
    }

    std::optional<Media> find(const QString &path)
    {
        QMutexLocker locker(&mutex);
        const auto it = media.constFind(path);
        if (it == media.constEnd())
            return std::nullopt;
        return *it;
    }

    QMutex mutex;
    QHash<QString, Media> media;
    CallRecorder recorder;
};

Catalogue &catalogue()
{
    static Catalogue *instance = new Catalogue;
    return *instance;
}

} // namespace

KivAVPlayer::KivAVPlayer(QObject *parent, const QMap<QString, QVariant> &options)
    : QObject(parent)
{
    catalogue().recorder.record(QStringLiteral("KivAVPlayer"), {options.size()});
}

KivAVPlayer::~KivAVPlayer() = default;

void KivAVPlayer::setUsePcmPlayer(bool use)
{
    catalogue().recorder.record(QStringLiteral("setUsePcmPlayer"), {use});
}

void KivAVPlayer::setVolume(int volume)
{
    catalogue().recorder.record(QStringLiteral("setVolume"), {volume});
}

void KivAVPlayer::setFile(const QString &path)
{
    catalogue().recorder.record(QStringLiteral("setFile"), {path});
    m_path = path;
    m_durationMs = 0;
}

bool KivAVPlayer::load()
{
    catalogue().recorder.record(QStringLiteral("load"), {m_path});
    if (m_path.isEmpty()) {
        qWarning() << "player asked to load without a file";
        return false;
    }
    const QString path = m_path;
    QTimer::singleShot(0, this, [this, path]() {
        if (path != m_path)
            return; // another file was set since
        const std::optional<Media> media = catalogue().find(path);
        if (!media) {
            qWarning() << "player cannot read the file, name length" << path.size();
            emit error(UnknownFile);
            return;
        }
        m_durationMs = media->durationMs;
        emit loaded();
    });
    return true;
}

void KivAVPlayer::getImageByPosition(qint64 positionMs)
{
    catalogue().recorder.record(QStringLiteral("getImageByPosition"), {positionMs});
    const QString path = m_path;
    QTimer::singleShot(0, this, [this, path, positionMs]() {
        if (path.isEmpty() || path != m_path) {
            emit error(NoFile);
            return;
        }
        const std::optional<Media> media = catalogue().find(path);
        if (!media) {
            emit error(UnknownFile);
            return;
        }
        // The frame shown at the position: the last one that starts at or before it.
        QImage frame;
        for (auto it = media->frames.constBegin(); it != media->frames.constEnd() && it.key() <= positionMs; ++it)
            frame = it.value();
        if (frame.isNull() && !media->frames.isEmpty())
            frame = media->frames.first();
        emit imageExtracted(frame);
    });
}

void KivAVPlayer::addMedia(const QString &path, qint64 durationMs, const QMap<qint64, QImage> &frames)
{
    Catalogue &all = catalogue();
    QMutexLocker locker(&all.mutex);
    all.media.insert(path, Media{durationMs, frames});
}

void KivAVPlayer::removeMedia(const QString &path)
{
    Catalogue &all = catalogue();
    QMutexLocker locker(&all.mutex);
    all.media.remove(path);
}

CallRecorder &KivAVPlayer::recorder()
{
    return catalogue().recorder;
}
