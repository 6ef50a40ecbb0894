#pragma once

#include "messagelist/ChatMessageItem.h"

// A contact card.
class KIVCHAT_EXPORT ChatMessageCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
