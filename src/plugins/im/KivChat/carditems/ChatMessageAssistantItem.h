#pragma once

#include "messagelist/ChatMessageItem.h"

// A message of the assistant or an official account.
class KIVCHAT_EXPORT ChatMessageAssistantItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageAssistantItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;
    // Seen on screen: the "shown" usage event of the assistant's or a course's conversation.
    void onShown(const KivEngine::ClusterID &conversation) override;

    // Selection of the rich text; it comes with the row's own layout.
    bool clearSelection() override;
    void clearSelectingState() override;
    // The "shown" usage events, once per message (flags kept in the message's extra).
    void trackShowOfficialMessage();
    void trackShowNPCGuide();

private:
    QString officialAccountName() const;
    QString messageTypeLabel() const;

    KIV_UNFINISHED_ROW
};
