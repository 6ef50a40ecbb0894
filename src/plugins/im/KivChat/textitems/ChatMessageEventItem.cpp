#include "ChatMessageEventItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageEventItem::ChatMessageEventItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageEventItem::analyzeMessage()
{
    m_text.clear();
    if (!m_chatMessage)
        return;
    ChatMsg::EventMsgType eventType = ChatMsg::UnknownEvent;
    bool hasLink = false;
    bool linkDisabled = false;
    bool isOwnerCard = false;
    QString linkText;
    generateDisplay(m_chatMessage->clusterID(), m_chatMessage->msgID(), m_chatMessage->content(), eventType, hasLink,
                    linkDisabled, isOwnerCard, m_text, linkText);
}

ChatMessageItem::ItemType ChatMessageEventItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageEventItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}

QString ChatMessageEventItem::plainLine(const ClusterID &clusterId, quint64 msgId, const QString &content)
{
    return MessageTexts::eventLine(clusterId, msgId, content);
}

QString ChatMessageEventItem::generateDisplay(const ClusterID &clusterId, quint64 msgId, const QString &content,
                                              ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                              bool &isOwnerCard, QString &plainText, QString &linkText)
{
    return MessageTexts::eventDisplay(clusterId, msgId, content, eventType, hasLink, linkDisabled, isOwnerCard,
                                      plainText, linkText);
}
