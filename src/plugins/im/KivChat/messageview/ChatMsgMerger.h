#pragma once

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/Session.h>

#include <QList>
#include <QString>

#include <vector>

class ChatMessageItem;
class ChatMsgViewModel;

// How the message model's rows take what arrives: pages of the open conversation, merged by
// message id, and the changes the chat engine reports (new, changed, deleted, recalled, blocked
// and restored messages, send results, translations, transfers). Owned by its model, GUI thread.
//
// After every operation the rows keep their rule: every shown message between the first and the
// last message row has its row once, in id order; a More row only on top and only while older
// messages exist; a Time row only directly above a message it dates, and one between two message
// rows more than 120 s apart; a Block row only right after its failed message.
class ChatMsgMerger
{
public:
    using ChatMsgs = std::vector<KivEngine::ChatMsgPtr>;

    explicit ChatMsgMerger(ChatMsgViewModel &model);
    ChatMsgMerger(const ChatMsgMerger &) = delete;
    ChatMsgMerger &operator=(const ChatMsgMerger &) = delete;

    // ---- Merging a page ----
    // A page of the open conversation, in any order: what is missing is inserted at its place,
    // what is there stays (made again when it shows as another kind now); no row is cut. A page
    // that reaches the top of the list sets its lowest id and its More row.
    void mergePage(const ChatMsgs &listMsg);

    // ---- Merging engine changes ----
    void receive(const KivEngine::ChatMsgPtr &msg, bool isNeedToBottom);
    void updateMessages(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    void deleteMessage(const KivEngine::ChatMsgPtr &msg);
    void clearPlayedStatus(const KivEngine::ChatMsgPtr &msg);
    // A recalled, blocked or restored message gets a new row item of its kind.
    void remakeRow(const KivEngine::ChatMsgPtr &msg, bool recall, const char *slotName);
    void markSendFailed(const KivEngine::ChatMsgPtr &msg, quint64 bizLocalID, bool blockRow);
    void sendSucceeded(const KivEngine::ChatMsgPtr &msg, quint64 bizLocalID, bool replaceMsg);
    void updateTranslate(const KivEngine::ChatMsgPtr &msg, KivEngine::TranslateState state);
    void updateTranslateDisplayStatus(const KivEngine::ChatMsgPtr &msg);
    void updateFraudComplaintsTip(const KivEngine::ChatMsgPtr &msg);
    void updateMessageToTopAck(const KivEngine::ChatMsgPtr &msg, const KivEngine::ChatMsgPtr &destMsg);
    void updateFileTransfer(const KivEngine::ChatMsgPtr &msg, const QString &speed, const QString &remainingTime,
                            qlonglong transferSize, qlonglong totalSize);
    void finishFileTransfer(const KivEngine::ChatMsgPtr &msg, int errorNo);
    // Whether finishFileTransfer tells the user of that end (a prompt, a box or the saved tip).
    bool tellsTransferEnd(const KivEngine::ChatMsgPtr &msg, int errorNo) const;
    // A transfer that was running when the program ended shows as failed; the store keeps its state.
    static void resetStaleTransferState(const KivEngine::ChatMsgPtr &msg);

private:
    // ---- Rows by id ----
    // The More row and the lowest id for a page reaching the top of the list.
    void mergeTop(const ChatMsgs &page, bool valid);
    // The row a missing message goes in at, with the message row above it (-1: none).
    int placeOf(const KivEngine::ChatMsgPtr &msg, int &above) const;
    // A message's rows: its Time row when it is the page's first or far from the one before it,
    // its row, and in a one-to-one conversation the Block row of a send error.
    QList<ChatMessageItem *> rowsOf(const KivEngine::ChatMsgPtr &msg, const KivEngine::ChatMsgPtr &previous,
                                    bool firstOfPage);
    // The message row at row gets a Time row when it is more than 120 s after the message row
    // above it and has none.
    void dateRow(int row);
    // The first message row at or below row, or -1.
    int messageRowFrom(int row) const;

    bool updateNewMessageState(const KivEngine::SessionPtr &record, const KivEngine::ChatMsgPtr &msg, bool toBottom);
    // The sent message the list should show right above msg is not there.
    bool precedingMsgMissing(const KivEngine::ChatMsgPtr &msg) const;
    bool shouldReportReadPosition(const KivEngine::SessionPtr &record);
    bool newToolShown() const;
    // Re-reads a row's message (same local id) for the first row of the kinds asked.
    void reloadRow(const KivEngine::ChatMsgPtr &msg, int kind, int role);
    void addRecentOpen(quint64 userFileId);

    ChatMsgViewModel &m_model;
};
