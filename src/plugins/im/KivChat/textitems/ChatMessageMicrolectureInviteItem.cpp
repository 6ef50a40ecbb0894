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

void ChatMessageMicrolectureInviteItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageMicrolectureInviteItem::contentSize() const
{
    return placeholderSize(m_text);
}
