#include "ChatMessageTrialClassroomItem.h"

using namespace KivEngine;

ChatMessageTrialClassroomItem::ChatMessageTrialClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTrialClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_FreeClassroom") : QString();
}

ChatMessageItem::ItemType ChatMessageTrialClassroomItem::type() const
{
    return ItemType::TrialClassroom;
}
