#include "ChatMessageTempClassroomItem.h"

using namespace KivEngine;

ChatMessageTempClassroomItem::ChatMessageTempClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTempClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_TempClassroom") : QString();
}

ChatMessageItem::ItemType ChatMessageTempClassroomItem::type() const
{
    return ItemType::TempClassroom;
}
