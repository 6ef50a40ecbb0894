#pragma once

#include "messagelist/ChatMessageItem.h"

// A class-homepage card.
class KIVCHAT_EXPORT ChatMessageClusterHomepageItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageClusterHomepageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
