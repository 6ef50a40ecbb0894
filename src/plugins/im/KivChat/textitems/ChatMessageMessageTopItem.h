#pragma once

#include "messagelist/ChatMessageItem.h"

// The notice that a message was pinned or unpinned.
class KIVCHAT_EXPORT ChatMessageMessageTopItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMessageTopItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    void processDisplay(const KivEngine::ChatMsgPtr &msg);

    KIV_UNFINISHED_ROW
};
