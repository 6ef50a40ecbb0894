#include "ChatMessageMicrolectureShareItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageMicrolectureShareItem::ChatMessageMicrolectureShareItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMicrolectureShareItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::MicrolectureShare)) : QString();
}

ChatMessageItem::ItemType ChatMessageMicrolectureShareItem::type() const
{
    return ItemType::MicrolectureShare;
}
