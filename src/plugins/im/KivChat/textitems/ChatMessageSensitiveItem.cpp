#include "ChatMessageSensitiveItem.h"

#include <QCoreApplication>

using namespace KivEngine;

ChatMessageSensitiveItem::ChatMessageSensitiveItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageSensitiveItem::analyzeMessage()
{
    m_text = m_chatMessage ? systemBlockedText(m_chatMessage->extra()) : QString();
}

ChatMessageItem::ItemType ChatMessageSensitiveItem::type() const
{
    return ItemType::Sensitive;
}

void ChatMessageSensitiveItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageSensitiveItem::contentSize() const
{
    return placeholderSize(m_text);
}

QString ChatMessageSensitiveItem::systemBlockedText(const QString &extra)
{
    Q_UNUSED(extra)
    return QCoreApplication::translate("ChatMessageSensitiveItem", "ID_ChatMessageSensitive_SystemBlockedMessage");
}
