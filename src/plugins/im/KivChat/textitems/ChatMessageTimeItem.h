#pragma once

#include "messagelist/ChatMessageItem.h"

// The centred time above a message far enough from the one before it.
class KIVCHAT_EXPORT ChatMessageTimeItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTimeItem(int time, QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    int time() const { return m_time; }

private:
    int m_time = 0; // seconds since the epoch

    KIV_UNFINISHED_ROW
};
