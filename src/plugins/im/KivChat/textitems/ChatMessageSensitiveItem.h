#pragma once

#include "messagelist/ChatMessageItem.h"

// A message the service blocked as sensitive.
class KIVCHAT_EXPORT ChatMessageSensitiveItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageSensitiveItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // The blocked-message line; the extra is not read.
    static QString systemBlockedText(const QString &extra);

    KIV_UNFINISHED_ROW
};
