/*
 * Replaces repeated row drawing with the copying of a pixmap. canKeep is a separate test that the
 * drawing methods do not repeat, so the caller has to make it first. Tooltip areas are stored
 * relative to the row and shifted at each copy, which lets one picture serve any position.
 */
#include "KeptRows.h"

#include "common/RowPictures.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtMath>

#include <memory>

KeptRows::KeptRows()
    : m_rows(BudgetBytes)
{
}

bool KeptRows::canKeep(const QPainter *painter, const QRect &area)
{
    if (!painter->isActive() || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (painter->opacity() < 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform &transform = painter->deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    // The picture's pixels lie on the device's only when the row's corner and size do.
    const qreal dpr = KivChat::RowPictures::pixelRatioOf(painter);
    // One is added because qFuzzyCompare does not work against zero. At a ratio of 1.5 a width of
    // 200 gives 300 and passes, while 201 gives 301.5 and fails.
    const auto whole = [](qreal value) { return qFuzzyCompare(value + 1.0, qRound(value) + 1.0); };
    const QPointF corner = transform.map(QPointF(area.topLeft()));
    return whole(corner.x()) && whole(corner.y()) && whole(area.width() * dpr) && whole(area.height() * dpr);
}

bool KeptRows::seenBefore(const QString &key)
{
    if (m_seen.contains(key))
        return true;
    if (m_seen.size() >= SeenKeys)
        m_seen.clear();
    m_seen.insert(key);
    return false;
}

bool KeptRows::drawKept(QPainter *painter, const QString &key, const QRect &area, const AddTooltip &addTooltip)
{
    const Row *row = m_rows.object(key);
    if (!row)
        return false;
    painter->drawPixmap(area.topLeft(), row->picture);
    for (const Tooltip &tooltip : row->tooltips)
        addTooltip(tooltip.area.translated(area.topLeft()), tooltip.text);
    return true;
}

void KeptRows::keepAndDraw(QPainter *painter, const QString &key, const QRect &area, const DrawRow &draw)
{
    auto row = std::make_unique<Row>();
    const qreal dpr = KivChat::RowPictures::pixelRatioOf(painter);
    row->picture = QPixmap(qRound(area.width() * dpr), qRound(area.height() * dpr));
    row->picture.setDevicePixelRatio(dpr);
    row->picture.fill(Qt::transparent);
    {
        QPainter on(&row->picture);
        on.setRenderHints(painter->renderHints());
        on.setFont(painter->font());
        on.setPen(painter->pen());
        on.setBrush(painter->brush());
        on.setLayoutDirection(painter->layoutDirection());
        // Moves the row's corner to the picture's origin, as draw works in the list's coordinates.
        on.translate(-area.topLeft());
        draw(&on, &row->tooltips);
    }
    for (Tooltip &tooltip : row->tooltips)
        tooltip.area.translate(-area.topLeft());
    // Drawn before the insert, which hands the row to the cache.
    painter->drawPixmap(area.topLeft(), row->picture);
    const qint64 bytes = qint64(row->picture.width()) * row->picture.height() * 4;
    // QCache deletes at once an object costing more than its limit, so the cost is capped at the
    // budget.
    m_rows.insert(key, row.release(), int(std::min<qint64>(bytes, BudgetBytes)));
}

void KeptRows::clear()
{
    m_rows.clear();
    m_seen.clear();
}
