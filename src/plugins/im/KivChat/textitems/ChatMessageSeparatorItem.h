#pragma once

#include "messagelist/ChatMessageItem.h"

// The separator above the first unread message.
class KIVCHAT_EXPORT ChatMessageSeparatorItem : public ChatMessageItem
{
    Q_OBJECT
public:
    explicit ChatMessageSeparatorItem(QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    KIV_UNFINISHED_ROW
};
