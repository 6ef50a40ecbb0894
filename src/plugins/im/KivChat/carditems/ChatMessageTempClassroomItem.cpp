#include "ChatMessageTempClassroomItem.h"

#include "common/MessageTexts.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QtDebug>

using namespace KivEngine;

ChatMessageTempClassroomItem::ChatMessageTempClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageTempClassroomItem::analyzeMessage()
{
    m_text = m_chatMessage ? MessageTexts::kindText(int(ChatMsgType::TempClassroom)) : QString();
}

ChatMessageItem::ItemType ChatMessageTempClassroomItem::type() const
{
    return ItemType::TempClassroom;
}

bool ChatMessageTempClassroomItem::isEnded() const
{
    if (!m_chatMessage)
        return false;
    // The classroom runs from "StartTime" for "MeetingTimeLength" seconds.
    const qint64 start = m_chatMessage->decodeFromContent(QStringLiteral("StartTime"), 0).toLongLong();
    const qint64 length = m_chatMessage->decodeFromContent(QStringLiteral("MeetingTimeLength"), 0).toLongLong();
    return start > 0 && length > 0 && qint64(CoreEngine::instance()->serverTime()) > start + length;
}

void ChatMessageTempClassroomItem::enter()
{
    // Joining goes through the classroom service, which comes with the card's own layout.
    qInfo() << "ChatMessageTempClassroomItem::enter not built yet, msgID" << (m_chatMessage ? m_chatMessage->msgID() : 0);
}
