/*
 * Keeps rows in order of last use, newest at the back, and unloads heavy parts from the front once
 * the limit is passed.
 */
#include "RecentRows.h"

#include "messagelist/ChatMessageItem.h"

#include <algorithm>

void RecentRows::touch(ChatMessageItem *item)
{
    if (!item)
        return;
    const auto found = std::find(m_rows.begin(), m_rows.end(), item);
    if (found != m_rows.end())
        m_rows.erase(found);
    m_rows.emplace_back(item);
}

void RecentRows::settle(int onScreen)
{
    // A screen showing more than m_bound rows raises the limit.
    const size_t kept = size_t(std::max(m_bound, onScreen));
    while (m_rows.size() > kept) {
        const QPointer<ChatMessageItem> row = m_rows.front();
        m_rows.pop_front();
        if (row && row->hasHeavyPart())
            row->unloadHeavyPart();
    }
}
