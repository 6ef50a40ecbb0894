#include "ChatMessageCardItem.h"

using namespace KivEngine;

ChatMessageCardItem::ChatMessageCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageCardItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Card") : QString();
}

ChatMessageItem::ItemType ChatMessageCardItem::type() const
{
    return ItemType::Card;
}

void ChatMessageCardItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageCardItem::contentSize() const
{
    return placeholderSize(m_text);
}
