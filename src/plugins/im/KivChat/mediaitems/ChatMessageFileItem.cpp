#include "ChatMessageFileItem.h"

#include <QFileInfo>
#include <QMouseEvent>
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

QString ChatMessageFileItem::fileSuffix() const
{
    if (!m_chatMessage)
        return QString();
    return QFileInfo(m_chatMessage->decodeFromContent(QStringLiteral("fileName"), QString()).toString())
        .suffix()
        .toLower();
}

void ChatMessageFileItem::trackFileRect(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The card fills the bubble.
    if (const auto *mouse = dynamic_cast<QMouseEvent *>(event))
        m_mouseAtFileRect = shapeRect(option, index).contains(mouse->pos());
}

bool ChatMessageFileItem::mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    trackFileRect(event, option, index);
    return ChatMessageFileTransferItem::mousePressEvent(event, model, option, index);
}

bool ChatMessageFileItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    trackFileRect(event, option, index);
    return ChatMessageFileTransferItem::mouseMoveEvent(event, model, option, index);
}
