#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace KivChat {

// Pictures that rows draw again and again, made once per size and pixel ratio:
// painting a list repeats the same few marks, avatars and row backgrounds, and a view
// repaints often. GUI thread only.
class RowPictures
{
public:
    RowPictures() = delete;

    enum class Shape {
        Circle,
        RoundedSquare
    };

    // The pixel ratio of the painter's device (1 without a device).
    static qreal pixelRatioOf(const QPainter *painter);

    // The picture kept under key at a size and pixel ratio, made by make the first time.
    static QPixmap cachedPicture(const QString &key, const QSize &size, qreal dpr,
                                 const std::function<QPixmap()> &make);
    // A cached picture drawn by draw in its own logical coordinates.
    static QPixmap paintedPicture(const QString &key, const QSize &size, qreal dpr,
                                  const std::function<void(QPainter *)> &draw);
    // A picture made round (ImageOp::magicAvatarSvg) or a rounded square
    // (ImageOp::roundedRectCoursePixmap) at a size; made again only for a new picture.
    static QPixmap shapedPicture(const QPixmap &source, Shape shape, const QSize &size, qreal dpr);
    // The picture file (SVG) drawn into rect, kept at that size.
    static void renderSvg(QPainter *painter, const QString &path, const QRect &rect);
};

} // namespace KivChat
