/*
 * Places items from left to right and starts a new row when the next one would pass the right
 * edge. doLayout serves both measuring and placing: heightForWidth runs it with testOnly set and
 * setGeometry without, so the height promised for a width matches the rows that result. The layout
 * owns the items in m_items and deletes them when it is destroyed.
 */
#include "KivFlowLayout.h"

#include <QWidget>
#include <QWidgetItem>

KivFlowLayout::KivFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

KivFlowLayout::~KivFlowLayout()
{
    // takeAt gives null once the list is empty, which ends the loop. Deleting a QWidgetItem leaves
    // its widget alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void KivFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void KivFlowLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

QLayoutItem *KivFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int KivFlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int KivFlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int KivFlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

QSize KivFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize KivFlowLayout::sizeHint() const
{
    return minimumSize();
}

void KivFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int KivFlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    const int hSpace = qMax(0, horizontalSpacing());
    const int vSpace = qMax(0, verticalSpacing());
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue; // hidden widgets take no place
        const QSize size = item->sizeHint();
        // The first item of a row is never wrapped, so one wider than the area still gets a place.
        // With the left edge at 0, a width of 100 and a spacing of 10, two items of width 45 sit
        // at 0 and 55. The second ends exactly at 100 and still fits: QRect::right() is 99, hence
        // the + 1.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + vSpace;
            rowHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + hSpace;
        rowHeight = qMax(rowHeight, size.height());
    }
    // y started below the top margin, so only the bottom one is still to be added.
    return y + rowHeight - rect.y() + margins.bottom();
}

int KivFlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject *parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(parent);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout *>(parent)->spacing();
}
