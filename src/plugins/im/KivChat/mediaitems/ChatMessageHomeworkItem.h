#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// A homework card.
class KIVCHAT_EXPORT ChatMessageHomeworkItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageHomeworkItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
