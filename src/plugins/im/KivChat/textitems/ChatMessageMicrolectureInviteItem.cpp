#include "ChatMessageMicrolectureInviteItem.h"

using namespace KivEngine;

ChatMessageMicrolectureInviteItem::ChatMessageMicrolectureInviteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMicrolectureInviteItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Microlecture") : QString();
}

ChatMessageItem::ItemType ChatMessageMicrolectureInviteItem::type() const
{
    return ItemType::MicrolectureInvite;
}
