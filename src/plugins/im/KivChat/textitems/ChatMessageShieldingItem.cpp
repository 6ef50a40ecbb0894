#include "ChatMessageShieldingItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageShieldingItem::ChatMessageShieldingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageShieldingItem::analyzeMessage()
{
    m_text = m_chatMessage ? generateDisplay(m_chatMessage->extra(), m_chatMessage->clusterID()) : QString();
}

ChatMessageItem::ItemType ChatMessageShieldingItem::type() const
{
    return ItemType::Shielding;
}

QString ChatMessageShieldingItem::generateDisplay(const QString &extra, const ClusterID &cid)
{
    return MessageTexts::blockedLine(extra, cid);
}

QString ChatMessageShieldingItem::getOperName(quint64 uid, const ClusterID &cid)
{
    return MessageTexts::blockerName(uid, cid);
}
