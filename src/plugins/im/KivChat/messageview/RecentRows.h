#pragma once

#include <QPointer>

#include <deque>

class ChatMessageItem;

// The rows the message view showed last, the most recent last. Rows that fall out of the bound
// let their heavy part go (ChatMessageItem::unloadHeavyPart): a long conversation scrolled
// through keeps the documents of the rows near the screen only, and a row makes its own again
// when it comes back. GUI thread only.
class RecentRows
{
public:
    explicit RecentRows(int bound)
        : m_bound(bound)
    {
    }

    // The row is on screen now: it becomes the most recent.
    void touch(ChatMessageItem *item);
    // After a pass that touched the onScreen rows on screen: the rows beyond the bound (never
    // one of those) let their heavy part go.
    void settle(int onScreen);
    void clear() { m_rows.clear(); }
    int count() const { return int(m_rows.size()); }

private:
    int m_bound;
    std::deque<QPointer<ChatMessageItem>> m_rows;
};
