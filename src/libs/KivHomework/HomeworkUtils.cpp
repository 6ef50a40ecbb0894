#include "HomeworkUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtDebug>

namespace {

// Larger pictures are refused before decoding: their pixels alone would take gigabytes.
constexpr qint64 MaxPixels = qint64(16384) * 16384;

} // namespace

QPixmap HomeworkUtils::adjustHomworkImage(QImageReader &reader, const QString &suffix)
{
    if (!reader.canRead() && !suffix.isEmpty())
        reader.setFormat(suffix.toLower().toLatin1());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels) {
        qWarning() << "homework image refused, size" << size;
        return QPixmap();
    }
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        // A side that scales below a pixel stays one: a picture of no height cannot be read.
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "homework image cannot be read:" << reader.errorString();
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}

QString HomeworkUtils::pixmapToBase64(const QPixmap &pixmap, const char *format)
{
    if (pixmap.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, format))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}
