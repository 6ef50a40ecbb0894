#include "ChatMessageSurveyItem.h"

using namespace KivEngine;

ChatMessageSurveyItem::ChatMessageSurveyItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageSurveyItem::analyzeMessage()
{
    m_text = m_chatMessage ? m_chatMessage->content() : QString();
}

ChatMessageItem::ItemType ChatMessageSurveyItem::type() const
{
    return ItemType::Survey;
}
