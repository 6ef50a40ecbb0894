#include "ChatMessageEventItem.h"

#include "common/OncePerPeriod.h"

#include <QJsonDocument>
#include <QJsonObject>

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

QString ChatMessageEventItem::generateDisplay(const ClusterID &clusterId, quint64 msgId, const QString &content,
                                              ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                              bool &isOwnerCard, QString &plainText, QString &linkText)
{
    Q_UNUSED(msgId)
    Q_UNUSED(hasLink)
    Q_UNUSED(linkDisabled)
    Q_UNUSED(isOwnerCard)
    Q_UNUSED(plainText)
    Q_UNUSED(linkText)
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    if (!doc.isObject()) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("event content is not a JSON object, cid %1").arg(clusterId.toString());
        KIV_WARNING_ONCE_PER(300, warning) << warning;
        return QString();
    }
    eventType = ChatMsg::EventMsgType(doc.object().value(QStringLiteral("type")).toInt());
    // The texts of the event kinds come with the event row's own layout.
    return QString();
}
