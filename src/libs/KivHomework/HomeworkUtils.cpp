#include "HomeworkUtils.h"

#include <QBuffer>
#include <QByteArray>

namespace HomeworkUtils {

QString pixmapToBase64(const QPixmap &pixmap, const char *format)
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

} // namespace HomeworkUtils
