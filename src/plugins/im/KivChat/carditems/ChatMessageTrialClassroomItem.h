#pragma once

#include "messagelist/ChatMessageItem.h"

// The invitation to a trial classroom.
class KIVCHAT_EXPORT ChatMessageTrialClassroomItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTrialClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Whether the invitation's classroom has ended (content "isEnd" or "status" 2).
    bool isEnded() const;

    KIV_UNFINISHED_ROW
};
