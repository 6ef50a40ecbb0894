#include "ChatMsgPager.h"

#include "messageview/ChatMsgViewModel.h"
#include "messageview/PageRules.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QAbstractItemView>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>

using namespace KivEngine;
using namespace PageRules;
using ChatMsgs = ChatMsgViewModel::ChatMsgs;
using IdRanges = ChatMsgViewModel::IdRanges;

namespace {

// Every id of from .. to has its message in the page. Only sent messages count: the user's
// unsent ones share the id of the message they were written after.
bool coversAll(const ChatMsgs &page, quint64 from, quint64 to)
{
    const auto sent = std::count_if(page.begin(), page.end(), [from, to](const ChatMsgPtr &msg) {
        return msg->sentStatus() == ChatMsg::Sent && msg->msgID() >= from && msg->msgID() <= to;
    });
    return quint64(sent) >= to - from + 1;
}

} // namespace

// What the model shares with its loading threads. A thread reaches the model only through this,
// under the mutex, and only while the model lives and its list is the one the load started from.
struct ChatMsgPager::Guard
{
    std::mutex mutex;
    ChatMsgViewModel *model = nullptr; // null once the model is gone
    quint64 generation = 0;            // moves on whenever the list is rebuilt
    // Conversation and generation of each page handed back and not merged yet, oldest first.
    std::deque<std::pair<ClusterID, quint64>> handedBack;
    // Every server request of the model, with the generation of the list that asked: an answer
    // is merged only into that list.
    std::map<uint, quint64> keys;
    quint64 olderHoleStartID = 0; // lowest missing id fetched for the older page
};

// One older page to read, as it stood when asked for.
struct ChatMsgPager::OlderPageLoad
{
    ClusterID id;
    quint64 from = 0;
    quint64 to = 0;
    int count = 0;
    quint64 first = 0;
    bool isInsertSeparator = false;
    quint64 generation = 0;
};

ChatMsgPager::ChatMsgPager(ChatMsgViewModel &model)
    : m_model(model)
    , m_guard(std::make_shared<Guard>())
{
    m_guard->model = &model;
    m_olderAnswerWait.setSingleShot(true);
    m_olderAnswerWait.setInterval(OlderAnswerWaitMs);
    QObject::connect(&m_olderAnswerWait, &QTimer::timeout, &model, [this]() {
        ChatMessageItem *more = m_model.moreRow();
        if (!more || !more->isLoading())
            return;
        qInfo() << "no answer for the older page, offered again:" << m_model.m_clusterID.toString() << m_olderFromID;
        more->stopLoading();
    });
}

ChatMsgPager::~ChatMsgPager()
{
    detach();
}

void ChatMsgPager::detach()
{
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    m_guard->model = nullptr;
}

// ---- The list's generation ----

void ChatMsgPager::openList()
{
    forgetKeys();
    restartPaging();
    dropPendingLocate();
    m_newestAnchorID = 0;
    m_atNewest = true;
    m_scrollDownNotify = false;
    m_newerPageEmpty = false;
    m_newerPageEndID = 0;
}

void ChatMsgPager::restartPaging()
{
    {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        ++m_guard->generation;
        m_guard->olderHoleStartID = 0;
    }
    // What was asked for the rows before answers nothing now.
    m_olderAnswerWait.stop();
    m_newestAnchorID = 0;
    m_olderFromID = 0;
    m_restoreTopRow = false;
    m_lastOlderPageEmpty = false;
}

void ChatMsgPager::connectionLost()
{
    m_newerRequestPending = false;
    // Answers to what was asked before the connection dropped are not waited for, nor is anything
    // still waiting for them: an older page on its way, the More row's loading (the user may ask
    // again) and a locate, whose rows were never taken away.
    forgetKeys();
    restartPaging();
    if (ChatMessageItem *more = m_model.moreRow())
        more->stopLoading();
    dropPendingLocate();
}

quint64 ChatMsgPager::pagingGeneration() const
{
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    return m_guard->generation;
}

void ChatMsgPager::forgetKeys()
{
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    m_guard->keys.clear();
}

bool ChatMsgPager::isCurrentKey(uint key) const
{
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    const auto it = m_guard->keys.find(key);
    return it != m_guard->keys.end() && it->second == m_guard->generation;
}

// ---- Server requests and answers ----

std::vector<uint> ChatMsgPager::requestRange(quint64 anchor, int count, bool isIncludeTarget)
{
    const std::vector<uint> keys = requestPieces(m_model.m_clusterID, anchor, count, isIncludeTarget);
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    for (uint key : keys)
        m_guard->keys[key] = m_guard->generation;
    return keys;
}

void ChatMsgPager::requestNewestPage(quint64 anchor, int count)
{
    m_newestAnchorID = anchor;
    const uint key = ChatEngine::instance()->requestChatMsgs(m_model.m_clusterID, anchor,
                                                             quint8(std::min(count, MaxRequestCount)), true, true);
    std::lock_guard<std::mutex> lock(m_guard->mutex);
    m_guard->keys[key] = m_guard->generation;
}

void ChatMsgPager::onResponse(const ClusterID &id, quint64 localMsgID, int num, bool isForward, bool isIncludeTarget,
                              uint key)
{
    m_newerRequestPending = false;
    if (id != m_model.m_clusterID || num <= 0 || !isCurrentKey(key))
        return;

    const quint64 count = quint64(num);
    quint64 from = 0;
    quint64 to = 0;
    if (isForward) {
        to = isIncludeTarget ? localMsgID : localMsgID - 1;
        from = to + 1 >= count ? to + 1 - count : 0;
    } else {
        from = isIncludeTarget ? localMsgID : localMsgID + 1;
        to = from + count - 1;
    }
    auto *chat = ChatEngine::instance();
    const bool newest = m_newestAnchorID != 0 && m_newestAnchorID == localMsgID;
    if (std::find(m_locateKeys.begin(), m_locateKeys.end(), key) != m_locateKeys.end()) {
        // The window around a located message is stored now: it replaces the rows.
        const quint64 msgID = m_pendingLocateID;
        const bool highlight = m_highlightOnLocate;
        ChatMsgs window;
        chat->queryChatMsgs(id, window, m_locateFromID, m_locateToID);
        dropPendingLocate();
        if (msgID != 0 && !window.empty())
            showLocatedWindow(window, msgID, highlight);
        else if (msgID != 0)
            qWarning() << "located message not stored:" << id.toString() << msgID;
    } else {
        ChatMsgs page;
        chat->queryChatMsgs(id, page, from, to);
        if (page.empty()) {
            qWarning() << "query empty:" << id.toString() << localMsgID << num << isForward << isIncludeTarget << key;
            return;
        }
        const quint64 holeStart = [this]() {
            std::lock_guard<std::mutex> lock(m_guard->mutex);
            return m_guard->olderHoleStartID;
        }();
        const auto hasID = [&page](quint64 msgID) {
            return std::any_of(page.begin(), page.end(),
                               [msgID](const ChatMsgPtr &msg) { return msg->msgID() == msgID; });
        };
        if (newest && page.front()->msgID() > FirstMsgID && page.size() < size_t(PageSize)) {
            // The newest page came back short: made up to a whole page from below, and never
            // less than what was answered.
            const quint64 last = page.back()->msgID();
            const quint64 wanted = quint64(std::max(0, PageSize - m_model.messageRowCount()));
            const quint64 fill = last >= FirstMsgID + wanted ? last - wanted + 1 : FirstMsgID;
            const quint64 answered = page.front()->msgID();
            ChatMsgs whole;
            chat->queryChatMsgs(id, whole, std::min(fill, answered), last);
            // Only what the store holds whole right below the answer: what lies under a hole
            // there waits for the older pages, which fetch the hole first.
            quint64 start = 0;
            for (const auto &hole : ChatMsgViewModel::findHoles(whole, std::min(fill, answered), answered)) {
                if (hole.second < answered)
                    start = std::max(start, hole.second + 1);
            }
            whole.erase(std::remove_if(whole.begin(), whole.end(),
                                       [start](const ChatMsgPtr &msg) { return msg->msgID() < start; }),
                        whole.end());
            m_model.mergePage(whole);
        } else if (!hasID(holeStart) || holeStart == m_olderFromID) {
            m_model.mergePage(page);
        } else {
            // The older page is complete from its lowest id now.
            ChatMsgs whole;
            chat->queryChatMsgs(id, whole, m_olderFromID, page.back()->msgID());
            m_model.mergePage(whole);
        }
    }

    if (newest) {
        m_newestAnchorID = 0;
        m_model.scrollViewToBottom();
    }
    if (m_scrollDownNotify) {
        m_scrollDownNotify = false;
        emit m_model.scrollDownProcessOver();
    }
}

// ---- Older pages ----

void ChatMsgPager::showMore(bool isScroll)
{
    // One load at a time: clicks and scrolls while the More row loads are not asked again.
    const ChatMessageItem *more = m_model.moreRow();
    if (!more || more->isLoading())
        return;
    m_restoreTopRow = !isScroll;
    scroll(PageSize, false);
}

void ChatMsgPager::scroll(int count, bool isInsertSeparator)
{
    if (m_model.m_items.isEmpty())
        return;
    m_olderAnswerWait.stop();
    ChatMessageItem *more = m_model.moreRow();
    if (more) {
        if (m_model.m_view)
            m_model.m_view->scrollToTop();
        more->startLoading();
    }
    quint64 first = 0;
    firstLoadedMsgID(first);
    OlderPageLoad load;
    load.id = m_model.m_clusterID;
    load.from = std::max(first > quint64(count) ? first - quint64(count) : 0, FirstMsgID);
    load.to = std::max(first > 0 ? first - 1 : 0, FirstMsgID);
    load.count = count;
    load.first = first;
    load.isInsertSeparator = isInsertSeparator;
    load.generation = pagingGeneration();
    m_olderFromID = load.from;
    try {
        std::thread(&ChatMsgPager::loadOlderPage, m_guard, load).detach();
    } catch (const std::system_error &error) {
        qWarning() << "older page not loaded, no thread:" << error.what();
        if (more)
            more->stopLoading();
    }
}

bool ChatMsgPager::firstLoadedMsgID(quint64 &out)
{
    if (m_lastOlderPageEmpty) {
        // The page before had nothing to show: the next one ends below what it read.
        m_lastOlderPageEmpty = false;
        out = m_model.m_lowestMsgID;
        return out != 0;
    }
    for (const ChatMessageItem *item : qAsConst(m_model.m_items)) {
        if (m_model.holdsMessage(item)) {
            out = item->constChatMessage()->msgID();
            return true;
        }
    }
    out = m_model.m_lowestMsgID;
    return out != 0;
}

void ChatMsgPager::loadOlderPage(const std::shared_ptr<Guard> &guard, const OlderPageLoad &load)
{
    auto *chat = ChatEngine::instance();
    const bool valid = ChatMsgViewModel::isValidMember(load.id);
    ChatMsgs page;
    // A former member reads what the store holds and asks the server for nothing.
    if (valid)
        chat->queryChatMsgs(load.id, page, load.from, load.to);
    else
        chat->queryChatMsgsBefore(load.id, page, load.count, load.first);

    // Held while asking and handing back: the model neither goes nor reads its keys in between,
    // so an answer is never looked at before its key is recorded.
    std::lock_guard<std::mutex> lock(guard->mutex);
    ChatMsgViewModel *model = guard->model;
    if (!model || guard->generation != load.generation) {
        qInfo() << "older page not handed back, the list has moved on:" << load.id.toString() << load.from << load.to;
        return;
    }
    const auto record = [&guard, &load](const std::vector<uint> &keys) {
        for (uint key : keys)
            guard->keys[key] = load.generation;
    };
    if (valid && page.empty()) {
        guard->olderHoleStartID = load.from;
        record(requestPieces(load.id, load.to, load.count, true));
    } else if (valid) {
        const IdRanges holes = ChatMsgViewModel::findHoles(page, load.from, load.to);
        if (!holes.empty()) {
            qWarning() << "space:" << rangesText(holes);
            const quint64 lastEnd = holes.back().second;
            guard->olderHoleStartID = holes.front().first;
            record(requestPieces(load.id, lastEnd, int(lastEnd - holes.front().first + 1), true));
            // Until the answer only what follows the last hole is shown.
            page.erase(std::remove_if(page.begin(), page.end(),
                                      [lastEnd](const ChatMsgPtr &msg) { return msg->msgID() < lastEnd; }),
                       page.end());
        }
    }
    qInfo() << "older page read:" << load.id.toString() << load.from << load.to << "shown" << page.size();
    guard->handedBack.emplace_back(load.id, load.generation);
    emit model->appendTop(page, load.isInsertSeparator);
}

void ChatMsgPager::olderPageLoaded(const std::vector<ChatMsgPtr> &msgs, bool isInsertSeparator)
{
    bool current = true;
    {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        // Pages come back in the order they were handed back; each carries its conversation.
        if (!m_guard->handedBack.empty()) {
            const auto handed = m_guard->handedBack.front();
            m_guard->handedBack.pop_front();
            current = handed.first == m_model.m_clusterID && handed.second == m_guard->generation;
        }
    }
    if (!current) {
        qInfo() << "older page of an earlier list dropped, open:" << m_model.m_clusterID.toString() << "messages"
                << msgs.size();
        return;
    }
    Q_UNUSED(isInsertSeparator)
    m_model.mergePage(msgs);
    // What is missing was asked of the server: its answer is waited for, not for ever.
    if (const ChatMessageItem *more = m_model.moreRow(); more && more->isLoading())
        m_olderAnswerWait.start();
}

bool ChatMsgPager::takeRestoreTopRow()
{
    const bool restore = m_restoreTopRow;
    m_restoreTopRow = false;
    return restore;
}

void ChatMsgPager::topPageMerged(bool nothingShown)
{
    m_lastOlderPageEmpty = nothingShown;
    if (nothingShown)
        showMore(true);
}

// ---- Locating and newer pages ----

void ChatMsgPager::locate(quint64 msgID, bool highlight)
{
    // Below the first id there is no message to go to (a first-unread mark that was cleared).
    if (msgID < FirstMsgID)
        return;
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->session(m_model.m_clusterID);
    if (!record || !ContactsEngine::instance()->clusterInfo(m_model.m_clusterID, false))
        return;
    const quint64 top = newestOf(record);
    const quint64 from = msgID > FirstMsgID + LocateReach ? msgID - LocateReach : FirstMsgID;
    const quint64 to = std::min(std::max(msgID + LocateReach, FirstMsgID), top);

    bool allShown = true;
    for (quint64 id = from; id <= to && allShown; ++id)
        allShown = m_model.indexOfMsgID(id) >= 0;
    if (allShown) {
        m_highlightOnLocate = highlight;
        scrollToMsg(msgID);
        m_highlightOnLocate = true;
        return;
    }

    ChatMsgs page;
    chat->queryChatMsgs(m_model.m_clusterID, page, from, to);
    dropPendingLocate();
    if (!coversAll(page, from, to)) {
        // The rows stay until the window is stored; the answer then replaces them.
        m_pendingLocateID = msgID;
        m_highlightOnLocate = highlight;
        m_locateFromID = from;
        m_locateToID = to;
        m_locateKeys = requestRange(to, int(to - from + 1), true);
        return;
    }
    showLocatedWindow(page, msgID, highlight);
}

void ChatMsgPager::showLocatedWindow(const ChatMsgs &page, quint64 msgID, bool highlight)
{
    restartPaging();
    m_model.beginResetModel();
    m_model.clearItems();
    m_atNewest = false;
    // The next older page ends below the window.
    if (!page.empty())
        m_model.m_lowestMsgID = page.front()->msgID();
    if (!page.empty() && page.front()->msgID() > FirstMsgID)
        m_model.m_items.append({m_model.createMoreItem()});
    appendMsgs(page);
    m_model.endResetModel();
    // The view lays the new rows out before the scroll, on the next turn; the rows are not
    // changed under this call meanwhile. A list rebuilt again by then is left alone.
    const quint64 generation = pagingGeneration();
    QTimer::singleShot(0, &m_model, [this, msgID, highlight, generation]() {
        if (generation != pagingGeneration())
            return;
        m_highlightOnLocate = highlight;
        scrollToMsg(msgID);
        m_highlightOnLocate = true;
    });
}

void ChatMsgPager::dropPendingLocate()
{
    if (!m_locateKeys.empty()) {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        for (uint key : m_locateKeys)
            m_guard->keys.erase(key);
    }
    m_locateKeys.clear();
    m_locateFromID = 0;
    m_locateToID = 0;
    m_pendingLocateID = 0;
    m_highlightOnLocate = true;
}

void ChatMsgPager::scrollToPendingLocate()
{
    if (m_pendingLocateID == 0)
        return;
    scrollToMsg(m_pendingLocateID);
    m_highlightOnLocate = true;
}

void ChatMsgPager::scrollToMsg(quint64 msgID)
{
    const int row = m_model.indexOfMsgID(msgID);
    if (row < 0)
        return;
    m_pendingLocateID = 0;
    if (m_model.m_view)
        m_model.m_view->scrollTo(m_model.index(row), QAbstractItemView::PositionAtCenter);
    if (m_highlightOnLocate)
        m_model.m_items[row]->playAnimation();
    m_highlightOnLocate = true;
}

bool ChatMsgPager::appendMsgs(const ChatMsgs &page)
{
    ChatMsgs shown = page;
    dropHidden(shown);
    if (shown.empty())
        return false;
    m_model.m_items.append(m_model.pageRows(shown, 0, true, false));
    return true;
}

bool ChatMsgPager::lastLoadedMsgID(quint64 &out)
{
    if (m_newerPageEmpty) {
        // The page before had nothing to show: the next one starts after what it read.
        m_newerPageEmpty = false;
        out = m_newerPageEndID;
        m_newerPageEndID = 0;
        return out != 0;
    }
    const int row = m_model.lastMessageRow();
    if (row < 0)
        return false;
    out = m_model.m_items[row]->constChatMessage()->msgID();
    return true;
}

void ChatMsgPager::loadNewerPage()
{
    if (m_atNewest)
        return;
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->session(m_model.m_clusterID);
    if (!record || !ContactsEngine::instance()->clusterInfo(m_model.m_clusterID, false) || m_model.m_items.isEmpty())
        return;
    bool inReset = false;
    for (;;) {
        quint64 last = 0;
        if (!lastLoadedMsgID(last))
            break;
        const quint64 top = newestOf(record);
        // A last row beyond the record's newest id (a message being sent) is the newest too.
        if (last >= top) {
            m_atNewest = true;
            emit m_model.updateNewTool(0);
            break;
        }
        const quint64 from = std::min(std::max(last + 1, FirstMsgID), top);
        const quint64 to = std::min(std::max(last + PageSize, FirstMsgID), top);
        ChatMsgs page;
        chat->queryChatMsgs(m_model.m_clusterID, page, from, to);
        if (coversAll(page, from, to)) {
            if (!inReset) {
                m_model.beginResetModel();
                inReset = true;
            }
            if (appendMsgs(page))
                break;
            // Nothing of it is shown: the page after it, at once.
            m_newerPageEmpty = true;
            m_newerPageEndID = to;
            continue;
        }
        // One server request at a time; its answer goes below the rows.
        if (!m_newerRequestPending) {
            m_newerRequestPending = true;
            m_scrollDownNotify = true;
            requestRange(to, int(to - from + 1), true);
        }
        break;
    }
    if (inReset) {
        m_model.endResetModel();
        // A page read from the store counts as one the server answered.
        m_model.pageMerged();
        emit m_model.scrollDownProcessOver();
    }
}
