/*
 * Gives the shared-item row of ChatMessageShareItem its exam type, icon, text and failure colour
 * through small overrides.
 */
#include "ChatMessageExamItem.h"

#include "common/RowStyle.h"

using namespace KivEngine;

ChatMessageExamItem::ChatMessageExamItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageShareItem(msg, model)
{
    // Inside the base constructor, virtual calls would not yet reach the overrides below.
    analyzeMessage();
}

ChatMessageItem::ItemType ChatMessageExamItem::type() const
{
    return ItemType::Exam;
}

QString ChatMessageExamItem::iconPath() const
{
    return QStringLiteral(":/chat/images/chat/file_exam.svg");
}

QString ChatMessageExamItem::templateText() const
{
    return tr("ID_ChatMessageExam_TestTemplate");
}

QColor ChatMessageExamItem::failurePen() const
{
    return KivChat::RowStyle::Share::ExamFailure;
}
