/*
 * Maps quoted message ids to the rows that quote them and passes two engine signals on to the
 * matching rows. The map holds plain pointers, so a row has to call forget() with the id it gave
 * to watch() before it is deleted.
 */
#include "QuoteWatcher.h"

#include "messagelist/ChatMessageItem.h"

#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QPointer>

using namespace KivEngine;

QuoteWatcher::QuoteWatcher()
    : QObject(QCoreApplication::instance())
{
    connect(ChatEngine::instance(), &ChatEngine::undoChatMsg, this, &QuoteWatcher::onUndone);
    connect(ChatEngine::instance(), &ChatEngine::shieldingChatMsg, this, &QuoteWatcher::onShielded);
}

QuoteWatcher *QuoteWatcher::instance(bool make)
{
    // Kept by the application: gone with it, and rows deleted after it forget nothing.
    static QPointer<QuoteWatcher> watcher;
    // Only watch() asks for creation. Without an application object none is made, and watch() then
    // does nothing.
    if (!watcher && make && QCoreApplication::instance())
        watcher = new QuoteWatcher;
    return watcher;
}

void QuoteWatcher::watch(ChatMessageItem *row, quint64 quotedID)
{
    if (QuoteWatcher *watcher = instance(true))
        watcher->m_rows.insert(quotedID, row);
}

void QuoteWatcher::forget(ChatMessageItem *row, quint64 quotedID)
{
    // Removes this row under this id only; other rows quoting the same message stay registered.
    if (QuoteWatcher *watcher = instance(false))
        watcher->m_rows.remove(quotedID, row);
}

void QuoteWatcher::onUndone(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    // A copy: a row may go while the others are told.
    const QList<ChatMessageItem *> rows = m_rows.values(msg->msgID());
    for (ChatMessageItem *row : rows)
        row->onQuoteUndone(msg);
}

void QuoteWatcher::onShielded(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    const QList<ChatMessageItem *> rows = m_rows.values(msg->msgID());
    for (ChatMessageItem *row : rows)
        row->onQuoteShielded(msg);
}
