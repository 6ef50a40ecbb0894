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

void ChatMessageSurveyItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageSurveyItem::contentSize() const
{
    return placeholderSize(m_text);
}
