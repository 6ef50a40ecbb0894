/*
 * Draws a picture by one of two ways, chosen by the application's high DPI attribute; the pixmap
 * way goes through Qt's shared pixmap cache.
 */
#include "PickerPicture.h"

#include "common/SvgPicture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace KivChat {

void drawPickerPicture(QPainter *painter, const QString &path, const QRect &rect)
{
    if (QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)) {
        drawCachedSvg(painter, path, rect);
        return;
    }
    // The size is part of the key, so one picture drawn at two sizes gets two entries.
    const QString key = QStringLiteral("picker:%1:%2x%3").arg(path).arg(rect.width()).arg(rect.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        const QPixmap source(path);
        // A picture that fails to load draws nothing and is not cached, so the next paint tries
        // again.
        if (source.isNull())
            return;
        scaled = source.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    painter->drawPixmap(rect.topLeft(), scaled);
}

} // namespace KivChat
