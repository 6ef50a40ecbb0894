#include "ChatMessageExamItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageExamItem::ChatMessageExamItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageExamItem::analyzeMessage()
{
    readTransferState();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_ExamQuestion") : QString();
}

ChatMessageItem::ItemType ChatMessageExamItem::type() const
{
    return ItemType::Exam;
}
