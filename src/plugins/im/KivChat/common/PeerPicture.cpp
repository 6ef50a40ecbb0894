/*
 * Decodes picture bytes only once the size they declare has passed a pixel limit, so an oversized
 * picture is refused before its pixels are decoded. Both decoding forms run that check first and
 * return a null image on refusal.
 */
#include "PeerPicture.h"

#include "common/OncePerPeriod.h"

#include <QBuffer>
#include <QImageReader>

namespace KivChat {

bool isPeerPictureWithinLimit(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, too much for a 32-bit int.
    // Data whose size cannot be read is refused too.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPeerPicturePixels) {
        // Rows measure and paint their pictures again and again: one line per size will do.
        const QString key =
            QStringLiteral("picture not decoded, declared size %1 x %2").arg(size.width()).arg(size.height());
        KIV_WARNING_ONCE_PER(KivChat::RepeatedLogPeriodSecs, key) << key;
        return false;
    }
    return true;
}

QImage decodePeerPicture(const QByteArray &data)
{
    if (!isPeerPictureWithinLimit(data))
        return QImage();
    return QImage::fromData(data);
}

QImage decodePeerPicture(const QByteArray &data, const std::function<QSize(const QSize &)> &sizeFor)
{
    if (!isPeerPictureWithinLimit(data))
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    const QSize wanted = sizeFor ? sizeFor(declared) : declared;
    // Scaling must be set before read(); an empty or invalid wanted size means decoding at the
    // declared size.
    if (wanted.isValid() && !wanted.isEmpty() && wanted != declared)
        reader.setScaledSize(wanted);
    return reader.read();
}

} // namespace KivChat
