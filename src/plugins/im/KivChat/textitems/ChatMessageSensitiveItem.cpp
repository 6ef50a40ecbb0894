/*
 * Gives the blocked-message bubble its system line. The analysis is started from this constructor
 * because a virtual call made while the base is being built would not reach paragraphText here.
 */
#include "ChatMessageSensitiveItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageSensitiveItem::ChatMessageSensitiveItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : BlockedMessageItem(msg, model)
{
    analyzeMessage();
}

ChatMessageItem::ItemType ChatMessageSensitiveItem::type() const
{
    return ItemType::Sensitive;
}

QString ChatMessageSensitiveItem::systemBlockedText(const JsonText &extra)
{
    return MessageTexts::systemBlockedLine(extra);
}

QString ChatMessageSensitiveItem::paragraphText() const
{
    return systemBlockedText(m_chatMessage->extraJson());
}
