// The message view's rows measured again at a new width: a long conversation would hold the
// window for every row at once, so the rows in view are measured first and the others between
// the event loop's turns, a batch at a time, while the rows on screen stay where they stand.
#include "ChatMsgView.h"

#include <QAbstractItemDelegate>
#include <QScrollBar>
#include <QTimer>

namespace {

// A list this long is measured at once, as it always was; a longer one as its rows come.
constexpr int MeasuredAtOnce = 2000;
// Rows measured per turn of the event loop: a few milliseconds.
constexpr int MeasuredPerTurn = 2000;

} // namespace

void ChatMsgView::measureForWidth()
{
    if (m_rows.count() <= MeasuredAtOnce) {
        invalidateLayout();
        return;
    }
    m_layoutWidth = viewport()->width();
    m_rows.markEstimated();
    measureRowsOnScreen();
    scheduleMeasuring();
}

ChatMsgView::Anchor ChatMsgView::anchor() const
{
    Anchor kept;
    const QScrollBar *bar = verticalScrollBar();
    kept.atEnd = bar->value() > 0 && bar->value() >= bar->maximum();
    kept.row = m_rows.rowAt(qMax(0, contentOffset()));
    kept.y = kept.row < m_rows.count() ? m_rows.top(kept.row) - contentOffset() : 0;
    return kept;
}

void ChatMsgView::keepAnchor(const Anchor &kept)
{
    const bool passEnabled = m_scrollPassEnabled;
    m_scrollPassEnabled = false;
    m_keepingAnchor = true;
    updateGeometries();
    QScrollBar *bar = verticalScrollBar();
    if (kept.atEnd)
        bar->setValue(bar->maximum());
    else if (kept.row < m_rows.count())
        bar->setValue(m_rows.top(kept.row) + m_coveredTop - kept.y);
    m_keepingAnchor = false;
    m_scrollPassEnabled = passEnabled;
}

bool ChatMsgView::measureEstimated(int first, int last)
{
    QStyleOptionViewItem option = viewOptions();
    option.rect = QRect(0, 0, m_layoutWidth, 0);
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        if (!m_rows.isEstimated(row))
            continue;
        const QModelIndex index = rowIndex(row);
        QAbstractItemDelegate *delegate = itemDelegate(index);
        const int height = delegate ? qMax(0, delegate->sizeHint(option, index).height()) : 0;
        changed = changed || height != m_rows.height(row);
        m_rows.setHeight(row, height);
    }
    return changed;
}

void ChatMsgView::measureRowsOnScreen()
{
    if (m_rows.estimatedCount() == 0)
        return;
    const Anchor kept = anchor();
    const int area = viewport()->height();
    bool changed = false;
    // From the newest row up when the end is in view, else from the first row on screen down,
    // until measured rows fill the viewport.
    if (kept.atEnd) {
        int filled = 0;
        for (int row = m_rows.count() - 1; row >= 0 && filled < area; --row) {
            changed = measureEstimated(row, row) || changed;
            filled += m_rows.height(row);
        }
    } else {
        int y = kept.y;
        for (int row = kept.row; row < m_rows.count() && y < area; ++row) {
            changed = measureEstimated(row, row) || changed;
            y += m_rows.height(row);
        }
    }
    if (changed) {
        keepAnchor(kept);
        viewport()->update();
    }
}

void ChatMsgView::scheduleMeasuring()
{
    if (m_measureScheduled || m_rows.estimatedCount() == 0)
        return;
    m_measureScheduled = true;
    QTimer::singleShot(0, this, &ChatMsgView::measureSomeRows);
}

void ChatMsgView::measureSomeRows()
{
    m_measureScheduled = false;
    if (!m_layoutValid || m_rows.estimatedCount() == 0)
        return;
    const Anchor kept = anchor();
    // The rows below the screen first, then those above it.
    int left = MeasuredPerTurn;
    bool changed = false;
    for (int first = m_rows.nextEstimated(kept.row); first < m_rows.count() && left > 0;
         first = m_rows.nextEstimated(first)) {
        const int last = qMin(m_rows.count() - 1, first + left - 1);
        changed = measureEstimated(first, last) || changed;
        left -= last - first + 1;
        first = last + 1;
    }
    for (int last = m_rows.previousEstimated(kept.row - 1); last >= 0 && left > 0;
         last = m_rows.previousEstimated(last)) {
        const int first = qMax(0, last - left + 1);
        changed = measureEstimated(first, last) || changed;
        left -= last - first + 1;
        last = first - 1;
    }
    // The rows on screen were measured first: only those around them moved.
    if (changed)
        keepAnchor(kept);
    scheduleMeasuring();
}
