#pragma once

#include "kivchat_export.h"

#include <QStyledItemDelegate>

// A row of the mention pop-up: the member's round avatar (the everyone picture for the
// everyone row) and the name, elided to the row.
class KIVCHAT_EXPORT MentionsItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int RowWidth = 170;
    static constexpr int RowHeight = 30;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The width of a row that shows name whole, the view's font at the rows' pixel size.
    static int widthFor(const QString &name, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
