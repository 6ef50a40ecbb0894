#pragma once

#include "messagelist/ChatMessageItem.h"

// The line left by a recalled message.
class KIVCHAT_EXPORT ChatMessageUndoneItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageUndoneItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;
    QMargins margins() const override;

    KIV_UNFINISHED_ROW
};
