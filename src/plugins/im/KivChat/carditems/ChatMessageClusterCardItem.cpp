#include "ChatMessageClusterCardItem.h"

using namespace KivEngine;

ChatMessageClusterCardItem::ChatMessageClusterCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageClusterCardItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Card") : QString();
}

ChatMessageItem::ItemType ChatMessageClusterCardItem::type() const
{
    return ItemType::ClusterCard;
}
