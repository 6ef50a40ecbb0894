#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// A file card.
class KIVCHAT_EXPORT ChatMessageFileItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageFileItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
