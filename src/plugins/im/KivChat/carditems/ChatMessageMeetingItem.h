#pragma once

#include "messagelist/ChatMessageItem.h"

// A meeting invitation.
class KIVCHAT_EXPORT ChatMessageMeetingItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMeetingItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
