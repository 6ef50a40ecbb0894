#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace KivChat {

// Renders an SVG picture of the resources into rect; a picture that cannot be read is logged
// and drawn as nothing.
void renderSvg(QPainter *painter, const QString &path, const QRectF &rect);

} // namespace KivChat
