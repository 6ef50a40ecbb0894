#include "ChatMessageUnsupportedItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageUnsupportedItem::ChatMessageUnsupportedItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageUnsupportedItem::analyzeMessage()
{
    m_text = unsupportedText();
}

ChatMessageItem::ItemType ChatMessageUnsupportedItem::type() const
{
    return ItemType::Unsupported;
}

QString ChatMessageUnsupportedItem::unsupportedText()
{
    return MessageTexts::unsupportedLine();
}
