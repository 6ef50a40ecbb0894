#pragma once

#include "messagelist/ChatMessageItem.h"

// An LMS activity card.
class KIVCHAT_EXPORT ChatMessageLmsActivityCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageLmsActivityCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
