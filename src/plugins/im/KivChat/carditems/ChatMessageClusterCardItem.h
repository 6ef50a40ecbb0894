#pragma once

#include "messagelist/ChatMessageItem.h"

// A class card.
class KIVCHAT_EXPORT ChatMessageClusterCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageClusterCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
