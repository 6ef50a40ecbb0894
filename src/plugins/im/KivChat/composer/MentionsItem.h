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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
