/*
 * Draws SVG pictures either straight from the file or through a pixmap kept in QPixmapCache.
 * renderSvg looks at the painter and the rect and picks the way; the cached way falls back on the
 * direct one only to make a copy that the cache does not hold. Default sizes are kept apart, in a
 * table that lives as long as the process.
 */
#include "SvgPicture.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>
#include <QtDebug>

namespace KivChat {

namespace {

void renderDirectly(QPainter *painter, const QString &path, const QRectF &rect)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qWarning() << "cannot render the picture" << path;
        return;
    }
    renderer.render(painter, rect);
}

// The 1 added on both sides keeps a zero out of qFuzzyCompare, whose tolerance is relative and
// shrinks to nothing there. 12.0 compares 13 with 13 and passes; 12.5 compares 13.5 with 14 and
// fails.
bool isWhole(qreal value)
{
    return qFuzzyCompare(value + 1.0, qreal(qRound(value)) + 1.0);
}

// Whether a copy made at the rect's size lands on exactly the pixels a direct render would:
// only raster devices, a painter moved by whole pixels and a rect on whole pixels qualify.
bool copyLandsExactly(const QPainter *painter, const QRectF &rect)
{
    const QPaintDevice *device = painter->device();
    if (!device)
        return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        return false;
    const QTransform transform = painter->combinedTransform();
    // A scaled or turned painter would resample the finished copy, which blurs it.
    if (transform.type() > QTransform::TxTranslate)
        return false;
    // A copy blends with the ground once, as a whole; a direct render blends shape by shape, which
    // differs under partial opacity or another mode.
    if (painter->opacity() < 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    return isWhole(transform.dx()) && isWhole(transform.dy()) && isWhole(rect.x()) && isWhole(rect.y())
        && isWhole(rect.width()) && isWhole(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

void renderSvg(QPainter *painter, const QString &path, const QRectF &rect)
{
    if (copyLandsExactly(painter, rect))
        drawCachedSvg(painter, path, rect.toRect());
    else
        renderDirectly(painter, path, rect);
}

void drawCachedSvg(QPainter *painter, const QString &path, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The ratio is part of the key because it sets the pixel size: 20 by 20 at ratio 1.5 is a copy
    // of 30 by 30 pixels, of no use at ratio 1.
    const QString key =
        QStringLiteral("kivchat/svg/%1/%2x%3@%4").arg(path).arg(rect.width()).arg(rect.height()).arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Rounded up so that no edge is lost: 15 at ratio 1.5 is 22.5, hence 23 pixels.
        picture = QPixmap(QSize(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio)));
        picture.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, so it is cleared before the picture is drawn on it.
        picture.fill(Qt::transparent);
        QPainter on(&picture);
        // The pixmap's ratio already scales this painter, so the rect stays in logical units.
        renderDirectly(&on, path, QRectF(QPointF(0, 0), QSizeF(rect.size())));
        on.end();
        // A picture that could not be read is kept too, as a transparent copy, so it is not parsed
        // and logged again while the entry stays.
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(rect.topLeft(), picture);
}

QSize svgDefaultSize(const QString &path)
{
    static QHash<QString, QSize> sizes;
    const auto known = sizes.constFind(path);
    if (known != sizes.constEnd())
        return *known;
    QSvgRenderer renderer(path);
    const QSize size = renderer.isValid() ? renderer.defaultSize() : QSize();
    if (!renderer.isValid())
        qWarning() << "cannot read the size of the picture" << path;
    // An unreadable picture's empty size is stored as well, which limits the warning to one per
    // path.
    sizes.insert(path, size);
    return size;
}

} // namespace KivChat
