/*
 * Keeps a list of text areas for each model index and answers tooltip events on an item view's
 * viewport from it. Areas are added with addTooltip and dropped with resetTooltip; without the
 * reset, repeated painting would pile up duplicates. The lookup takes the first area that holds
 * the point.
 */
#include "AbstractItemViewTooltiper.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

AbstractItemViewTooltiper::AbstractItemViewTooltiper(QObject *parent)
    : QObject(parent)
{
}

void AbstractItemViewTooltiper::resetTooltip(const QModelIndex &index)
{
    m_areas.remove(QPersistentModelIndex(index));
}

void AbstractItemViewTooltiper::addTooltip(const QModelIndex &index, const QRect &area, const QString &text)
{
    // An invalid index is refused, so the space below the last row never gets a tooltip.
    if (!index.isValid())
        return;
    m_areas[QPersistentModelIndex(index)].append({area, text});
}

QString AbstractItemViewTooltiper::tooltipAt(const QModelIndex &index, const QPoint &pos) const
{
    const auto it = m_areas.constFind(QPersistentModelIndex(index));
    if (it == m_areas.constEnd())
        return QString();
    for (const Area &area : *it) {
        if (area.rect.contains(pos))
            return area.text;
    }
    return QString();
}

QVector<AbstractItemViewTooltiper::Area> AbstractItemViewTooltiper::tooltips(const QModelIndex &index) const
{
    return m_areas.value(QPersistentModelIndex(index));
}

bool AbstractItemViewTooltiper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto *viewport = qobject_cast<QWidget *>(watched);
    // The event reaches the viewport, so the view is its parent; on other widgets the filter does
    // nothing.
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    const auto it = m_areas.constFind(QPersistentModelIndex(index));
    if (index.isValid() && it != m_areas.constEnd()) {
        for (const Area &area : *it) {
            if (area.rect.contains(help->pos())) {
                // Given the area's rectangle, Qt hides the tip once the pointer leaves it.
                // Returning true keeps the view from handling the event as well.
                QToolTip::showText(help->globalPos(), area.text, viewport, area.rect);
                return true;
            }
        }
    }
    // Nothing of ours here: the view shows what its model offers, if anything.
    return QObject::eventFilter(watched, event);
}
