#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace KivChat {

// Shaping a text is the dearest part of painting a conversation row, and most texts of the list
// (names, times, labels, counts) come back unchanged at every paint: their measurements,
// shortened forms and laid-out lines are kept by font and text, and so are the fonts of each
// pixel size. GUI thread only.
class TextShapes
{
public:
    TextShapes() = delete;

    // The base font at a pixel size. The fonts are kept, so that their font engine is looked up
    // once and not at every paint of every row.
    static QFont pixelFont(const QFont &base, int pixelSize);

    static int advance(const QFont &font, const QString &text);
    // The host's shortened text (KivUtilsHelper::limitString), elided at the right.
    static QString limited(const QFont &font, const QString &text, int width);
    static QString elided(const QFont &font, const QString &text, int width);

    // As QPainter::drawText(rect, flags, text) for one line, in the painter's font and pen.
    static void draw(QPainter *painter, const QRectF &rect, int flags, const QString &text);
};

} // namespace KivChat
