#pragma once

#include "kivcamera_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Stand-in of the host's audio and video player. It knows the media of a catalogue that tests
// and the demo fill (a path with its length and frames) and answers from it on a later
// event-loop turn, as the real player answers from its decoding thread. Playback comes later.
class KIVCAMERA_EXPORT KivAVPlayer : public QObject
{
    Q_OBJECT
public:
    // What the player reports of a file it cannot read.
    enum Error : int { NoError = 0, NoFile = 1, UnknownFile = 2 };

    explicit KivAVPlayer(QObject *parent = nullptr, const QMap<QString, QVariant> &options = {});
    ~KivAVPlayer() override;

    void setUsePcmPlayer(bool use);
    void setVolume(int volume);
    void setFile(const QString &path);
    QString file() const { return m_path; }
    // Opens the file: loaded, or error, follows. False when no file was set.
    bool load();
    // The frame shown at the position (milliseconds): imageExtracted, or error, follows.
    void getImageByPosition(qint64 positionMs);
    // The length in milliseconds, once loaded; 0 before.
    qint64 duration() const { return m_durationMs; }

    // ---- Feeding the stand-in (tests, demo) ----
    // A file the player can read: its length and the frames at their positions (ms).
    static void addMedia(const QString &path, qint64 durationMs, const QMap<qint64, QImage> &frames);
    static void removeMedia(const QString &path);
    // Every player made, set up and asked (process-wide).
    static CallRecorder &recorder();

signals:
    void loaded();
    void imageExtracted(const QImage &image);
    void error(int code);

private:
    QString m_path;
    qint64 m_durationMs = 0;
};
