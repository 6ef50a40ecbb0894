#pragma once

#include "messagelist/ChatMessageItem.h"

// A shared micro-lecture.
class KIVCHAT_EXPORT ChatMessageMicrolectureShareItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMicrolectureShareItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
