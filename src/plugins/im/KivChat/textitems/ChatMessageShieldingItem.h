#pragma once

#include "messagelist/ChatMessageItem.h"

// A message that a member blocked.
class KIVCHAT_EXPORT ChatMessageShieldingItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageShieldingItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // The blocked-message line from the extra's "opUID" and "opTime"; empty without "opUID".
    static QString generateDisplay(const QString &extra, const KivEngine::ClusterID &cid);
    // The name under which the blocking member is shown.
    static QString getOperName(quint64 uid, const KivEngine::ClusterID &cid);

    KIV_UNFINISHED_ROW
};
