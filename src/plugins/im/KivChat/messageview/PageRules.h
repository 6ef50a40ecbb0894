#pragma once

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
