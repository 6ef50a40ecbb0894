#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

namespace KivChat {

// Renders an SVG picture of the resources into rect; a picture that cannot be read is logged
// and drawn as nothing.
void renderSvg(QPainter *painter, const QString &path, const QRectF &rect);

// The same picture drawn into rect from a copy kept per size and pixel ratio: rows paint the same
// few icons again on every repaint. GUI thread only.
void drawCachedSvg(QPainter *painter, const QString &path, const QRect &rect);

} // namespace KivChat
