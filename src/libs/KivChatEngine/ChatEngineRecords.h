#pragma once

// What the chat engine's source files share about its records. Internal to the engine.
#include "ChatEngine.h"

#include <QVariant>

#include <memory>

namespace KivEngine::ChatEngineRecords {

constexpr quint64 FirstMsgID = 10001;

inline QVariant toVariant(const ClusterID &id)
{
    return QVariant::fromValue(id);
}

inline ChatMsgPtr copyOf(const ChatMsgPtr &stored)
{
    return stored ? std::make_shared<ChatMsg>(*stored) : nullptr;
}

// The conversation shows msg as its last message. Only an id the server gave may become the
// conversation's newest id.
inline void showAsLast(Session &record, const ChatMsg &msg)
{
    const quint64 lastMsgID = record.lastMsgID();
    record.setLastMsg(msg);
    if (msg.sentStatus() != ChatMsg::Sent)
        record.setLastMsgID(lastMsgID);
}

} // namespace KivEngine::ChatEngineRecords
