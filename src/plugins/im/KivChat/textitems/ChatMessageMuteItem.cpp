#include "ChatMessageMuteItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageMuteItem::ChatMessageMuteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMuteItem::analyzeMessage()
{
    m_text = m_chatMessage ? generateDisplay(m_chatMessage->clusterID(), m_chatMessage->content()) : QString();
}

ChatMessageItem::ItemType ChatMessageMuteItem::type() const
{
    return ItemType::Mute;
}

QMargins ChatMessageMuteItem::margins() const
{
    return KivChat::RowStyle::LineMargins;
}

QString ChatMessageMuteItem::generateDisplay(const ClusterID &clusterId, const QString &content)
{
    return MessageTexts::muteLine(clusterId, content);
}
