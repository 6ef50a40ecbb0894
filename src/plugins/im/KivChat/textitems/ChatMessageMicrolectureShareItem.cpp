#include "ChatMessageMicrolectureShareItem.h"

using namespace KivEngine;

ChatMessageMicrolectureShareItem::ChatMessageMicrolectureShareItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMicrolectureShareItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Microlecture") : QString();
}

ChatMessageItem::ItemType ChatMessageMicrolectureShareItem::type() const
{
    return ItemType::MicrolectureShare;
}
