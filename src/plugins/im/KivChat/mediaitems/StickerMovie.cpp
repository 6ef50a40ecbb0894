/*
 * Plays shared sticker frames for one row. A single-shot timer is armed with the current frame's
 * delay; each timeout moves the index on, emits frameChanged and arms the timer again. Starting,
 * pausing and stopping work by arming or stopping that timer.
 */
#include "StickerMovie.h"

#include "common/RowStyle.h"

#include <QGuiApplication>
#include <QTimer>

StickerMovie::StickerMovie(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // Before the first paint, frames are read at the sticker's square on the screen.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    m_size = KivChat::RowStyle::Sticker::Content * dpr;
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StickerMovie::advance);
}

StickerMovie::~StickerMovie() = default;

void StickerMovie::setFrames(std::shared_ptr<StickerFrames> frames)
{
    // Stopping first keeps a pending timeout of the old frames away from the new ones and puts the
    // index back to 0.
    stop();
    m_frames = std::move(frames);
}

QRect StickerMovie::frameRect() const
{
    return m_frames ? QRect(QPoint(0, 0), m_frames->frameSize()) : QRect();
}

QPixmap StickerMovie::currentFrame(const QSize &size)
{
    if (!m_frames)
        return QPixmap();
    m_size = size;
    return m_frames->frame(m_frame, size);
}

void StickerMovie::start()
{
    if (!m_frames || m_state == QMovie::Running)
        return;
    m_state = QMovie::Running;
    schedule();
}

void StickerMovie::stop()
{
    m_timer->stop();
    m_state = QMovie::NotRunning;
    m_frame = 0;
}

void StickerMovie::setPaused(bool paused)
{
    if (!m_frames)
        return;
    if (paused && m_state == QMovie::Running) {
        m_timer->stop();
        m_state = QMovie::Paused;
    } else if (!paused && m_state == QMovie::Paused) {
        m_state = QMovie::Running;
        schedule();
    }
}

bool StickerMovie::jumpToNextFrame()
{
    if (!m_frames)
        return false;
    // With 3 frames the index runs 0, 1, 2, 0; qMax keeps the divisor at 1 or more.
    m_frame = (m_frame + 1) % qMax(1, m_frames->frameCount());
    emit frameChanged(m_frame);
    return true;
}

void StickerMovie::schedule()
{
    // A picture may say 0: a hundredth of a second is the least a GIF can ask for.
    constexpr int LeastDelayMs = 10;
    if (m_frames && m_frames->frameCount() > 1)
        m_timer->start(qMax(LeastDelayMs, m_frames->delay(m_frame, m_size)));
}

void StickerMovie::advance()
{
    // A slot of frameChanged may stop or pause the movie before schedule() arms the timer again;
    // that late timeout ends here.
    if (m_state != QMovie::Running)
        return;
    jumpToNextFrame();
    schedule();
}
