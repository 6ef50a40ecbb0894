/*
 * Wraps one KivAVPlayer at a time and relays its frames, position and stop as signals of its own.
 * A start position given before the file is open is stored and applied once the player reports
 * Playing, and then played() goes out. stop() puts a fresh player in place, so setFile() has to
 * come again before the next play().
 */
#include "notices/ClusterNoticAttachVideoCapter.h"

#include <KivCamera/KivAVPlayer.h>

#include <QtDebug>

ClusterNoticAttachVideoCapter::ClusterNoticAttachVideoCapter(QObject *parent)
    : QObject(parent)
{
    initPlayer();
}

ClusterNoticAttachVideoCapter::~ClusterNoticAttachVideoCapter() = default;

void ClusterNoticAttachVideoCapter::initPlayer()
{
    player = new KivAVPlayer(this, {});
    player->setOnlyRecvImage(true);
    player->setVolume(0);
    connect(player, &KivAVPlayer::sendFrameImage, this, &ClusterNoticAttachVideoCapter::sendFrameImage);
    connect(player, &KivAVPlayer::positionChanged, this,
            [this](qint64 ms) { emit positionChanged(qlonglong(ms)); });
    connect(player, &KivAVPlayer::stopped, this, &ClusterNoticAttachVideoCapter::stoped);
    connect(player, &KivAVPlayer::error, this, &ClusterNoticAttachVideoCapter::onError);
    connect(player, &KivAVPlayer::stateChanged, this, &ClusterNoticAttachVideoCapter::onStateChanged);
}

void ClusterNoticAttachVideoCapter::setFile(const QString &path)
{
    player->setFile(path);
}

void ClusterNoticAttachVideoCapter::play()
{
    player->play();
}

void ClusterNoticAttachVideoCapter::stop()
{
    // The connections still stand during this call, so a stopped signal raised inside it is passed
    // on as stoped().
    KivAVPlayer *old = player;
    old->stop();
    // Nothing more of the old file reaches the receivers.
    old->disconnect(this);
    // Deferred, because stop() may be running inside a slot that this very player's signal called.
    old->deleteLater();
    initPlayer();
}

void ClusterNoticAttachVideoCapter::seek(double seconds)
{
    // 1.5 seconds is kept as 1500. stop() leaves the value alone, so it also applies to the next
    // file.
    position = seconds * 1000.0;
    if (player->isLoaded())
        player->seek(qint64(position));
}

bool ClusterNoticAttachVideoCapter::isPlaying() const
{
    return player->isPlaying();
}

double ClusterNoticAttachVideoCapter::duration() const
{
    return player->duration() / 1000.0;
}

void ClusterNoticAttachVideoCapter::onError(int code)
{
    qInfo() << "notice video first frame: the player failed, error" << code;
}

void ClusterNoticAttachVideoCapter::onStateChanged(int status)
{
    if (status != KivAVPlayer::Playing)
        return;
    player->seek(qint64(position));
    emit played();
}
