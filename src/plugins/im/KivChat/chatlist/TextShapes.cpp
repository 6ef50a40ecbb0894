/*
 * Keeps measured, shortened and laid-out texts in process-wide caches, so that repeated paints can
 * look them up. Each lookup builds a string key from font, width and text through keyOf(). The
 * measuring functions go through cached(), which computes on a miss, while draw() keeps whole
 * laid-out lines in a QCache. The caches have no lock.
 */
#include "TextShapes.h"

#include <KivUtils/KivUtils.h>

#include <QCache>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStaticText>
#include <QStringBuilder>

namespace KivChat {

namespace {

// The limit for each cache on its own. A full hash is emptied at once, while the QCache drops its
// least recently used lines.
constexpr int Capacity = 4000;

struct Line
{
    QStaticText text;
    QSizeF size;
};

struct Caches
{
    QHash<QFont, QString> fontKeys;
    QHash<QString, int> advances;
    QHash<QString, QString> limited;
    QHash<QString, QString> elided;
    QCache<QString, Line> lines{Capacity};
};

Caches &caches()
{
    // Allocated once and never deleted, so no destructor runs on it at program exit.
    static auto *kept = new Caches;
    return *kept;
}

// The font's part of a key, made once per font (QFont::key is dear to build).
QString keyOf(const QFont &font, const QString &text, int width = -1)
{
    QHash<QFont, QString> &fontKeys = caches().fontKeys;
    auto it = fontKeys.constFind(font);
    if (it == fontKeys.constEnd()) {
        if (fontKeys.size() >= Capacity)
            fontKeys.clear();
        it = fontKeys.insert(font, font.key());
    }
    // The separators keep width and text apart: width 1 with "2x" and width 12 with "x" give
    // different keys. Width -1 stands for texts kept without a limit.
    return *it % QLatin1Char('\x1f') % QString::number(width) % QLatin1Char('\x1f') % text;
}

template<typename T, typename Make>
T cached(QHash<QString, T> &cache, const QString &key, const Make &make)
{
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Emptying comes before the insertion, so the new entry survives it.
    if (cache.size() >= Capacity)
        cache.clear();
    return *cache.insert(key, make());
}

} // namespace

QFont TextShapes::pixelFont(const QFont &base, int pixelSize)
{
    static auto *fonts = new QSet<QFont>;
    QFont font = base;
    font.setPixelSize(pixelSize);
    const auto known = fonts->constFind(font);
    // The kept font is returned, not the equal new one: setPixelSize() gave the new one its own
    // data, whereas copies of the kept font share theirs.
    if (known != fonts->constEnd())
        return *known;
    if (fonts->size() >= 256) // the application's font changed many times
        fonts->clear();
    fonts->insert(font);
    return font;
}

int TextShapes::advance(const QFont &font, const QString &text)
{
    return cached(caches().advances, keyOf(font, text), [&]() { return QFontMetrics(font).horizontalAdvance(text); });
}

QString TextShapes::limited(const QFont &font, const QString &text, int width)
{
    return cached(caches().limited, keyOf(font, text, width),
                  [&]() { return KivUtilsHelper::limitString(QFontMetrics(font), text, width, Qt::ElideRight); });
}

QString TextShapes::elided(const QFont &font, const QString &text, int width)
{
    return cached(caches().elided, keyOf(font, text, width),
                  [&]() { return QFontMetrics(font).elidedText(text, Qt::ElideRight, width); });
}

void TextShapes::draw(QPainter *painter, const QRectF &rect, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFont font = painter->font();
    // Neither the rectangle nor the pen is in the key, as the layout does not depend on them; one
    // line serves any position and colour.
    const QString key = keyOf(font, text);
    Line *line = caches().lines.object(key);
    if (!line) {
        line = new Line;
        line->text.setText(text);
        line->text.setTextFormat(Qt::PlainText);
        line->text.prepare(QTransform(), font);
        // Placed by its advance and the font's height, as QPainter::drawText places a line.
        const QFontMetricsF metrics(font);
        line->size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
        // The cache takes ownership. The line costs 1 of 4000, so inserting it cannot delete it
        // and the pointer stays good for the drawing below.
        caches().lines.insert(key, line);
    }
    // Without a matching flag the text stays at the left and top. In a rectangle 100 wide, a text
    // 40 wide moves by 60 for right and by 30 for centre.
    qreal x = rect.x();
    if (flags & Qt::AlignRight)
        x += rect.width() - line->size.width();
    else if (flags & Qt::AlignHCenter)
        x += (rect.width() - line->size.width()) / 2;
    qreal y = rect.y();
    if (flags & Qt::AlignBottom)
        y += rect.height() - line->size.height();
    else if (flags & Qt::AlignVCenter)
        y += (rect.height() - line->size.height()) / 2;
    painter->drawStaticText(QPointF(x, y), line->text);
}

} // namespace KivChat
