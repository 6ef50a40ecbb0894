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

void ChatMessageMicrolectureShareItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageMicrolectureShareItem::contentSize() const
{
    return placeholderSize(m_text);
}
