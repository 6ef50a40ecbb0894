#include "ChatMessageMeetingItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageMeetingItem::ChatMessageMeetingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMeetingItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::Meeting)) : QString();
}

ChatMessageItem::ItemType ChatMessageMeetingItem::type() const
{
    return ItemType::Meeting;
}
