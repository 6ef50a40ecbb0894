/*
 * Keeps the ordered row list in step with three hashes: item to slot, message id to items and
 * local id to items. Changes to the list go through add and forget, which file and unfile an item
 * under the ids recorded in its entry. A row number is its slot minus m_firstSlot, so a change at
 * the top moves only m_firstSlot, while one in the middle renumbers the rows below it.
 */
#include "ChatRows.h"

#include "messagelist/ChatMessageItem.h"

int ChatRows::indexOf(const ChatMessageItem *item) const
{
    const auto it = m_entries.constFind(item);
    return it == m_entries.cend() ? -1 : int(it->slot - m_firstSlot);
}

ChatRows::Candidates ChatRows::withMsgID(quint64 msgID) const
{
    Candidates found;
    for (auto it = m_byMsgID.constFind(msgID); it != m_byMsgID.cend() && it.key() == msgID; ++it)
        found.append(it.value());
    return found;
}

ChatRows::Candidates ChatRows::withLocalID(quint64 localID) const
{
    Candidates found;
    for (auto it = m_byLocalID.constFind(localID); it != m_byLocalID.cend() && it.key() == localID; ++it)
        found.append(it.value());
    return found;
}

void ChatRows::insert(int row, const Items &items)
{
    if (items.isEmpty())
        return;
    const int count = items.size();
    qint64 slot = m_firstSlot + row;
    if (row == 0 && !m_items.isEmpty()) {
        // On top: the rows below keep their slots.
        m_firstSlot -= count;
        // With three rows from slot 0, two more on top get slots -2 and -1; the former first row
        // keeps slot 0 and is now row 2.
        slot = m_firstSlot;
    } else if (row < m_items.size()) {
        // Must run before the new items enter m_items, so that only the displaced rows move.
        shiftSlots(row, count);
    }
    for (int i = 0; i < count; ++i) {
        m_items.insert(row + i, items[i]);
        add(items[i], slot + i);
    }
}

ChatRows::Items ChatRows::take(int first, int last)
{
    Items taken;
    if (first < 0 || last < first || last >= m_items.size())
        return taken;
    const int count = last - first + 1;
    taken.reserve(count);
    for (int row = first; row <= last; ++row) {
        taken.append(m_items[row]);
        forget(m_items[row]);
    }
    const bool atEnd = last == m_items.size() - 1;
    m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
    // Taking the first two of five rows moves m_firstSlot from 0 to 2, so slot 2 reads as row 0.
    if (first == 0)
        m_firstSlot += count;
    else if (!atEnd)
        shiftSlots(first, -count);
    return taken;
}

ChatMessageItem *ChatRows::replace(int row, ChatMessageItem *item)
{
    ChatMessageItem *former = m_items[row];
    const qint64 slot = m_entries.value(former).slot;
    forget(former);
    m_items[row] = item;
    add(item, slot);
    return former;
}

void ChatRows::assign(const Items &items)
{
    clear();
    insert(0, items);
}

void ChatRows::clear()
{
    m_items.clear();
    m_entries.clear();
    m_byMsgID.clear();
    m_byLocalID.clear();
    m_firstSlot = 0;
}

void ChatRows::refresh(ChatMessageItem *item)
{
    const auto it = m_entries.constFind(item);
    if (it == m_entries.cend())
        return;
    // Copied first, because forget erases the entry the iterator points to.
    const qint64 slot = it->slot;
    forget(item);
    add(item, slot);
}

void ChatRows::add(ChatMessageItem *item, qint64 slot)
{
    Entry entry;
    entry.slot = slot;
    // An item without a message gets a slot only, so indexOf finds it but no id lookup does.
    if (const KivEngine::ChatMsgPtr &msg = item->constChatMessage()) {
        entry.indexed = true;
        entry.msgID = msg->msgID();
        entry.localID = msg->localID();
        m_byMsgID.insert(entry.msgID, item);
        m_byLocalID.insert(entry.localID, item);
    }
    m_entries.insert(item, entry);
}

void ChatRows::forget(ChatMessageItem *item)
{
    const auto it = m_entries.find(item);
    if (it == m_entries.end())
        return;
    if (it->indexed) {
        // The recorded ids are used because the message may carry others by now; other items under
        // the same id stay.
        m_byMsgID.remove(it->msgID, item);
        m_byLocalID.remove(it->localID, item);
    }
    m_entries.erase(it);
}

void ChatRows::shiftSlots(int fromRow, qint64 by)
{
    for (int row = fromRow; row < m_items.size(); ++row)
        m_entries[m_items[row]].slot += by;
}
