#include "ChatMessageMeetingItem.h"

using namespace KivEngine;

ChatMessageMeetingItem::ChatMessageMeetingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMeetingItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Meeting") : QString();
}

ChatMessageItem::ItemType ChatMessageMeetingItem::type() const
{
    return ItemType::Meeting;
}

void ChatMessageMeetingItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageMeetingItem::contentSize() const
{
    return placeholderSize(m_text);
}
