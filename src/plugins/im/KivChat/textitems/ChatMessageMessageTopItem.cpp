#include "ChatMessageMessageTopItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageMessageTopItem::ChatMessageMessageTopItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    processDisplay(msg);
}

ChatMessageItem::ItemType ChatMessageMessageTopItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageMessageTopItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}

void ChatMessageMessageTopItem::processDisplay(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    m_text = MessageTexts::pinLine(MessageTexts::Place::Row, MessageTexts::Message::of(*msg));
}
