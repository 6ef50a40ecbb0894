/*
 * Shows a test paper as a file-transfer row: the base class reads the transfer state, and the text
 * is the fixed wording for this kind of message, not its content.
 */
#include "ChatMessageTestPaperItem.h"

#include "common/MessageTexts.h"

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
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::TestPaper)) : QString();
}

ChatMessageItem::ItemType ChatMessageTestPaperItem::type() const
{
    return ItemType::TestPaper;
}
