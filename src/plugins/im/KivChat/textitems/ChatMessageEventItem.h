#pragma once

#include "messagelist/ChatMessageItem.h"

// A system event line of a conversation.
class KIVCHAT_EXPORT ChatMessageEventItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageEventItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;
    QMargins margins() const override;

    // The event line in its rich form; the same line without markup is appended to plainText.
    // Content that is not a JSON object gives an empty line and leaves the out-parameters alone.
    static QString generateDisplay(const KivEngine::ClusterID &clusterId, quint64 msgId, const QString &content,
                                   KivEngine::ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                   bool &isOwnerCard, QString &plainText, QString &linkText);
    // The event line without markup, for one-line summaries.
    static QString plainLine(const KivEngine::ClusterID &clusterId, quint64 msgId, const QString &content);

    KIV_UNFINISHED_ROW
};
