/*
 * Rows fetch pixmaps through one lookup in the application-wide QPixmapCache; the painted and
 * shaped variants only add a key and a way to build the pixmap on a miss. The cache may evict
 * entries at any time, so the same picture can be built again later. SVG files bypass this lookup
 * and go to drawCachedSvg.
 */
#include "RowPictures.h"

#include "common/SvgPicture.h"

#include <KivUtils/ImageOp.h>

#include <QPainter>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QtMath>

namespace KivChat {

qreal RowPictures::pixelRatioOf(const QPainter *painter)
{
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

// A hit returns without running make, so key must name whatever else changes the picture, such as
// a colour.
QPixmap RowPictures::cachedPicture(const QString &key, const QSize &size, qreal dpr,
                                   const std::function<QPixmap()> &make)
{
    // Built at every paint of every row: concatenated, not formatted.
    const QString fullKey = key % QLatin1Char('/') % QString::number(size.width()) % QLatin1Char('x')
        % QString::number(size.height()) % QLatin1Char('@') % QString::number(dpr);
    QPixmap picture;
    if (QPixmapCache::find(fullKey, &picture))
        return picture;
    picture = make();
    QPixmapCache::insert(fullKey, picture);
    return picture;
}

QPixmap RowPictures::paintedPicture(const QString &key, const QSize &size, qreal dpr,
                                    const std::function<void(QPainter *)> &draw)
{
    return cachedPicture(key, size, dpr, [&]() {
        // Rounded up so a fractional ratio cuts off no edge: 34 logical pixels at 1.25 give 42.5,
        // hence 43 device pixels.
        QPixmap picture(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)));
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        draw(&painter);
        return picture;
    });
}

QPixmap RowPictures::shapedPicture(const QPixmap &source, Shape shape, const QSize &size, qreal dpr)
{
    // cacheKey changes with the source's contents, so an altered avatar never finds its old entry.
    return cachedPicture(QLatin1String("kivchat/avatar/") % QString::number(source.cacheKey()) % QLatin1Char('/')
                             % QString::number(int(shape)),
                         size, dpr, [&]() {
                             return shape == Shape::Circle ? ImageOp::magicAvatarSvg(source, size, dpr)
                                                           : ImageOp::roundedRectCoursePixmap(source, size, dpr);
                         });
}

void RowPictures::renderSvg(QPainter *painter, const QString &path, const QRect &rect)
{
    drawCachedSvg(painter, path, rect);
}

} // namespace KivChat
