#pragma once

#include "kivchat_export.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace KivChat {

// Renders an SVG picture of the resources into rect; a picture that cannot be read is logged
// and drawn as nothing. Where the copy would land on the same pixels (a raster device, a
// painter moved by whole pixels, a rect on whole pixels) the picture is drawn from the copy
// kept per size and pixel ratio, so repaints do not parse the file again. GUI thread only.
KIVCHAT_EXPORT void renderSvg(QPainter *painter, const QString &path, const QRectF &rect);

// The same picture always drawn from the copy kept per size and pixel ratio, wherever the
// painter stands. GUI thread only.
KIVCHAT_EXPORT void drawCachedSvg(QPainter *painter, const QString &path, const QRect &rect);

// The picture's own size, read once per path (an empty size for a picture that cannot be read).
// GUI thread only.
KIVCHAT_EXPORT QSize svgDefaultSize(const QString &path);

} // namespace KivChat
