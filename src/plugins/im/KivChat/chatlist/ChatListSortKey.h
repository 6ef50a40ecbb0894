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
        : m_kind(int(session.fsType()))
        , m_unpinned(!session.isTop())
        , m_lesson(session.helpTime() != 0 ? session.helpTime() : NoLesson)
        , m_noTask(!session.hasTask())
        , m_time(qMax(draftTime, session.msgTime()))
        , m_id(session.clusterID())
    {
    }

    const KivEngine::ClusterID &clusterID() const { return m_id; }

    // True when a row with key a goes before a row with key b.
    friend bool operator<(const ChatListSortKey &a, const ChatListSortKey &b)
    {
        if (a.m_kind != b.m_kind)
            return a.m_kind < b.m_kind;
        if (a.m_unpinned != b.m_unpinned)
            return b.m_unpinned;
        if (a.m_lesson != b.m_lesson)
            return a.m_lesson < b.m_lesson;
        if (a.m_noTask != b.m_noTask)
            return b.m_noTask;
        if (a.m_time != b.m_time)
            return a.m_time > b.m_time;
        return a.m_id > b.m_id;
    }
    friend bool operator==(const ChatListSortKey &a, const ChatListSortKey &b)
    {
        return a.m_kind == b.m_kind && a.m_unpinned == b.m_unpinned && a.m_lesson == b.m_lesson
            && a.m_noTask == b.m_noTask && a.m_time == b.m_time && a.m_id == b.m_id;
    }
    friend bool operator!=(const ChatListSortKey &a, const ChatListSortKey &b) { return !(a == b); }

private:
    // After every lesson time a row can have.
    static constexpr quint64 NoLesson = quint64(1) << 32;

    int m_kind = 0;
    bool m_unpinned = true;
    quint64 m_lesson = NoLesson;
    bool m_noTask = true;
    uint m_time = 0;
    KivEngine::ClusterID m_id;
};
