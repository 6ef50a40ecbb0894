#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/Session.h>

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

// How the message model and its pager read a conversation's ids and pages (GUI thread and the
// loading thread alike).
namespace PageRules {

constexpr quint64 FirstMsgID = 10001; // ids are dense per conversation and start here
constexpr int PageSize = 30;
constexpr int MaxRequestCount = 255; // ids one server request carries
constexpr quint64 LocateReach = 15;  // ids on each side of a located message
constexpr qint64 TimeRowGap = 120;   // seconds between two messages that puts a Time row between them
constexpr int OlderAnswerWaitMs = 15000; // how long an older page waits for the server before it is offered again

// The conversation's newest id as its record knows it.
inline quint64 newestOf(const KivEngine::SessionPtr &record)
{
    return std::max(record->lastMsgID(), record->msgID());
}

// Asks for count ids ending at anchor, 255 at a time going down; the keys in request order.
inline std::vector<uint> requestPieces(const KivEngine::ClusterID &id, quint64 anchor, int count,
                                       bool isIncludeTarget)
{
    std::vector<uint> keys;
    auto *chat = KivEngine::ChatEngine::instance();
    for (int whole = count / MaxRequestCount; whole > 0; --whole) {
        keys.push_back(chat->requestChatMsgs(id, anchor, quint8(MaxRequestCount), true, isIncludeTarget));
        anchor = anchor > quint64(MaxRequestCount) ? anchor - MaxRequestCount : 0;
    }
    if (count % MaxRequestCount != 0)
        keys.push_back(chat->requestChatMsgs(id, anchor, quint8(count % MaxRequestCount), true, isIncludeTarget));
    return keys;
}

// Where a message stands in the list and in the store: by id, and a message that never reached
// the server after the sent one it was written after, by its local id.
inline std::pair<quint64, quint64> orderOf(const KivEngine::ChatMsgPtr &msg)
{
    return {msg->msgID(), msg->sentStatus() == KivEngine::ChatMsg::Sent ? 0 : msg->localID()};
}

// Types that stand in the store but never get a row of a loaded page.
inline bool isPageHidden(KivEngine::ChatMsgType type)
{
    return int(type) == 107 || int(type) == 108;
}

inline bool isFileLike(KivEngine::ChatMsgType type)
{
    using KivEngine::ChatMsgType;
    return type == ChatMsgType::File || type == ChatMsgType::Homework || type == ChatMsgType::Exam
        || type == ChatMsgType::TestPaper;
}

// The send error a failed message carries; its Block row in a one-to-one conversation says why.
inline uint errorCodeOf(const KivEngine::ChatMsgPtr &msg)
{
    return msg->decodeFromExtra(QStringLiteral("errorCode"), 0).toUInt();
}

// Rows that hold no message and stand above one: the time, the More row and the unread separator.
inline bool isSynthetic(ChatMessageItem::ItemType kind)
{
    using Kind = ChatMessageItem::ItemType;
    return kind == Kind::Time || kind == Kind::More || kind == Kind::Separator;
}

// A message that stands in the list (not ignored, not deleted).
inline bool isShown(const KivEngine::ChatMsgPtr &msg)
{
    return msg && !msg->isIgnore() && !msg->isDeleted();
}

inline void dropHidden(std::vector<KivEngine::ChatMsgPtr> &page)
{
    page.erase(std::remove_if(page.begin(), page.end(),
                              [](const KivEngine::ChatMsgPtr &msg) { return !isShown(msg); }),
               page.end());
}

// "10003-10005,10009-10009", for log lines.
inline QString rangesText(const std::vector<std::pair<quint64, quint64>> &ranges)
{
    QStringList parts;
    for (const auto &range : ranges)
        parts << QStringLiteral("%1-%2").arg(range.first).arg(range.second);
    return parts.join(QLatin1Char(','));
}

} // namespace PageRules
