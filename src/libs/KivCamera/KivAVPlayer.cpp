/*
 * Simulates a media player: the position is a number moved on in steps, either by a timer of its
 * own or by advanceClock. The usual order is setFile, load, play; each step then sends the frames
 * it passed and stops the player at the end. Durations and frames come from a catalogue shared by
 * all players, and a path not found there is read as an AAC stream for its duration. The same
 * shared object holds the call record, the set of living players and the switch for system
 * playback, which adds the timer and real sound.
 */
#include "KivAVPlayer.h"
#include "SoundOutput.h"

#include <KivCommonEngine/StandIn.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QMutexLocker>
#include <QTimer>
#include <QtDebug>

#include <array>
#include <optional>
#include <utility>

namespace {

// The real-time clock of system playback ticks this often.
constexpr int TickMs = 100;
// The sampling rates an ADTS header names by index.
constexpr std::array<int, 13> AacRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
constexpr int AacSamplesPerBlock = 1024;

// Frames are keyed by their start time in milliseconds, so the map's order is the playing order
// and each frame lasts until the next key.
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
                // The lock guards only the media and is released before the recorder is cleared.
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
        // A copy made under the lock, so callers can go on using it when the entry is replaced or
        // removed.
        return *it;
    }

    QMutex mutex;
    QHash<QString, Media> media;
    CallRecorder recorder;
    // Players of the application's thread, for the clock.
    QSet<KivAVPlayer *> players;
    // While this is off, only advanceClock moves a playing player on.
    bool systemPlayback = false;
};

Catalogue &catalogue()
{
    // Never deleted, so the reset hook that captured its address stays valid until the process
    // ends.
    static Catalogue *instance = new Catalogue;
    return *instance;
}

} // namespace

KivAVPlayer::KivAVPlayer(QObject *parent, const QMap<QString, QVariant> &options)
    : QObject(parent)
{
    catalogue().recorder.record(QStringLiteral("KivAVPlayer"), {options.size()});
    // A reset leaves every player stopped with nothing loaded, as a new one is; it tells no
    // one, as nothing was played.
    static const bool resets = (StandIn::onReset([]() {
                                    // Registered once, with the first player; the set is read at
                                    // reset time, so players made later are covered too.
                                    for (KivAVPlayer *player : catalogue().players)
                                        player->forgetPlayback();
                                }),
                                true);
    Q_UNUSED(resets)
    catalogue().players.insert(this);
}

KivAVPlayer::~KivAVPlayer()
{
    // The set holds plain pointers; one left behind would be used by the next reset or clock step.
    catalogue().players.remove(this);
}

void KivAVPlayer::setUsePcmPlayer(bool use)
{
    catalogue().recorder.record(QStringLiteral("setUsePcmPlayer"), {use});
}

void KivAVPlayer::setOnlyRecvImage(bool only)
{
    catalogue().recorder.record(QStringLiteral("setOnlyRecvImage"), {only});
    // Makes playback send frames, and lets play() load the file by itself.
    m_onlyImage = only;
}

void KivAVPlayer::setVolume(int volume)
{
    catalogue().recorder.record(QStringLiteral("setVolume"), {volume});
}

void KivAVPlayer::setFile(const QString &path)
{
    catalogue().recorder.record(QStringLiteral("setFile"), {path});
    // Stops first, so that receivers of stopped() still find the old file's path and duration in
    // place.
    stop();
    m_path = path;
    m_durationMs = 0;
    m_loaded = false;
    m_playWhenLoaded = false;
}

void KivAVPlayer::setAsyncLoad(bool async)
{
    catalogue().recorder.record(QStringLiteral("setAsyncLoad"), {async});
    m_asyncLoad = async;
}

qint64 KivAVPlayer::mediaDuration(const QString &path)
{
    // The catalogue comes first, so a path added there needs no file on disk. The result -1 means
    // unreadable.
    if (const std::optional<Media> media = catalogue().find(path))
        return media->durationMs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return aacDuration(file.readAll());
}

bool KivAVPlayer::load()
{
    catalogue().recorder.record(QStringLiteral("load"), {m_path});
    if (m_path.isEmpty()) {
        qWarning() << "player asked to load without a file";
        return false;
    }
    // The synchronous way reports failure only through the result. The asynchronous one returns
    // true once the work is queued and reports later by loaded() or error().
    if (!m_asyncLoad) {
        const qint64 duration = mediaDuration(m_path);
        if (duration < 0) {
            qWarning() << "player cannot read the file, name length" << m_path.size();
            return false;
        }
        m_durationMs = duration;
        m_loaded = true;
        // The wish is cleared before play() is called, so one request starts playback once.
        if (std::exchange(m_playWhenLoaded, false))
            play();
        return true;
    }
    const QString path = m_path;
    QTimer::singleShot(0, this, [this, path]() {
        if (path != m_path)
            return; // another file was set since
        const qint64 duration = mediaDuration(path);
        if (duration < 0) {
            qWarning() << "player cannot read the file, name length" << path.size();
            m_playWhenLoaded = false;
            emit error(UnknownFile);
            return;
        }
        m_durationMs = duration;
        m_loaded = true;
        emit loaded();
        // Read after loaded() was emitted: a receiver that set another file has cleared the wish
        // by then.
        if (std::exchange(m_playWhenLoaded, false))
            play();
    });
    return true;
}

void KivAVPlayer::setStartPosition(qint64 positionMs)
{
    catalogue().recorder.record(QStringLiteral("setStartPosition"), {positionMs});
    // The limit is the duration, which is 0 until a file is loaded. So 5000 set before loading
    // becomes 0, and with a loaded file of 3000 ms it becomes 3000.
    m_startMs = qBound<qint64>(0, positionMs, m_durationMs);
}

void KivAVPlayer::play()
{
    catalogue().recorder.record(QStringLiteral("play"), {m_startMs});
    if (!m_loaded && m_onlyImage && !m_path.isEmpty()) {
        // The picture-only player opens its file itself and plays once it is open.
        m_playWhenLoaded = true;
        // A synchronous load calls play() again before it returns, now with the file loaded;
        // otherwise the queued load does so.
        load();
        return;
    }
    if (!m_loaded) {
        qWarning() << "player asked to play before a file was loaded";
        return;
    }
    // Starts from the start position even when paused; pause(false) is the way to go on from where
    // it was.
    m_positionMs = m_startMs;
    setState(Playing);
    // The clock steps send only frames after the current position, so the one already showing at
    // the start needs its own sending.
    if (m_onlyImage)
        sendFirstFrameLater();
    if (catalogue().systemPlayback) {
        if (!m_output)
            m_output.reset(SoundOutput::make());
        // No output may be available; playback then goes on silently by the ticker.
        if (m_output) {
            m_output->setFile(m_path);
            m_output->setPosition(m_positionMs);
            m_output->play();
        }
    }
}

void KivAVPlayer::pause(bool paused)
{
    catalogue().recorder.record(QStringLiteral("pause"), {paused});
    // A stopped player ignores this, so pause(false) cannot start one.
    if (m_state == Stopped)
        return;
    setState(paused ? Paused : Playing);
}

void KivAVPlayer::stop()
{
    // Returns before recording, so setFile on an idle player leaves no stop in the record.
    if (m_state == Stopped)
        return;
    catalogue().recorder.record(QStringLiteral("stop"));
    m_positionMs = 0;
    setState(Stopped);
    emit stopped();
}

void KivAVPlayer::seek(qint64 positionMs)
{
    catalogue().recorder.record(QStringLiteral("seek"), {positionMs});
    if (m_state == Stopped)
        return;
    // Kept within the file: 9000 in a file of 3000 ms becomes 3000, and the next clock step while
    // playing ends it. No frame is sent here.
    m_positionMs = qBound<qint64>(0, positionMs, m_durationMs);
    if (m_output)
        m_output->setPosition(m_positionMs);
    emit positionChanged(m_positionMs);
}

void KivAVPlayer::setState(State state)
{
    // The signal goes out only on a real change, while the output and the ticker are told at each
    // call.
    const bool changed = m_state != state;
    m_state = state;
    if (changed)
        emit stateChanged(int(state));
    if (m_output) {
        if (state == Playing)
            m_output->play();
        else if (state == Paused)
            m_output->pause();
        else
            m_output->stop();
    }
    if (!catalogue().systemPlayback)
        return;
    if (!m_ticker) {
        m_ticker = new QTimer(this);
        m_ticker->setInterval(TickMs);
        // Each tick counts as exactly 100 ms; the time really passed is not measured.
        connect(m_ticker, &QTimer::timeout, this, [this]() { moveOn(TickMs); });
    }
    if (state == Playing)
        m_ticker->start();
    else
        m_ticker->stop();
}

void KivAVPlayer::moveOn(qint64 ms)
{
    if (m_state != Playing)
        return;
    const qint64 from = m_positionMs;
    // Cut at the end: from 2950 a step of 100 in a file of 3000 ms gives 3000. The frames up to
    // there are sent, then stop() puts the position back to 0, so that last step emits no
    // positionChanged.
    m_positionMs = qMin(m_positionMs + ms, m_durationMs);
    if (m_onlyImage)
        sendFrames(from, m_positionMs);
    if (m_state != Playing)
        return; // a receiver of a frame stopped the playback
    if (m_positionMs >= m_durationMs) {
        stop();
        return;
    }
    emit positionChanged(m_positionMs);
}

void KivAVPlayer::sendFrames(qint64 fromMs, qint64 toMs)
{
    const std::optional<Media> media = catalogue().find(m_path);
    if (!media)
        return;
    const QPointer<KivAVPlayer> self(this);
    // Takes frames after fromMs up to and including toMs, so with steps 0 to 100 and 100 to 200 a
    // frame at 100 is sent once.
    for (auto it = media->frames.upperBound(fromMs); it != media->frames.constEnd() && it.key() <= toMs; ++it) {
        emit sendFrameImage(it.value());
        // A receiver may have deleted or stopped the player; the guard is tested before the state
        // is read.
        if (!self || m_state != Playing)
            return;
    }
}

void KivAVPlayer::sendFirstFrameLater()
{
    const QString path = m_path;
    // Queued, so play() returns before the frame arrives. It is dropped if the player was stopped
    // or given another file meanwhile.
    QTimer::singleShot(0, this, [this, path]() {
        if (m_state != Playing || path != m_path)
            return;
        const std::optional<Media> media = catalogue().find(path);
        if (!media || media->frames.isEmpty())
            return;
        // The frame shown at the position: the last one that starts at or before it.
        auto it = media->frames.upperBound(m_positionMs);
        // With frames at 0, 1000 and 2000 and position 1500, upperBound finds 2000 and the step
        // back gives 1000. Before the first frame there is nothing to step back to, and the first
        // one is sent.
        if (it != media->frames.constBegin())
            --it;
        emit sendFrameImage(it.value());
    });
}

void KivAVPlayer::forgetPlayback()
{
    // The fields are written directly because stop() would record a call and emit stateChanged and
    // stopped.
    m_state = Stopped;
    m_positionMs = 0;
    m_startMs = 0;
    m_loaded = false;
    m_playWhenLoaded = false;
    m_durationMs = 0;
    m_path.clear();
    if (m_ticker)
        m_ticker->stop();
    if (m_output)
        m_output->stop();
}

void KivAVPlayer::advanceClock(qint64 ms)
{
    // Collected before any player moves, as receivers may create or delete players and so change
    // the set. One started during this step waits for the next.
    QList<QPointer<KivAVPlayer>> playing;
    for (KivAVPlayer *player : qAsConst(catalogue().players)) {
        if (player->m_state == Playing)
            playing << player;
    }
    // A player that stops may start or end others: each is asked once, if it is still there.
    for (const QPointer<KivAVPlayer> &player : playing) {
        if (player)
            player->moveOn(ms);
    }
}

void KivAVPlayer::setSystemPlayback(bool on)
{
    catalogue().systemPlayback = on;
}

QByteArray KivAVPlayer::makeAacStream(qint64 durationMs)
{
    // Mono AAC-LC at 8000 Hz: one block of 1024 samples (128 ms) per frame, each an empty
    // channel element and its end.
    constexpr int rateIndex = 11;
    const char payload[] = {0x00, 0x00, 0x00, 0x07};
    // A header of 7 bytes, having no checksum, and 4 of payload: 11 bytes.
    const int frameLength = 7 + int(sizeof(payload));
    // The length is spread over three bytes: 11 gives 0 for its top two bits, 1 for the middle
    // eight and 3 for the low three, which makes the sixth byte 0x7F.
    const char header[] = {char(0xFF),
                           char(0xF1),
                           char((1 << 6) | (rateIndex << 2)),
                           char((1 << 6) | (frameLength >> 11)),
                           char((frameLength >> 3) & 0xFF),
                           char(((frameLength & 7) << 5) | 0x1F),
                           char(0xFC)};
    const qint64 frameMs = AacSamplesPerBlock * 1000 / AacRates[rateIndex];
    // Rounded to the nearest whole frame, and at least one: 1000 ms gives 1064 / 128 = 8 frames,
    // which last 1024 ms.
    const qint64 frames = qMax<qint64>(1, (durationMs + frameMs / 2) / frameMs);
    QByteArray data;
    data.reserve(int(frames * frameLength));
    for (qint64 i = 0; i < frames; ++i) {
        data.append(header, int(sizeof(header)));
        data.append(payload, int(sizeof(payload)));
    }
    return data;
}

qint64 KivAVPlayer::aacDuration(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    qint64 at = 0;
    double ms = 0;
    while (at < size) {
        // The size is tested first, so the seven header bytes read below are there. The mask
        // checks the sync bits and the layer but lets the MPEG version and checksum bits vary.
        if (size - at < 7 || bytes[at] != 0xFF || (bytes[at + 1] & 0xF6) != 0xF0)
            return -1;
        const int headerLength = (bytes[at + 1] & 0x01) ? 7 : 9;
        const int rateIndex = (bytes[at + 2] >> 2) & 0x0F;
        // Puts the 13-bit length together again: the bytes 0x40, 0x01 and 0x7F give 0 + 8 + 3 =
        // 11.
        const qint64 frameLength =
            (qint64(bytes[at + 3] & 0x03) << 11) | (qint64(bytes[at + 4]) << 3) | (bytes[at + 5] >> 5);
        // A length of at least the header's makes each round move forward, so the loop ends; the
        // upper limit keeps it inside the data. The rate index is checked before it is used in the
        // table.
        if (rateIndex >= int(AacRates.size()) || frameLength < headerLength || frameLength > size - at)
            return -1;
        // The header holds the number of blocks less one.
        const int blocks = (bytes[at + 6] & 0x03) + 1;
        // Summed as a fraction, since a block at 44100 Hz lasts about 23.22 ms: 100 of them give
        // 2321, where whole milliseconds would give 2300.
        ms += blocks * AacSamplesPerBlock * 1000.0 / AacRates[size_t(rateIndex)];
        at += frameLength;
    }
    // Empty data counts as unreadable, not as a duration of 0.
    return size == 0 ? -1 : qint64(ms);
}

void KivAVPlayer::getImageByPosition(qint64 positionMs)
{
    catalogue().recorder.record(QStringLiteral("getImageByPosition"), {positionMs});
    const QString path = m_path;
    // Needs a path but no load() or play(). The answer comes later as one signal, and a path
    // changed meanwhile is answered with NoFile.
    QTimer::singleShot(0, this, [this, path, positionMs]() {
        if (path.isEmpty() || path != m_path) {
            emit error(NoFile);
            return;
        }
        // Only the catalogue has pictures, so a path known just on disk gives UnknownFile here.
        const std::optional<Media> media = catalogue().find(path);
        if (!media) {
            emit error(UnknownFile);
            return;
        }
        // The frame shown at the position: the last one that starts at or before it.
        QImage frame;
        for (auto it = media->frames.constBegin(); it != media->frames.constEnd() && it.key() <= positionMs; ++it)
            frame = it.value();
        // A position before the first frame gets the first one; media without frames gives a null
        // image.
        if (frame.isNull() && !media->frames.isEmpty())
            frame = media->frames.first();
        emit imageExtracted(frame);
    });
}

void KivAVPlayer::addMedia(const QString &path, qint64 durationMs, const QMap<qint64, QImage> &frames)
{
    Catalogue &all = catalogue();
    QMutexLocker locker(&all.mutex);
    // Replaces an entry with the same path. A player that has loaded it keeps the old duration
    // until it loads again, but looks the frames up anew each time.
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
    // The live record of all players together, which a reset empties, and not a copy.
    return catalogue().recorder;
}
