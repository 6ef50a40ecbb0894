#include "StickerFrames.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImageReader>

#include <deque>

namespace {

constexpr size_t KeptAfterUse = 8; // animations kept a while after the last row showing them went

int g_decodedFrames = 0;

// As the rows drew a movie's frame: the frame as a pixmap, scaled smoothly into the size.
QPixmap scaled(const QImage &frame, const QSize &size)
{
    return QPixmap::fromImage(frame).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

struct Registry
{
    QHash<QByteArray, std::weak_ptr<StickerFrames>> byBytes; // by the bytes' digest
    std::deque<std::shared_ptr<StickerFrames>> recent;
};

Registry &registry()
{
    static auto *kept = new Registry;
    return *kept;
}

} // namespace

std::shared_ptr<StickerFrames> StickerFrames::of(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    Registry &known = registry();
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    std::shared_ptr<StickerFrames> frames = known.byBytes.value(key).lock();
    if (!frames) {
        frames.reset(new StickerFrames(bytes));
        if (!frames->m_frameSize.isValid())
            return nullptr;
        // Entries of animations gone are dropped as new ones come.
        for (auto it = known.byBytes.begin(); it != known.byBytes.end();)
            it = it->expired() ? known.byBytes.erase(it) : std::next(it);
        known.byBytes.insert(key, frames);
    }
    auto &recent = known.recent;
    const auto found = std::find(recent.begin(), recent.end(), frames);
    if (found != recent.end())
        recent.erase(found);
    recent.push_back(frames);
    if (recent.size() > KeptAfterUse)
        recent.pop_front();
    return frames;
}

int StickerFrames::decodedFrames()
{
    return g_decodedFrames;
}

StickerFrames::StickerFrames(const QByteArray &bytes)
    : m_bytes(bytes)
{
    // The first frame tells whether the picture can be shown and how large its frames are
    // (a header may declare one size and the frames hold another); its reader goes on with the
    // first size asked for.
    m_first.buffer = std::make_unique<QBuffer>();
    m_first.buffer->setData(m_bytes);
    m_first.buffer->open(QIODevice::ReadOnly);
    m_first.reader = std::make_unique<QImageReader>(m_first.buffer.get());
    if (!m_first.reader->canRead())
        return;
    m_frameCount = qMax(1, m_first.reader->imageCount());
    m_firstFrame = m_first.reader->read();
    if (m_firstFrame.isNull())
        return;
    ++g_decodedFrames;
    m_first.delays.push_back(m_first.reader->nextImageDelay());
    m_frameSize = m_firstFrame.size();
}

StickerFrames::~StickerFrames() = default;

StickerFrames::Sized &StickerFrames::decodeTo(int number, const QSize &size)
{
    Sized &sized = m_sizes[{size.width(), size.height()}];
    if (int(sized.frames.size()) > number || int(sized.frames.size()) >= m_frameCount)
        return sized;
    if (!sized.reader && sized.frames.empty() && m_first.reader) {
        // The first size asked for takes the first frame read already, and its reader.
        sized = std::move(m_first);
        sized.frames.push_back(scaled(m_firstFrame, size));
        m_firstFrame = QImage();
    }
    if (!sized.reader && int(sized.frames.size()) < m_frameCount) {
        sized.buffer = std::make_unique<QBuffer>();
        sized.buffer->setData(m_bytes);
        sized.buffer->open(QIODevice::ReadOnly);
        sized.reader = std::make_unique<QImageReader>(sized.buffer.get());
    }
    while (int(sized.frames.size()) <= number && int(sized.frames.size()) < m_frameCount) {
        const QImage image = sized.reader->read();
        if (image.isNull()) {
            // Fewer frames than declared: the animation is what could be read.
            m_frameCount = qMax(1, int(sized.frames.size()));
            break;
        }
        ++g_decodedFrames;
        sized.delays.push_back(sized.reader->nextImageDelay());
        sized.frames.push_back(scaled(image, size));
    }
    if (int(sized.frames.size()) >= m_frameCount) {
        sized.reader.reset();
        sized.buffer.reset();
    }
    return sized;
}

QPixmap StickerFrames::frame(int number, const QSize &size)
{
    const Sized &sized = decodeTo(number, size);
    if (sized.frames.empty())
        return QPixmap();
    return sized.frames[size_t(qBound(0, number, int(sized.frames.size()) - 1))];
}

int StickerFrames::delay(int number, const QSize &size)
{
    const Sized &sized = decodeTo(number, size);
    if (sized.delays.empty())
        return 0;
    return sized.delays[size_t(qBound(0, number, int(sized.delays.size()) - 1))];
}
