#include "ChatMessageTextItem.h"

using namespace KivEngine;

ChatMessageTextItem::ChatMessageTextItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTextItem::analyzeMessage()
{
    // Line feeds would break the one-line stand-in.
    m_text = m_chatMessage ? QString(m_chatMessage->content()).replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString();
}

ChatMessageItem::ItemType ChatMessageTextItem::type() const
{
    return ItemType::Text;
}

void ChatMessageTextItem::updateTranslateStatus(TranslateState state)
{
    m_translateState = state;
}

bool ChatMessageTextItem::clearSelection()
{
    return false;
}

bool ChatMessageTextItem::hasSelection() const
{
    return false;
}

void ChatMessageTextItem::clearSelectingState() {}
