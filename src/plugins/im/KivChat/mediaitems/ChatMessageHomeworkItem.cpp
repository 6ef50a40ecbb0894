#include "ChatMessageHomeworkItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageHomeworkItem::ChatMessageHomeworkItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageHomeworkItem::analyzeMessage()
{
    readTransferState();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_TaskTemplate") : QString();
}

ChatMessageItem::ItemType ChatMessageHomeworkItem::type() const
{
    return ItemType::Homework;
}
