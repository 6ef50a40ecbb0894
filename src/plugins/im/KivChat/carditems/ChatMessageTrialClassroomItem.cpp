#include "ChatMessageTrialClassroomItem.h"

#include "common/MessageTexts.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QtDebug>

using namespace KivEngine;

ChatMessageTrialClassroomItem::ChatMessageTrialClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTrialClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::TrialClassroom)) : QString();
}

ChatMessageItem::ItemType ChatMessageTrialClassroomItem::type() const
{
    return ItemType::TrialClassroom;
}

bool ChatMessageTrialClassroomItem::isEnded() const
{
    if (!m_chatMessage)
        return false;
    // The classroom runs from "StartTime" for "MeetingTimeLength" seconds.
    const qint64 start = m_chatMessage->decodeFromContent(QStringLiteral("StartTime"), 0).toLongLong();
    const qint64 length = m_chatMessage->decodeFromContent(QStringLiteral("MeetingTimeLength"), 0).toLongLong();
    return start > 0 && length > 0 && qint64(CoreEngine::instance()->serverTime()) > start + length;
}
