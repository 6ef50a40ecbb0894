#include "ChatMessageImageItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageImageItem::ChatMessageImageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageImageItem::analyzeMessage()
{
    readTransferState();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Image") : QString();
}

ChatMessageItem::ItemType ChatMessageImageItem::type() const
{
    return ItemType::Image;
}

void ChatMessageImageItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text, true);
}

QSize ChatMessageImageItem::contentSize() const
{
    return placeholderSize(m_text, true);
}

void ChatMessageImageItem::popupError(QWidget *parent, int errorNo)
{
    // Image transfers report their failures in the row itself.
    Q_UNUSED(parent)
    Q_UNUSED(errorNo)
}
