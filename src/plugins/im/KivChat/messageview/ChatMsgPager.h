#pragma once

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ChatMsgViewModel;

// The message model's pages: older pages read from the store by a thread of their own (which
// may outlive the model: it then hands nothing back), newer pages below the rows, and the
// window around a located message. Owned by its model, GUI thread unless a member says
// otherwise; the rows and the request keys stay the model's.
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
    // Guards what the loading threads share with the model (its request keys, the hole start).
    std::mutex &mutex();

    // ---- Older pages ----
    // The next older page (the More row's click, the view's top); one load at a time.
    void showMore(bool isScroll);
    void scroll(int count, bool isInsertSeparator);
    // An older page from the loading thread: merged unless the list has moved on since.
    void olderPageLoaded(const ChatMsgs &msgs, bool isInsertSeparator);
    // The rows are rebuilt or belong to another conversation now: pages on their way are dropped.
    void restartPaging();
    quint64 pagingGeneration() const;

    // ---- Locating and newer pages ----
    void locate(quint64 msgID, bool highlight);
    void scrollToMsg(quint64 msgID);
    // The rows become the window around msgID; the scroll to it follows on the next turn.
    void showLocatedWindow(const ChatMsgs &page, quint64 msgID, bool highlight);
    // A locate that waits for the server's answer is given up; the rows stay as they are.
    void dropPendingLocate();
    // The next newer page below the last row, once the list shows an older stretch.
    void loadNewerPage();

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

    ChatMsgViewModel &m_model;
    // Shared with the loading threads, which may outlive the model.
    std::shared_ptr<Guard> m_guard;
};
