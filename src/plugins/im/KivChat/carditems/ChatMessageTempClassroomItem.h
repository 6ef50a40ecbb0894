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

    // Whether the invitation's classroom has ended (content "isEnd" or "status" 2).
    bool isEnded() const;
    // Asks to enter the invitation's classroom: the host's classroom manager takes it.
    void enter();

    KIV_UNFINISHED_ROW
};
