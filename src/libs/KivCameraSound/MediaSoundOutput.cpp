// The sound module: system playbacks' sound through Qt Multimedia, loaded by the first one
// (KivCamera/SoundOutput.h).
#include <KivCamera/SoundOutput.h>

#include <QMediaPlayer>
#include <QUrl>
#include <QtDebug>

namespace {

class MediaSoundOutput : public SoundOutput
{
public:
    MediaSoundOutput()
    {
        // No sound device, or no decoder: the playback goes on silently.
        QObject::connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), &m_player,
                         [](QMediaPlayer::Error code) { qWarning() << "no sound for the playback, error" << code; });
    }

    void setFile(const QString &path) override { m_player.setMedia(QUrl::fromLocalFile(path)); }
    void setPosition(qint64 positionMs) override { m_player.setPosition(positionMs); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }

private:
    QMediaPlayer m_player;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundOutput *kivMakeSoundOutput()
{
    return new MediaSoundOutput;
}
