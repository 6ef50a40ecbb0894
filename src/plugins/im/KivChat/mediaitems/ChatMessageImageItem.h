#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// An image message.
class KIVCHAT_EXPORT ChatMessageImageItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageImageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Image transfers report their failures in the row itself.
    void popupError(QWidget *parent, int errorNo) override;

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
