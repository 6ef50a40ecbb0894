#pragma once

#include "kivchat_export.h"

#include <QImage>
#include <QObject>
#include <QString>

class KivAVPlayer;

// Plays a local video silently, pictures only, and hands on every decoded frame: an
// attachment takes the first one as its picture before the video is uploaded. stop() discards
// the player for a fresh one, so no frame of the old file arrives afterwards.
class KIVCHAT_EXPORT ClusterNoticAttachVideoCapter : public QObject
{
    Q_OBJECT
public:
    explicit ClusterNoticAttachVideoCapter(QObject *parent = nullptr);
    ~ClusterNoticAttachVideoCapter() override;

    void setFile(const QString &path);
    void play();
    void stop();
    // Where the playback starts (seconds); kept until the file is open.
    void seek(double seconds);
    bool isPlaying() const;
    // Seconds.
    double duration() const;

signals:
    void sendFrameImage(QImage image);
    void positionChanged(qlonglong position);
    void played();
    void stoped();

private slots:
    void onError(int code);
    void onStateChanged(int status);

private:
    void initPlayer();

    KivAVPlayer *player = nullptr;
    double position = 0; // milliseconds
};
