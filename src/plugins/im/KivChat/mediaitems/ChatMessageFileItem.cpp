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
