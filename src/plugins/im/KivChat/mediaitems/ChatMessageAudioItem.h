#pragma once

#include "messagelist/ChatMessageItem.h"

// A voice message.
class KIVCHAT_EXPORT ChatMessageAudioItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageAudioItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Stops the voice message that sounds, whichever row started it.
    void stopPlaying() override;

    KIV_UNFINISHED_ROW
};
