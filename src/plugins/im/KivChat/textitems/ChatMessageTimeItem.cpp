#include "ChatMessageTimeItem.h"

#include "common/FormatTime.h"

using namespace KivEngine;

ChatMessageTimeItem::ChatMessageTimeItem(int time, QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_time(time)
{
    m_text = KivChat::formatTime(time, true);
}

ChatMessageItem::ItemType ChatMessageTimeItem::type() const
{
    return ItemType::Time;
}

QMargins ChatMessageTimeItem::margins() const
{
    return KivChat::RowStyle::LineMargins;
}
