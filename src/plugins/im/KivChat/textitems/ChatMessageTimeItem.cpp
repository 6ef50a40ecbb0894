#include "ChatMessageTimeItem.h"

#include "chatlist/ChatListViewItem.h"

using namespace KivEngine;

ChatMessageTimeItem::ChatMessageTimeItem(int time, QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_time(time)
{
    m_text = ChatListViewItem::formatTime(time, true);
}

ChatMessageItem::ItemType ChatMessageTimeItem::type() const
{
    return ItemType::Time;
}

QMargins ChatMessageTimeItem::margins() const
{
    return KivChat::RowStyle::LineMargins;
}
