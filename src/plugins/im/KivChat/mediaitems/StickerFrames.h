#pragma once

#include "kivchat_export.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QBuffer;
class QImageReader;

// The frames of one sticker's animation, decoded once per size and shared by every row that
// shows the sticker: one copy of its bytes, and at each size its frames, decoded in order as
// they are first asked for and scaled to the size (the bytes of that size's reader go once the
// last frame is decoded). Rows hold the frames they show; the last ones shown are kept a while
// after their rows go. GUI thread only.
class KIVCHAT_EXPORT StickerFrames
{
public:
    // The animation in bytes (a picture the caller checked against the peer picture limit),
    // shared with every row of the same bytes; null when the bytes hold no picture.
    static std::shared_ptr<StickerFrames> of(const QByteArray &bytes);
    // Frames decoded by this process, at every size: rows of one sticker add none.
    static int decodedFrames();

    StickerFrames(const StickerFrames &) = delete;
    StickerFrames &operator=(const StickerFrames &) = delete;
    ~StickerFrames();

    // The frames the picture declares, at least 1; fewer may turn out to be readable.
    int frameCount() const { return m_frameCount; }
    // The size of the picture's frames, as its header declares it.
    QSize frameSize() const { return m_frameSize; }
    // Frame number (from 0) scaled into size (device pixels), the aspect kept; null when it
    // cannot be read.
    QPixmap frame(int number, const QSize &size);
    // How long frame number stays before the next, in milliseconds, as read at size.
    int delay(int number, const QSize &size);

private:
    explicit StickerFrames(const QByteArray &bytes);
    // The frames at one size, read up to number (or as far as they go).
    struct Sized
    {
        std::unique_ptr<QBuffer> buffer;
        std::unique_ptr<QImageReader> reader;
        std::vector<QPixmap> frames;
        std::vector<int> delays;
    };
    Sized &decodeTo(int number, const QSize &size);

    QByteArray m_bytes;
    Sized m_first; // the reader that read the first frame, until a size takes it
    QImage m_firstFrame;
    int m_frameCount = 0;
    QSize m_frameSize;
    std::map<std::pair<int, int>, Sized> m_sizes;
};
