#pragma once

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ChatMsgViewModel;

// The message model's pages: older pages read from the store by a thread of their own (which
// may outlive the model: it then hands nothing back), newer pages below the rows, the window
// around a located message, and the server's answers to what they asked. Owned by its model,
// GUI thread unless a member says otherwise. The pager keeps the paging state of the list
// shown (its generation, the request keys, the marks of the older and newer page and of a
// locate); the rows stay the model's, and every page goes into them through the model's one
// merge by id.
class ChatMsgPager
{
public:
    using ChatMsgs = std::vector<KivEngine::ChatMsgPtr>;

    explicit ChatMsgPager(ChatMsgViewModel &model);
    ~ChatMsgPager();
    ChatMsgPager(const ChatMsgPager &) = delete;
    ChatMsgPager &operator=(const ChatMsgPager &) = delete;

    // The model is going: a loading thread that has not handed its page back finds it gone.
    void detach();

    // ---- The list's generation ----
    // A conversation is opened: every mark is cleared, and nothing asked for before reaches it.
    void openList();
    // The rows are rebuilt or emptied: pages and answers on their way are dropped.
    void restartPaging();
    // The connection dropped: no answer of before is waited for (the More row can be clicked
    // again, a locate is given up, the rows stay).
    void connectionLost();
    quint64 pagingGeneration() const;

    // ---- Server requests and answers ----
    // Asks the server for count ids ending at anchor, in pieces of at most 255; the keys are
    // recorded for the list shown now.
    std::vector<uint> requestRange(quint64 anchor, int count, bool isIncludeTarget);
    // The newest page of an opening is asked for: its answer is made up to a whole page.
    void requestNewestPage(quint64 anchor, int count);
    bool newestPagePending() const { return m_newestAnchorID != 0; }
    void onResponse(const KivEngine::ClusterID &id, quint64 localMsgID, int num, bool isForward,
                    bool isIncludeTarget, uint key);

    // ---- Older pages ----
    // The next older page (the More row's click, the view's top); one load at a time.
    void showMore(bool isScroll);
    void scroll(int count, bool isInsertSeparator);
    // An older page from the loading thread: merged unless the list has moved on since.
    void olderPageLoaded(const ChatMsgs &msgs, bool isInsertSeparator);
    // How long an older page that waits for the server's answer keeps the More row loading;
    // after it the row offers the page again (a late answer is still merged).
    void setOlderAnswerWait(int msecs) { m_olderAnswerWait.setInterval(msecs); }
    quint64 olderFromID() const { return m_olderFromID; }
    // Once: the merge that follows a click keeps the former top row where the user saw it.
    bool takeRestoreTopRow();
    void keepViewWhereItIs() { m_restoreTopRow = false; }
    // A page that reached the top of the list was merged: with nothing of it shown, the next
    // older page follows at once.
    void topPageMerged(bool nothingShown);

    // ---- Locating and newer pages ----
    void locate(quint64 msgID, bool highlight);
    void scrollToMsg(quint64 msgID);
    // After a merge: a located message that has arrived is scrolled to.
    void scrollToPendingLocate();
    // The rows become the window around msgID; the scroll to it follows on the next turn.
    void showLocatedWindow(const ChatMsgs &page, quint64 msgID, bool highlight);
    // A locate that waits for the server's answer is given up; the rows stay as they are.
    void dropPendingLocate();
    // The next newer page below the last row, once the list shows an older stretch.
    void loadNewerPage();
    // The last row is the newest message of the conversation.
    bool atNewest() const { return m_atNewest; }
    // An older stretch is shown again: a row that passed for the newest went.
    void leaveNewest() { m_atNewest = false; }

private:
    struct Guard;
    struct OlderPageLoad;

    // The id the next older page ends below; false when none is known.
    bool firstLoadedMsgID(quint64 &out);
    // Runs on the loading thread: reads the page, asks the server for what is missing and hands
    // the page to the model, unless the model is gone or its list has moved on.
    static void loadOlderPage(const std::shared_ptr<Guard> &guard, const OlderPageLoad &load);
    // Rows at the end for the messages of a page that are shown; false when none is. Callers wrap
    // it in a model reset.
    bool appendMsgs(const ChatMsgs &page);
    bool lastLoadedMsgID(quint64 &out);
    // The key was made for the list shown now.
    bool isCurrentKey(uint key) const;
    void forgetKeys();

    ChatMsgViewModel &m_model;
    QTimer m_olderAnswerWait;
    // Shared with the loading threads, which may outlive the model.
    std::shared_ptr<Guard> m_guard;

    quint64 m_newestAnchorID = 0; // anchor of the opening's newest-page request, 0 when answered
    quint64 m_olderFromID = 0;    // lowest id of the older page being loaded
    bool m_restoreTopRow = false;
    bool m_lastOlderPageEmpty = false;
    bool m_atNewest = false;
    bool m_newerRequestPending = false;
    bool m_scrollDownNotify = false;
    bool m_newerPageEmpty = false;
    quint64 m_newerPageEndID = 0;
    // A locate waiting for the server: the message, its window and the keys of its request.
    quint64 m_pendingLocateID = 0;
    bool m_highlightOnLocate = true;
    quint64 m_locateFromID = 0;
    quint64 m_locateToID = 0;
    std::vector<uint> m_locateKeys;
};
