/*
 * Words the notice for a message that a member blocked, from the message's extra and its cluster,
 * and hands it to the base bubble through paragraphText. The static functions give the same
 * wording and name without a row.
 */
#include "ChatMessageShieldingItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageShieldingItem::ChatMessageShieldingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : BlockedMessageItem(msg, model)
{
    analyzeMessage();
}

ChatMessageItem::ItemType ChatMessageShieldingItem::type() const
{
    return ItemType::Shielding;
}

QString ChatMessageShieldingItem::generateDisplay(const JsonText &extra, const ClusterID &cid)
{
    return MessageTexts::blockedLine(extra, cid);
}

QString ChatMessageShieldingItem::getOperName(quint64 uid, const ClusterID &cid)
{
    return MessageTexts::blockerName(uid, cid);
}

QString ChatMessageShieldingItem::paragraphText() const
{
    return generateDisplay(m_chatMessage->extraJson(), m_chatMessage->clusterID());
}
