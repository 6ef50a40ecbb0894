#pragma once

#include "kivcamera_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QTimer;
class SoundOutput;

// Stand-in of the host's audio and video player. It knows the media of a catalogue that tests
// and the demo fill (a path with its length and frames) and, for any other file, the length of
// an AAC stream (ADTS frames) the file holds. It answers loads on a later event-loop turn, as
// the real player answers from its decoding thread, unless asked to load at once.
// Playback runs on a clock: tests move it (advanceClock) and no sound is made; with system
// playback on (the demo) it runs in real time and the sound goes to Qt Multimedia.
class KIVCAMERA_EXPORT KivAVPlayer : public QObject
{
    Q_OBJECT
public:
    // What the player reports of a file it cannot read.
    enum Error : int { NoError = 0, NoFile = 1, UnknownFile = 2 };
    enum State : int { Stopped = 0, Playing = 1, Paused = 2 };

    explicit KivAVPlayer(QObject *parent = nullptr, const QMap<QString, QVariant> &options = {});
    ~KivAVPlayer() override;

    void setUsePcmPlayer(bool use);
    // Pictures only: play opens the file itself, no sound is made and every frame the playback
    // passes is handed on (sendFrameImage), the first one as it starts.
    void setOnlyRecvImage(bool only);
    bool isLoaded() const { return m_loaded; }
    void setVolume(int volume);
    void setFile(const QString &path);
    QString file() const { return m_path; }
    // Whether load answers on a later turn (the default) or at once.
    void setAsyncLoad(bool async);
    // Opens the file: loaded, or error, follows. False when no file was set, and, when loading
    // at once, when the file cannot be played.
    bool load();
    // The frame shown at the position (milliseconds): imageExtracted, or error, follows.
    void getImageByPosition(qint64 positionMs);
    // The length in milliseconds, once loaded; 0 before.
    qint64 duration() const { return m_durationMs; }

    // ---- Playback of the loaded file ----
    // Where the next play starts (milliseconds).
    void setStartPosition(qint64 positionMs);
    void play();
    // True pauses, false resumes.
    void pause(bool paused);
    // Ends the playback: stopped follows at once when it was playing or paused.
    void stop();
    void seek(qint64 positionMs);
    // From play until the playback stops, also while paused.
    bool isPlaying() const { return m_state != Stopped; }
    bool isPaused() const { return m_state == Paused; }
    State state() const { return m_state; }
    qint64 position() const { return m_positionMs; }

    // ---- Feeding the stand-in (tests, demo) ----
    // A file the player can read: its length and the frames at their positions (ms).
    static void addMedia(const QString &path, qint64 durationMs, const QMap<qint64, QImage> &frames);
    static void removeMedia(const QString &path);
    // Every player made, set up and asked (process-wide).
    static CallRecorder &recorder();
    // Moves the clock of every playing player on; one that reaches its end stops.
    static void advanceClock(qint64 ms);
    // Real time and sound through Qt Multimedia (the demo), or the clock tests move.
    static void setSystemPlayback(bool on);
    // An AAC stream (ADTS frames of silence) of about that length, as voice messages carry.
    static QByteArray makeAacStream(qint64 durationMs);
    // The length of the AAC stream in data (milliseconds); -1 when data is not one.
    static qint64 aacDuration(const QByteArray &data);

signals:
    void loaded();
    void imageExtracted(const QImage &image);
    void error(int code);
    void positionChanged(qint64 positionMs);
    void stopped();
    void stateChanged(int state);
    void sendFrameImage(const QImage &image);

private:
    // The length of the file at path, from the catalogue or its AAC frames; -1 when unknown.
    static qint64 mediaDuration(const QString &path);
    void moveOn(qint64 ms);
    void setState(State state);
    void forgetPlayback();
    // Picture-only playback: the frames whose positions lie in (fromMs, toMs].
    void sendFrames(qint64 fromMs, qint64 toMs);
    void sendFirstFrameLater();

    QString m_path;
    qint64 m_durationMs = 0;
    bool m_asyncLoad = true;
    bool m_loaded = false;
    bool m_onlyImage = false;
    bool m_playWhenLoaded = false;
    State m_state = Stopped;
    qint64 m_startMs = 0;
    qint64 m_positionMs = 0;
    QTimer *m_ticker = nullptr;      // system playback: the real-time clock
    std::unique_ptr<SoundOutput> m_output; // system playback: the sound
};
