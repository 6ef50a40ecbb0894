#pragma once

#include "kivchat_export.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>
#include <QtGlobal>

class ChatMessageItem;

// The message model's rows in order, with an index from item to row and from message id and
// local id to the rows holding them, kept by every insert and removal: finding a message's row
// costs the same in a list of 30 rows as in one of 200,000. Lookups check the rows' messages as
// they are now; a caller that changes a row's ids in place tells the index (refresh). The rows
// are not owned.
class KIVCHAT_EXPORT ChatRows
{
public:
    using Items = QList<ChatMessageItem *>;
    // Rows that may hold an id; the caller checks each one's message.
    using Candidates = QVarLengthArray<ChatMessageItem *, 4>;

    int size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    ChatMessageItem *operator[](int row) const { return m_items[row]; }
    ChatMessageItem *first() const { return m_items.first(); }
    ChatMessageItem *last() const { return m_items.last(); }
    Items::const_iterator begin() const { return m_items.cbegin(); }
    Items::const_iterator end() const { return m_items.cend(); }
    const Items &items() const { return m_items; }

    // The row of an item, or -1.
    int indexOf(const ChatMessageItem *item) const;
    // The rows whose message had that id or local id when it was indexed.
    Candidates withMsgID(quint64 msgID) const;
    Candidates withLocalID(quint64 localID) const;
    // The first row whose item passes, looked for among the candidates only. Debug builds walk
    // every row as well and stop at a difference: the index then missed a change of ids.
    template <class Pass>
    int firstOf(const Candidates &candidates, Pass pass) const;

    void insert(int row, const Items &items);
    void append(const Items &items) { insert(size(), items); }
    // Takes rows first to last out; the items are handed back.
    Items take(int first, int last);
    // The row holds another item; the former one is handed back.
    ChatMessageItem *replace(int row, ChatMessageItem *item);
    void assign(const Items &items);
    void clear();
    // The item's message changed its ids in place.
    void refresh(ChatMessageItem *item);

private:
    struct Entry
    {
        qint64 slot = 0; // the row is slot - m_firstSlot
        bool indexed = false;
        quint64 msgID = 0;
        quint64 localID = 0;
    };
    void add(ChatMessageItem *item, qint64 slot);
    void forget(ChatMessageItem *item);
    void shiftSlots(int fromRow, qint64 by);

    Items m_items;
    // Rows are numbered by slots that stay valid when rows come or go at either end.
    qint64 m_firstSlot = 0;
    QHash<const ChatMessageItem *, Entry> m_entries;
    QMultiHash<quint64, ChatMessageItem *> m_byMsgID;
    QMultiHash<quint64, ChatMessageItem *> m_byLocalID;
};

template <class Pass>
int ChatRows::firstOf(const Candidates &candidates, Pass pass) const
{
    int found = -1;
    for (ChatMessageItem *item : candidates) {
        const int row = indexOf(item);
        if (row >= 0 && (found < 0 || row < found) && pass(item))
            found = row;
    }
#ifndef NDEBUG
    int walked = -1;
    for (int row = 0; row < m_items.size() && walked < 0; ++row) {
        if (pass(m_items[row]))
            walked = row;
    }
    if (walked != found)
        qFatal("message row index out of step: row %d found, %d walked", found, walked);
#endif
    return found;
}
