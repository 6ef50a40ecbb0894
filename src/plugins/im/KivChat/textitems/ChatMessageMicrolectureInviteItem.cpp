#include "ChatMessageMicrolectureInviteItem.h"

#include "common/MessageTexts.h"

using namespace KivEngine;

ChatMessageMicrolectureInviteItem::ChatMessageMicrolectureInviteItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageMicrolectureInviteItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::MicrolectureInvite)) : QString();
}

ChatMessageItem::ItemType ChatMessageMicrolectureInviteItem::type() const
{
    return ItemType::MicrolectureInvite;
}
