#pragma once

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>

#include <QtGlobal>

// The place of a conversation row in the list, taken from its record and its draft time at one
// moment. Rows go by kind (real conversations before the add-friends tip), pinned first, course
// rows by their next lesson (earliest first) before rows without one, rows with a task first,
// then newest first by the row's latest activity: its last message or its draft, whichever is
// later (a cleared draft keeps its time, so the row stays where it was until a newer message).
// Equal times go by the greater ClusterID, so that two rows never compare equal: the order is
// total, and a row is found again by its key alone.
class ChatListSortKey
{
public:
    ChatListSortKey() = default;
    ChatListSortKey(const KivEngine::Session &session, uint draftTime)
        : m_rank(rankOf(int(session.fsType()), session.isTop(), session.helpTime(), session.hasTask()))
        , m_time(qMax(draftTime, session.msgTime()))
        , m_id(session.clusterID())
    {
    }

    const KivEngine::ClusterID &clusterID() const { return m_id; }

    // True when a row with key a goes before a row with key b.
    friend bool operator<(const ChatListSortKey &a, const ChatListSortKey &b)
    {
        if (a.m_rank != b.m_rank)
            return a.m_rank < b.m_rank;
        if (a.m_time != b.m_time)
            return a.m_time > b.m_time;
        return a.m_id > b.m_id;
    }
    friend bool operator==(const ChatListSortKey &a, const ChatListSortKey &b)
    {
        return a.m_rank == b.m_rank && a.m_time == b.m_time && a.m_id == b.m_id;
    }
    friend bool operator!=(const ChatListSortKey &a, const ChatListSortKey &b) { return !(a == b); }

private:
    // Kind, pin, lesson and task in one number that orders as they do, so that a search of the
    // list compares one word where it would compare four fields: the kind above bit 34, then
    // unpinned, the lesson time (0 .. 2^32 - 2 for a time, 2^32 - 1 for none: after every
    // time), and no task in bit 0.
    static quint64 rankOf(int kind, bool pinned, uint lessonTime, bool hasTask)
    {
        const quint64 kindRank = quint64(qBound(0, kind, (1 << 29) - 1));
        const quint64 lessonRank = lessonTime != 0 ? quint64(lessonTime - 1) : quint64(0xffffffffu);
        return kindRank << 34 | quint64(pinned ? 0 : 1) << 33 | lessonRank << 1 | quint64(hasTask ? 0 : 1);
    }

    quint64 m_rank = rankOf(0, false, 0, false);
    uint m_time = 0;
    KivEngine::ClusterID m_id;
};
