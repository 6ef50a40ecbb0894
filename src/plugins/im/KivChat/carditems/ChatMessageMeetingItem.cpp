#include "ChatMessageMeetingItem.h"

using namespace KivEngine;

ChatMessageMeetingItem::ChatMessageMeetingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMeetingItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Meeting") : QString();
}

ChatMessageItem::ItemType ChatMessageMeetingItem::type() const
{
    return ItemType::Meeting;
}
