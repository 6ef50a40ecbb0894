#pragma once

#include "kivchat_export.h"

#include "mediaitems/StickerFrames.h"

#include <QMovie>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include <memory>

class QTimer;

// One row's showing of a sticker's animation: which frame it is at and whether it moves, over
// frames shared with every other row of that sticker (StickerFrames). It moves on after each
// frame's delay while running, looping without end, and tells of each new frame; paused, it
// costs nothing. GUI thread only.
class KIVCHAT_EXPORT StickerMovie : public QObject
{
    Q_OBJECT
public:
    explicit StickerMovie(QObject *parent = nullptr);
    ~StickerMovie() override;

    // Shows these frames from the first, stopped; null shows nothing.
    void setFrames(std::shared_ptr<StickerFrames> frames);
    const std::shared_ptr<StickerFrames> &frames() const { return m_frames; }

    bool isValid() const { return m_frames != nullptr; }
    int frameCount() const { return m_frames ? m_frames->frameCount() : 0; }
    QMovie::MovieState state() const { return m_state; }
    int currentFrameNumber() const { return m_frame; }
    // The size of the frames as the picture declares it; empty without frames.
    QRect frameRect() const;
    // The current frame at a size in device pixels (decoded once for every row at that size);
    // later frames are read at the size last asked for.
    QPixmap currentFrame(const QSize &size);

    void start();
    void stop();
    void setPaused(bool paused);
    // Moves on one frame, as the timer would; false without frames.
    bool jumpToNextFrame();

signals:
    void frameChanged(int frameNumber);

private:
    void schedule();
    void advance();

    std::shared_ptr<StickerFrames> m_frames;
    QMovie::MovieState m_state = QMovie::NotRunning;
    int m_frame = 0;
    QSize m_size; // the size frames are read at
    QTimer *m_timer = nullptr;
};
