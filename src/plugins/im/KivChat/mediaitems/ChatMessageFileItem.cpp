#include "ChatMessageFileItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageFileItem::ChatMessageFileItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageFileItem::analyzeMessage()
{
    readTransferState();
    checkJsonContent();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_File") + QLatin1Char(' ')
            + m_chatMessage->decodeFromContent(QStringLiteral("fileName"), QString()).toString()
                           : QString();
}

ChatMessageItem::ItemType ChatMessageFileItem::type() const
{
    return ItemType::File;
}

void ChatMessageFileItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text, true);
}

QSize ChatMessageFileItem::contentSize() const
{
    return placeholderSize(m_text, true);
}
