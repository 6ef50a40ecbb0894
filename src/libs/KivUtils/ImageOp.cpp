/*
 * Scales a picture to a size in logical pixels and cuts it to an outline; the two public functions
 * only build the outline, and clipped paints through it onto a transparent pixmap.
 */
#include "ImageOp.h"

#include <QPainter>
#include <QPainterPath>

namespace ImageOp {

namespace {

QPixmap clipped(const QPixmap &source, const QSize &size, qreal dpr, const QPainterPath &shape)
{
    const qreal ratio = dpr > 0 ? dpr : 1.0;
    QPixmap result(size * ratio);
    // Set before painting: 40x40 at ratio 1.5 is 60x60 pixels, yet outline and picture are still
    // laid out in 40x40.
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    if (source.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape);
    painter.drawPixmap(QRect(QPoint(0, 0), size), source);
    return result;
}

} // namespace

QPixmap magicAvatarSvg(const QPixmap &source, const QSize &size, qreal dpr)
{
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
    return clipped(source, size, dpr, circle);
}

QPixmap roundedRectCoursePixmap(const QPixmap &source, const QSize &size, qreal dpr, qreal radius)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return clipped(source, size, dpr, rounded);
}

} // namespace ImageOp
