/*
 * Sets a homework card apart from the shared card it derives from: its own item type, icon, text
 * template and failure colour.
 */
#include "ChatMessageHomeworkItem.h"

#include "common/RowStyle.h"

using namespace KivEngine;

ChatMessageHomeworkItem::ChatMessageHomeworkItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageShareItem(msg, model)
{
    // Called here because this class's overrides cannot be reached while the base constructor is
    // still running.
    analyzeMessage();
}

ChatMessageItem::ItemType ChatMessageHomeworkItem::type() const
{
    return ItemType::Homework;
}

QString ChatMessageHomeworkItem::iconPath() const
{
    return QStringLiteral(":/chat/images/chat/file_homework.svg");
}

QString ChatMessageHomeworkItem::templateText() const
{
    return tr("ID_ChatMessageExam_TaskTemplate");
}

QColor ChatMessageHomeworkItem::failurePen() const
{
    return KivChat::RowStyle::Share::HomeworkFailure;
}
