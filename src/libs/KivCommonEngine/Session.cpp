/*
 * Copies what the list shows of a message into the session.
 */
#include "Session.h"

namespace KivEngine {

void Session::setLastMsg(const ChatMsg &msg)
{
    m_msgTime = msg.time();
    m_msgID = msg.msgID();
    m_msgLocalID = msg.localID();
    m_msgType = msg.type();
    m_msgIsUndone = msg.isUndone();
    m_talkerUID = msg.talkerUID();
    m_strTalker = msg.strTalker();
    m_msgContent = msg.contentJson();
    m_msgExtra = msg.extraJson();
    m_msgSentStatus = msg.sentStatus();
    // Only ever raised: after message 50, showing message 40 leaves m_lastMsgID at 50.
    if (msg.msgID() > m_lastMsgID)
        m_lastMsgID = msg.msgID();
}

} // namespace KivEngine
