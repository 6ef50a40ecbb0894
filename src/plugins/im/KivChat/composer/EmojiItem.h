#pragma once

#include "kivchat_export.h"

#include <QStyledItemDelegate>

// A cell of the emoji grid: white, light grey under the mouse, the emoji 24 x 24 at (10, 10).
class KIVCHAT_EXPORT EmojiItem : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The role that holds a cell's picture path.
    static constexpr int PathRole = 256;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
