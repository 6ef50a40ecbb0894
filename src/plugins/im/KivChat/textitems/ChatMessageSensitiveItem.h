#pragma once

#include "textitems/BlockedMessageItem.h"

// A message the service blocked as sensitive: the system's line in a grey bubble.
class KIVCHAT_EXPORT ChatMessageSensitiveItem : public BlockedMessageItem
{
    Q_OBJECT
public:
    ChatMessageSensitiveItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;

    // The blocked-message line; the extra is not read.
    static QString systemBlockedText(const KivEngine::JsonText &extra);

protected:
    QString paragraphText() const override;
};
