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

void ChatMessageExamItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageExamItem::contentSize() const
{
    return placeholderSize(m_text);
}
