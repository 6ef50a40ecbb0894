#pragma once

#include "kivwidgets_export.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QRect>
#include <QString>
#include <QVector>

class QAbstractItemView;

// Tooltips over parts of an item view's rows. A delegate registers, while it paints a row, the
// areas whose text it had to shorten, with the full text; installed as an event filter on the
// view's viewport, the object shows that text when the pointer rests over such an area.
// Areas are in the viewport's coordinates (those of the row's option rectangle).
class KIVWIDGETS_EXPORT AbstractItemViewTooltiper : public QObject
{
    Q_OBJECT
public:
    explicit AbstractItemViewTooltiper(QObject *parent = nullptr);

    // Drops the areas of a row (before it is painted again).
    void resetTooltip(const QModelIndex &index);
    void addTooltip(const QModelIndex &index, const QRect &area, const QString &text);

    // The text of the first area of the row that holds the point; empty when none does.
    QString tooltipAt(const QModelIndex &index, const QPoint &pos) const;
    // Every area registered for the row, in the order they were added.
    struct Area
    {
        QRect rect;
        QString text;
    };
    QVector<Area> tooltips(const QModelIndex &index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QPersistentModelIndex, QVector<Area>> m_areas;
};
