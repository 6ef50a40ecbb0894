#pragma once

#include "messagelist/ChatMessageItem.h"

// The invitation to a temporary classroom.
class KIVCHAT_EXPORT ChatMessageTempClassroomItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTempClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
