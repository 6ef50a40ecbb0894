#include "ChatMessageClusterCardItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageClusterCardItem::ChatMessageClusterCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageClusterCardItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::ClusterCard)) : QString();
}

ChatMessageItem::ItemType ChatMessageClusterCardItem::type() const
{
    return ItemType::ClusterCard;
}
