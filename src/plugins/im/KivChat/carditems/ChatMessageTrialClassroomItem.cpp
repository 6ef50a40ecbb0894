#include "ChatMessageTrialClassroomItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageTrialClassroomItem::ChatMessageTrialClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTrialClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::TrialClassroom)) : QString();
}

ChatMessageItem::ItemType ChatMessageTrialClassroomItem::type() const
{
    return ItemType::TrialClassroom;
}
