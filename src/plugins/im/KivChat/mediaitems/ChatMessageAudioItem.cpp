#include "ChatMessageAudioItem.h"

using namespace KivEngine;

ChatMessageAudioItem::ChatMessageAudioItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageAudioItem::analyzeMessage()
{
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Voice") : QString();
}

ChatMessageItem::ItemType ChatMessageAudioItem::type() const
{
    return ItemType::Audio;
}

void ChatMessageAudioItem::stopPlaying()
{
    // Playback comes with the row's own layout and its shared player: until then nothing sounds.
}
