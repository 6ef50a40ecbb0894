#pragma once

#include <KivCommonEngine/ChatMsg.h>

#include <QMultiHash>
#include <QObject>

class ChatMessageItem;

// Tells the rows that quote a message when the engine recalls or blocks it: one pair of
// connections to the engine for all rows, instead of a pair per row. GUI thread only.
class QuoteWatcher : public QObject
{
    Q_OBJECT
public:
    // The row follows the message it quotes (by id; the row checks the conversation).
    static void watch(ChatMessageItem *row, quint64 quotedID);
    static void forget(ChatMessageItem *row, quint64 quotedID);

private:
    QuoteWatcher();
    static QuoteWatcher *instance(bool make);
    void onUndone(const KivEngine::ChatMsgPtr &msg);
    void onShielded(const KivEngine::ChatMsgPtr &msg);

    QMultiHash<quint64, ChatMessageItem *> m_rows;
};
