#pragma once

#include <QCache>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

// Whole conversation rows kept as pictures, each under a key that names everything its pixels
// come from (what it shows, its size, state, font and pixel ratio): the list repaints the same
// rows at every scroll step, hover and tick, and drawing a row's texts again costs far more than
// copying its picture. A changed row has a new key and is drawn afresh; the oldest pictures go
// once they pass a memory budget. GUI thread only.
class KeptRows
{
public:
    // A tooltip area of a kept row, from the row's top left corner.
    struct Tooltip
    {
        QRect area;
        QString text;
    };
    using AddTooltip = std::function<void(const QRect &area, const QString &text)>;
    // Paints a row in the painter's own coordinates; tooltips it registers go into the list.
    using DrawRow = std::function<void(QPainter *painter, QVector<Tooltip> *tooltips)>;

    KeptRows();
    KeptRows(const KeptRows &) = delete;
    KeptRows &operator=(const KeptRows &) = delete;

    // Whether a row over area can be copied from a picture with the pixels the painter would
    // draw: a raster device, a translation by whole device pixels, source-over at full opacity.
    static bool canKeep(const QPainter *painter, const QRect &area);

    // Whether a row was drawn under key before (and notes that it is now): a row is kept from
    // its second paint on, so that the first paint of a list costs no more than drawing it.
    bool seenBefore(const QString &key);
    // Draws the row kept under key at area and hands its tooltips, moved there, to addTooltip;
    // false when no row is kept under key.
    bool drawKept(QPainter *painter, const QString &key, const QRect &area, const AddTooltip &addTooltip);
    // Draws a row into a new picture of area's size, keeps it under key and draws it at area.
    void keepAndDraw(QPainter *painter, const QString &key, const QRect &area, const DrawRow &draw);

    void clear();

private:
    struct Row
    {
        QPixmap picture;
        QVector<Tooltip> tooltips;
    };
    static constexpr int BudgetBytes = 16 * 1024 * 1024;
    static constexpr int SeenKeys = 512;
    QCache<QString, Row> m_rows;
    QSet<QString> m_seen; // forgotten all at once when full
};
