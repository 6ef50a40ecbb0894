#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// An exam card.
class KIVCHAT_EXPORT ChatMessageExamItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageExamItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
