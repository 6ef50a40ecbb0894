#pragma once

#include "messagelist/ChatMessageItem.h"

// The invitation to a micro-lecture collection.
class KIVCHAT_EXPORT ChatMessageMicrolectureInviteItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMicrolectureInviteItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    KIV_UNFINISHED_ROW
};
