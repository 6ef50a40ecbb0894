#include "ChatMessageTempClassroomItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageTempClassroomItem::ChatMessageTempClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTempClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::TempClassroom)) : QString();
}

ChatMessageItem::ItemType ChatMessageTempClassroomItem::type() const
{
    return ItemType::TempClassroom;
}
