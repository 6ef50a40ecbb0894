#include "ChatMessageCardItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageCardItem::ChatMessageCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageCardItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::Card)) : QString();
}

ChatMessageItem::ItemType ChatMessageCardItem::type() const
{
    return ItemType::Card;
}
