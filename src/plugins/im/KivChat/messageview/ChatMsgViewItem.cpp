#include "ChatMsgViewItem.h"

#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"

ChatMsgViewItem::ChatMsgViewItem(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

ChatMsgViewItem::~ChatMsgViewItem() = default;

ChatMessageItem *ChatMsgViewItem::itemOf(const QModelIndex &index)
{
    return index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

void ChatMsgViewItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option goes to the item as the view made it: the item reads only its rectangle and widget.
    if (ChatMessageItem *item = itemOf(index))
        item->paint(painter, option, index);
}

QSize ChatMsgViewItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (ChatMessageItem *item = itemOf(index))
        return item->sizeHint(option, index);
    return QStyledItemDelegate::sizeHint(option, index);
}

bool ChatMsgViewItem::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (ChatMessageItem *item = itemOf(index))
        return item->processEvent(event, model, option, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
