#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace KivChat {

// A picture of the emoji and sticker picker drawn into rect: as SVG when the application scales
// for high DPI, otherwise as a pixmap scaled once to the rect's size (aspect kept, smoothly) and
// kept for the next paint. GUI thread only.
void drawPickerPicture(QPainter *painter, const QString &path, const QRect &rect);

} // namespace KivChat
