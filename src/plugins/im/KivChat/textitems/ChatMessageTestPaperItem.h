/*
 * Declares a file-transfer row that brings its own analysis and row type for test papers.
 */
#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// A test-paper card.
class KIVCHAT_EXPORT ChatMessageTestPaperItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageTestPaperItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
