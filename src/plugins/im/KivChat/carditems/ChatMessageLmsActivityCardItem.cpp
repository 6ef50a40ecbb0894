#include "ChatMessageLmsActivityCardItem.h"

using namespace KivEngine;

ChatMessageLmsActivityCardItem::ChatMessageLmsActivityCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageLmsActivityCardItem::analyzeMessage()
{
    if (!m_chatMessage) {
        m_text.clear();
        return;
    }
    checkJsonContent();
    const QString linkName = m_chatMessage->decodeFromContent(QStringLiteral("linkName"), QString()).toString();
    const QString title = m_chatMessage->decodeFromContent(QStringLiteral("title"), QString()).toString();
    m_text = QStringLiteral("[%1] ").arg(linkName) + title;
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

ChatMessageItem::ItemType ChatMessageLmsActivityCardItem::type() const
{
    return ItemType::LmsActivityCard;
}
