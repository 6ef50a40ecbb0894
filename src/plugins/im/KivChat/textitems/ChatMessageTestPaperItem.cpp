#include "ChatMessageTestPaperItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageTestPaperItem::ChatMessageTestPaperItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTestPaperItem::analyzeMessage()
{
    readTransferState();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_TestPaper") : QString();
}

ChatMessageItem::ItemType ChatMessageTestPaperItem::type() const
{
    return ItemType::TestPaper;
}
