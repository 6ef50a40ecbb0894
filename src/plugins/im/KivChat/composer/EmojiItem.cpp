/*
 * Paints the whole cell without calling the base delegate, so neither selection, focus frame nor
 * the item's icon appears. A cell without a path stays white even under the mouse.
 */
#include "EmojiItem.h"

#include "composer/PickerPicture.h"

#include <QPainter>

void EmojiItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString path = index.data(PathRole).toString();
    painter->save();
    const bool hovered = !path.isEmpty() && option.state.testFlag(QStyle::State_MouseOver);
    painter->fillRect(option.rect, QColor(hovered ? QStringLiteral("#EFF1F5") : QStringLiteral("#FFFFFF")));
    if (!path.isEmpty())
        KivChat::drawPickerPicture(painter, path, QRect(option.rect.topLeft() + QPoint(10, 10), QSize(24, 24)));
    painter->restore();
}
