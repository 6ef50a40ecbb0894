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

void ChatMessageImageItem::popupError(QWidget *parent, int errorNo)
{
    // Image transfers report their failures in the row itself.
    Q_UNUSED(parent)
    Q_UNUSED(errorNo)
}
