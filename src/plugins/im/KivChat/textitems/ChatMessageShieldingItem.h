#pragma once

#include "textitems/BlockedMessageItem.h"

// A message that a member blocked: who blocked it and when, in a grey bubble.
class KIVCHAT_EXPORT ChatMessageShieldingItem : public BlockedMessageItem
{
    Q_OBJECT
public:
    ChatMessageShieldingItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;

    // The blocked-message line from the extra's "opUID" and "opTime", plain (the list and the
    // pinned bar show it as it stands); empty without "opUID".
    static QString generateDisplay(const KivEngine::JsonText &extra, const KivEngine::ClusterID &cid);
    // The name under which the blocking member is shown.
    static QString getOperName(quint64 uid, const KivEngine::ClusterID &cid);

protected:
    QString paragraphText() const override;
};
