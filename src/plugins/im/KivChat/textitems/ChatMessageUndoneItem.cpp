#include "ChatMessageUndoneItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageUndoneItem::ChatMessageUndoneItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageUndoneItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::recalledLine(MessageTexts::Place::Row, MessageTexts::Message::of(*m_chatMessage))
                           : QString();
}

ChatMessageItem::ItemType ChatMessageUndoneItem::type() const
{
    return ItemType::Undone;
}

QMargins ChatMessageUndoneItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}
