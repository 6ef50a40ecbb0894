#include "ChatMessageSensitiveItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageSensitiveItem::ChatMessageSensitiveItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageSensitiveItem::analyzeMessage()
{
    m_text = m_chatMessage ? systemBlockedText(m_chatMessage->extra()) : QString();
}

ChatMessageItem::ItemType ChatMessageSensitiveItem::type() const
{
    return ItemType::Sensitive;
}

QString ChatMessageSensitiveItem::systemBlockedText(const QString &extra)
{
    return MessageTexts::systemBlockedLine(extra);
}
