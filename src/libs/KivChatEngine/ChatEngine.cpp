/*
 * Keeps conversations and their messages in memory and reports changes through signals. Each
 * conversation has two maps of messages: server, by message id, and local, which the queries read;
 * answer() carries messages from the first to the second. Changes of stored messages go through
 * changeStored() under m_mutex, and signals are emitted once the lock is released, so a directly
 * connected slot can read the store again. Work that stands for a round trip to the server
 * finishes on a later event-loop turn, through later() or flushRequests(). Methods ending in
 * Locked expect the caller to hold m_mutex.
 */
#include "ChatEngine.h"

#include "ChatEngineRecords.h"

#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace KivEngine {

using namespace ChatEngineRecords;

namespace {

// Longest file id kept as it is; longer ones are hashed.
constexpr int MaxPlainFileName = 100;
// How long an ordinary member of a course may recall an own message.
constexpr int RecallLimitSecs = 86400;

// Looks at both types because blocking a message replaces type() and leaves the original one: a
// blocked notice still counts as a notice, in the search by notice id and for the recall limit.
bool isNotice(const ChatMsg &msg)
{
    return msg.type() == ChatMsgType::ClusterNotice || msg.originnalType() == ChatMsgType::ClusterNotice;
}

} // namespace

ChatEngine *ChatEngine::instance()
{
    // Made by the first call and not destroyed at exit. The thread of that call becomes the
    // engine's thread, where the timers and queued calls run.
    static ChatEngine *engine = new ChatEngine;
    return engine;
}

ChatEngine::ChatEngine(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void ChatEngine::later(std::function<void()> work, int delayMs)
{
    // The generation is noted when the work is posted and compared when the timer fires. Work
    // posted before m_generation changed is dropped without a word, so it cannot act on a state it
    // was not meant for.
    const quint64 generation = m_generation;
    QTimer::singleShot(delayMs, this, [this, generation, work = std::move(work)]() {
        if (generation == m_generation)
            work();
    });
}

// ---- Conversations ----

SessionPtr ChatEngine::sessionLocked(const ClusterID &id) const
{
    // The caller holds m_mutex. An unknown id gives null.
    const auto it =
        std::find_if(m_sessions.begin(), m_sessions.end(), [&id](const SessionPtr &s) { return s->clusterID() == id; });
    return it == m_sessions.end() ? nullptr : *it;
}

void ChatEngine::sessions(Sessions &out) const
{
    QMutexLocker locker(&m_mutex);
    // The list is copied, but its entries are the engine's own records: a change made to one of
    // them is a change for everybody.
    out = m_sessions;
}

SessionPtr ChatEngine::session(const ClusterID &id) const
{
    QMutexLocker locker(&m_mutex);
    return sessionLocked(id);
}

SessionPtr ChatEngine::loadSession(const ClusterID &id)
{
    m_recorder.record(QStringLiteral("loadSession"), {toVariant(id)});
    // Only courses can be loaded this way. Unlike openSession, a record made here gets no message
    // time and is not announced with addSessions.
    if (id.type() != ClusterType::Course || !m_loadSessionAvailable)
        return nullptr;
    QMutexLocker locker(&m_mutex);
    bool made = false;
    return sessionOrNewLocked(id, &made);
}

SessionPtr ChatEngine::openSession(const ClusterID &id)
{
    m_recorder.record(QStringLiteral("openSession"), {toVariant(id)});
    SessionPtr record;
    bool made = false;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionOrNewLocked(id, &made);
        // Only a new record gets the current time; one that was there already keeps the time it
        // has.
        if (made)
            record->setMsgTime(CoreEngine::instance()->serverTime());
    }
    if (made)
        emit addSessions({record});
    return record;
}

// The caller holds m_mutex, so that between the search and the push_back no other thread can add a
// second record for the same id. made tells the caller whether there is something to announce.
SessionPtr ChatEngine::sessionOrNewLocked(const ClusterID &id, bool *made)
{
    SessionPtr record = sessionLocked(id);
    *made = !record;
    if (!record) {
        record = std::make_shared<Session>(id);
        record->setMsgType(ChatMsgType(-1)); // no last message yet
        m_sessions.push_back(record);
    }
    return record;
}

// Takes away the conversation's record only; its messages stay in m_conversations. An id without a
// record emits nothing.
void ChatEngine::removeSession(const ClusterID &id)
{
    m_recorder.record(QStringLiteral("removeSession"), {toVariant(id)});
    SessionPtr record;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                     [&id](const SessionPtr &s) { return s->clusterID() == id; });
        if (it == m_sessions.end())
            return;
        // Keeps the record alive past the erase, for the signal below.
        record = *it;
        m_sessions.erase(it);
    }
    emit deleteSessions({record});
}

void ChatEngine::setCurrentChat(const ClusterID &current, const ClusterID &previous)
{
    m_recorder.record(QStringLiteral("setCurrentChat"), {toVariant(current), toVariant(previous)});
    m_currentChat = current;
    quint64 pinned = 0;
    quint64 operatorUID = 0;
    bool closed = false;
    // Nothing to show when no conversation is open, when it has no pinned message, or when the pin
    // was closed.
    if (current.isEmpty() || !ContactsEngine::instance()->topMessageInfo(current, pinned, operatorUID, closed)
        || closed)
        return;
    later([this, current, pinned]() {
        ChatMsgPtr msg;
        // By this turn the user may have moved to another conversation, so the id is compared
        // again. The pinned message must also be in the local store by now; otherwise no signal
        // follows.
        if (m_currentChat == current && getChatMsg(current, pinned, msg))
            emit stickMessage(msg);
    });
}

// ---- Local store ----

ChatMsgPtr ChatEngine::findLocked(const ClusterID &id, quint64 localID, quint64 msgID) const
{
    // The caller holds m_mutex, and gets the stored object itself. A local id that is not 0
    // decides alone: asked for local id 7 and message id 42, a server entry 42 with local id 9 is
    // passed over and the scans look for 7. There is no falling back to the message id.
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd())
        return nullptr;
    if (localID != 0) {
        // Most asks name a message the server holds: found by its id before any scan.
        if (msgID != 0) {
            const auto sent = conv->server.find(msgID);
            if (sent != conv->server.end() && sent->second->localID() == localID)
                return sent->second;
        }
        // The local map is scanned as well as the server's because messages not sent yet stand
        // only here.
        for (const auto &entry : conv->local) {
            if (entry.second->localID() == localID)
                return entry.second;
        }
        for (const auto &entry : conv->server) {
            if (entry.second->localID() == localID)
                return entry.second;
        }
        return nullptr;
    }
    // Without a local id only the server's map is asked, so a message still being sent cannot be
    // found this way.
    const auto sent = conv->server.find(msgID);
    return sent == conv->server.end() ? nullptr : sent->second;
}

// The one way the methods here alter a stored message. The change runs under the lock and may
// refuse by returning false, so testing the old state and setting the new one are a single step.
// Null means either that the message is unknown or that the change refused; callers then emit
// nothing.
ChatMsgPtr ChatEngine::changeStored(const ClusterID &id, quint64 localID, quint64 msgID, const Change &change)
{
    QMutexLocker locker(&m_mutex);
    const ChatMsgPtr stored = findLocked(id, localID, msgID);
    if (!stored || !change(*stored))
        return nullptr;
    return copyOf(stored);
}

void ChatEngine::holdWorkerQueries(bool hold)
{
    QMutexLocker locker(&m_holdMutex);
    // The same condition wakes held readers and waitForHeldQuery, which is why both wait in loops
    // that test their own state again.
    m_holdWorkers = hold;
    m_holdChanged.wakeAll();
}

bool ChatEngine::waitForHeldQuery(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&m_holdMutex);
    while (m_heldReaders == 0) {
        // On a timeout the count is read once more, as a reader may have arrived at the last
        // moment.
        if (!m_holdChanged.wait(&m_holdMutex, deadline))
            return m_heldReaders != 0;
    }
    return true;
}

void ChatEngine::waitWhileHeld() const
{
    // The engine's own thread is never held: blocking it would stop the event loop that later()
    // and the queued answers need.
    if (QThread::currentThread() == thread())
        return;
    QMutexLocker locker(&m_holdMutex);
    if (!m_holdWorkers)
        return;
    // Counted under m_holdMutex, which only the wait below gives up. When waitForHeldQuery sees
    // the count, the reader is therefore really waiting.
    ++m_heldReaders;
    m_holdChanged.wakeAll();
    while (m_holdWorkers)
        m_holdChanged.wait(&m_holdMutex);
    --m_heldReaders;
    m_holdChanged.wakeAll();
}

void ChatEngine::queryChatMsgs(const ClusterID &id, ChatMsgs &out, quint64 fromMsgID, quint64 toMsgID) const
{
    // Waits before taking m_mutex; a held worker would otherwise lock everybody else out of the
    // store.
    waitWhileHeld();
    m_recorder.record(QStringLiteral("queryChatMsgs"), {toVariant(id), fromMsgID, toMsgID});
    out.clear();
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd() || fromMsgID > toMsgID)
        return;
    // Keys are a message id and a second number, 0 for messages the server gave and something else
    // for unsent ones. Both ends are included: from 10 to 12 the keys (10,0), (11,0), (11,1) and
    // (12,0) all come out, in that order.
    for (auto it = conv->local.lower_bound(StoreKey(fromMsgID, 0));
         it != conv->local.end() && it->first.first <= toMsgID; ++it)
        out.push_back(copyOf(it->second));
}

void ChatEngine::queryChatMsgsBefore(const ClusterID &id, ChatMsgs &out, int count, quint64 msgID) const
{
    waitWhileHeld();
    m_recorder.record(QStringLiteral("queryChatMsgsBefore"), {toVariant(id), count, msgID});
    out.clear();
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd() || count <= 0)
        return;
    // Points at msgID itself or the first key after it, and the loop steps back before reading, so
    // msgID is not part of the result. With 5, 6, 7 and 8 stored, two before 8 are collected as 7,
    // 6.
    auto it = conv->local.lower_bound(StoreKey(msgID, 0));
    while (it != conv->local.begin() && int(out.size()) < count) {
        --it;
        out.push_back(copyOf(it->second));
    }
    // Collected newest first; callers get ascending order, as from queryChatMsgs.
    std::reverse(out.begin(), out.end());
}

uint ChatEngine::requestChatMsgs(const ClusterID &id, quint64 msgID, quint8 count, bool isForward, bool isIncludeTarget)
{
    Request request{id, msgID, count, isForward, isIncludeTarget, 0};
    {
        QMutexLocker locker(&m_mutex);
        // Drawn under the lock, so requests from several threads get different keys. The key comes
        // back in responseChatMsgs and lets the caller match answer and request.
        request.key = m_nextKey++;
        m_pending.push_back(request);
    }
    m_recorder.record(QStringLiteral("requestChatMsgs"),
                      {toVariant(id), msgID, int(count), isForward, isIncludeTarget, request.key});
    // With automatic answers off, the request stays in m_pending until flushRequests is called.
    if (m_autoRespond) {
        // Posted to the engine's thread: the answer always comes on a later event-loop turn,
        // also for a request made by a worker thread.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // Asked again, since automatic answers may have been switched off after the call
                // was posted. One flush answers all that is pending, so the calls queued behind it
                // may find an empty list.
                if (m_autoRespond)
                    flushRequests();
            },
            Qt::QueuedConnection);
    }
    return request.key;
}

void ChatEngine::flushRequests()
{
    std::vector<Request> pending;
    {
        QMutexLocker locker(&m_mutex);
        // Taken out in one go, because answer() locks m_mutex itself and emits. A request that a
        // slot makes meanwhile lands in the emptied m_pending and waits for the next flush.
        pending.swap(m_pending);
    }
    for (const Request &request : pending)
        answer(request);
}

void ChatEngine::answer(const Request &request)
{
    {
        QMutexLocker locker(&m_mutex);
        // Creates the conversation when it is unknown: such a request is answered too, just with
        // nothing added to the local store.
        Conversation &conv = m_conversations[request.id];
        quint64 from = 0;
        quint64 to = 0;
        if (request.isForward) {
            // Forward goes towards older messages. For message 100 and a count of 20 without the
            // target, to is 99 and from is 99 + 1 - 20 = 80. Near the start the test keeps the
            // unsigned subtraction from wrapping: with to at 4, from becomes 0.
            to = request.isIncludeTarget ? request.msgID : request.msgID - 1;
            from = to + 1 >= quint64(request.count) ? to + 1 - request.count : 0;
        } else {
            // The other way goes towards newer messages: for message 100 and a count of 20 without
            // the target, 101 to 120. The range counts ids, not messages, so gaps between ids make
            // the answer shorter.
            from = request.isIncludeTarget ? request.msgID : request.msgID + 1;
            to = from + request.count - 1;
        }
        // A count of 0 has no range (to would lie below from); the response is still emitted.
        if (request.count > 0) {
            // Stores the same pointer the server's map holds, so a later change found through
            // either map shows in both.
            for (auto it = conv.server.lower_bound(from); it != conv.server.end() && it->first <= to; ++it)
                conv.local[StoreKey(it->first, 0)] = it->second;
        }
    }
    // The answer repeats the request; the caller reads what arrived from the local store.
    emit responseChatMsgs(request.id, request.msgID, request.count, request.isForward, request.isIncludeTarget,
                          request.key);
}

bool ChatEngine::getChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &out) const
{
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd())
        return false;
    // Only the local store is asked: a message the server's map holds but no request has brought
    // over yet is not found, and out stays as it was.
    const auto it = conv->local.find(StoreKey(msgID, 0));
    if (it == conv->local.end())
        return false;
    out = copyOf(it->second);
    return true;
}

bool ChatEngine::getNoticeChatMsg(const ClusterID &id, quint64 noticeID, ChatMsgPtr &out) const
{
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    // A contentID that is not a number reads as 0, so looking for notice 0 could match a notice
    // that has no usable id.
    if (conv == m_conversations.constEnd() || noticeID == 0)
        return false;
    for (const auto &entry : conv->local) {
        const ChatMsg &msg = *entry.second;
        if (isNotice(msg) && msg.decodeFromExtra(QStringLiteral("contentID")).toULongLong() == noticeID) {
            out = copyOf(entry.second);
            return true;
        }
    }
    return false;
}

void ChatEngine::saveChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value)
{
    m_recorder.record(QStringLiteral("saveChatMsgExtra"), {toVariant(id), localID, key, value});
    // Found by local id alone. No signal follows, and an unknown message is passed over silently.
    changeStored(id, localID, 0, [&key, &value](ChatMsg &msg) {
        msg.encodeToExtra(key, value);
        return true;
    });
}

void ChatEngine::saveChatMsg(const ChatMsgPtr &msg)
{
    if (!msg) {
        qWarning() << "no message to save";
        return;
    }
    m_recorder.record(QStringLiteral("saveChatMsg"), {toVariant(msg->clusterID()), msg->localID()});
    // Copied before the lock is taken; the change below then works on a fixed value.
    const ChatMsg given = *msg;
    const ChatMsgPtr saved = changeStored(msg->clusterID(), msg->localID(), msg->msgID(), [&given](ChatMsg &stored) {
        // The store decides where a message stands and how far it got.
        const ChatMsg kept = stored;
        // Overwrites everything and then puts three fields back. A page that saves a copy made
        // while the message was still being sent thus cannot undo the id or the sent status it got
        // since.
        stored = given;
        stored.setMsgID(kept.msgID());
        stored.setLocalID(kept.localID());
        stored.setSentStatus(kept.sentStatus());
        return true;
    });
    if (!saved)
        qWarning() << "saving a message the engine does not hold, local id" << msg->localID();
}

// ---- Read state ----

void ChatEngine::reportReadPosition(const ClusterID &id, quint64 msgID)
{
    m_recorder.record(QStringLiteral("reportReadPosition"), {toVariant(id), msgID});
}

void ChatEngine::setTopMsgID(const ClusterID &id, quint64 msgID)
{
    m_recorder.record(QStringLiteral("setTopMsgID"), {toVariant(id), msgID});
    if (const SessionPtr record = session(id))
        record->setTopMsgID(msgID);
}

void ChatEngine::setUnreadCount(const ClusterID &id, uint count)
{
    m_recorder.record(QStringLiteral("setUnreadCount"), {toVariant(id), count});
    const SessionPtr record = session(id);
    // An unchanged count emits nothing, so a slot of updateSessions that sets the same count again
    // does not start a loop.
    if (!record || record->unreadCount() == count)
        return;
    record->setUnreadCount(count);
    emit updateSessions({record});
}

void ChatEngine::setNewMsgPending(const ClusterID &id, bool pending)
{
    m_recorder.record(QStringLiteral("setNewMsgPending"), {toVariant(id), pending});
    // Kept apart from the session records, so the flag can be set for a conversation that has
    // none; one never set reads as false.
    m_newMsgPending.insert(id, pending);
}

bool ChatEngine::isNewMsgPending(const ClusterID &id) const
{
    return m_newMsgPending.value(id, false);
}

void ChatEngine::setMentionMe(const ClusterID &id, bool mention)
{
    m_recorder.record(QStringLiteral("setMentionMe"), {toVariant(id), mention});
    if (const SessionPtr record = session(id))
        record->setIsMentionMe(mention);
}

void ChatEngine::requestMentions(const ClusterID &id, quint64 fromMsgID)
{
    m_recorder.record(QStringLiteral("requestMentions"), {toVariant(id), fromMsgID});
    // Collected now, answered later: messages that arrive in between are not in the answer.
    // fromMsgID itself is included, and an unknown conversation is answered with an empty list.
    std::vector<quint64> ids;
    {
        QMutexLocker locker(&m_mutex);
        const auto conv = m_conversations.constFind(id);
        if (conv != m_conversations.constEnd()) {
            for (auto it = conv->server.lower_bound(fromMsgID); it != conv->server.end(); ++it) {
                if (it->second->isMentionMe())
                    ids.push_back(it->first);
            }
        }
    }
    later([this, id, ids]() { emit responseMentions(id, ids); });
}

void ChatEngine::setLastMsgID(const ClusterID &id, quint64 msgID)
{
    m_recorder.record(QStringLiteral("setLastMsgID"), {toVariant(id), msgID});
    QMutexLocker locker(&m_mutex);
    const SessionPtr record = sessionLocked(id);
    // The last id only moves forward.
    if (!record || msgID <= record->lastMsgID())
        return;
    // Only ids the server gave: a message still being sent has none of its own.
    const auto conv = m_conversations.constFind(id);
    // The last key of the server's map is its highest id. With the record at 100 and the server at
    // 120, 110 is taken, while 90 and 125 are ignored.
    if (conv == m_conversations.constEnd() || conv->server.empty() || msgID > conv->server.rbegin()->first)
        return;
    record->setLastMsgID(msgID);
}

// ---- Changes of stored messages ----

void ChatEngine::followLastMessage(const ChatMsgPtr &msg)
{
    SessionPtr record;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionLocked(msg->clusterID());
        // Compared by local id: only when the conversation list shows this very message does its
        // line have to be drawn anew.
        if (!record || record->msgLocalID() != msg->localID())
            return;
        showAsLast(*record, *msg);
    }
    emit updateSessions({record});
}

bool ChatEngine::applyRecall(const ClusterID &id, quint64 localID, quint64 msgID)
{
    const ChatMsgPtr recalled = changeStored(id, localID, msgID, [](ChatMsg &msg) {
        // Only a sent message can be recalled, and only once; a second recall returns false and
        // emits nothing.
        if (msg.isUndone() || msg.sentStatus() != ChatMsg::Sent)
            return false;
        msg.setIsUndone(true);
        return true;
    });
    if (!recalled)
        return false;
    emit undoChatMsg(recalled);
    followLastMessage(recalled);
    return true;
}

bool ChatEngine::applyShield(const ClusterID &id, quint64 localID, quint64 msgID, bool bySystem)
{
    const ChatMsgType kind = bySystem ? ChatMsgType::Sensitive : ChatMsgType::Shielded;
    const ChatMsgPtr shielded = changeStored(id, localID, msgID, [kind](ChatMsg &msg) {
        // Blocking twice in the same way changes nothing, but a message blocked by a user can
        // still turn into one blocked by the system, and the reverse. The original type is left
        // alone, as applyRecover needs it.
        if (msg.type() == kind)
            return false;
        msg.setType(kind);
        return true;
    });
    if (!shielded)
        return false;
    emit shieldingChatMsg(shielded);
    followLastMessage(shielded);
    return true;
}

bool ChatEngine::applyRecover(const ClusterID &id, quint64 localID, quint64 msgID)
{
    const ChatMsgPtr recovered = changeStored(id, localID, msgID, [](ChatMsg &msg) {
        if (msg.type() != ChatMsgType::Shielded && msg.type() != ChatMsgType::Sensitive)
            return false;
        // Works because applyShield replaced type() only.
        msg.setType(msg.originnalType());
        return true;
    });
    if (!recovered)
        return false;
    emit recoverChatMsg(recovered);
    followLastMessage(recovered);
    return true;
}

void ChatEngine::requestUndoChatMsg(const ChatMsgPtr &msg, int timeLimit)
{
    if (!msg) {
        qWarning() << "no message to recall";
        return;
    }
    m_recorder.record(QStringLiteral("requestUndoChatMsg"), {toVariant(msg->clusterID()), msg->msgID(), timeLimit});
    // Only the ids travel to the later turn, where the message is looked up again: the decision
    // rests on what the store holds then, not on the object the caller passed.
    const ClusterID id = msg->clusterID();
    const quint64 localID = msg->localID();
    const quint64 msgID = msg->msgID();
    Q_UNUSED(timeLimit) // recorded above; the server applies its own
    later([this, id, localID, msgID]() {
        ChatMsgPtr stored;
        {
            QMutexLocker locker(&m_mutex);
            stored = copyOf(findLocked(id, localID, msgID));
        }
        if (!stored) {
            qWarning() << "recall of a message the engine does not hold, msgID" << msgID;
            return;
        }
        // The server judges by its own records, whatever limit the page believed in.
        const int limit = recallLimit(*stored);
        // Negative means no right to recall, 0 no age limit, and a positive number the greatest
        // age in seconds.
        if (limit < 0) {
            qWarning() << "recall refused: not the sender's own sent message, or no member, msgID" << msgID;
            return;
        }
        // Subtracted as signed numbers: a message time ahead of the server's gives a negative age
        // and passes, where an unsigned difference would be huge. At a limit of 86400 s, an age of
        // exactly 86400 is still allowed and 86401 is not.
        if (limit > 0 && qint64(CoreEngine::instance()->serverTime()) - qint64(stored->time()) > limit) {
            qWarning() << "recall refused: the message is older than" << limit << "s, msgID" << msgID;
            return;
        }
        applyRecall(id, stored->localID(), msgID);
    });
}

void ChatEngine::requestShieldingChatMsg(const ChatMsgPtr &msg, bool recover)
{
    if (!msg) {
        qWarning() << "no message to block";
        return;
    }
    m_recorder.record(QStringLiteral("requestShieldingChatMsg"), {toVariant(msg->clusterID()), msg->msgID(), recover});
    const ClusterID id = msg->clusterID();
    const quint64 localID = msg->localID();
    const quint64 msgID = msg->msgID();
    later([this, id, localID, msgID, recover]() {
        ChatMsgPtr stored;
        {
            QMutexLocker locker(&m_mutex);
            stored = copyOf(findLocked(id, localID, msgID));
        }
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
        const quint64 me = CoreEngine::instance()->myUid();
        // Judged at the time of the answer: the message must be stored, the conversation known and
        // not dissolved, the user valid in it and allowed to block this sender. The null tests
        // come first because the later ones use both pointers.
        if (!stored || !info || info->status == ClusterInfo::Dissolved || !info->isValid(me)
            || !info->mayBlock(me, stored->talkerUID())) {
            qWarning() << "block request refused: the user may not block this sender here, msgID" << msgID;
            return;
        }
        // The last argument marks this as a user's block, so the message becomes Shielded rather
        // than Sensitive.
        const bool done = recover ? applyRecover(id, localID, msgID) : applyShield(id, localID, msgID, false);
        if (!done)
            qWarning() << "block request changed nothing, msgID" << msgID;
    });
}

int ChatEngine::recallLimit(const ChatMsg &msg) const
{
    const quint64 me = CoreEngine::instance()->myUid();
    // Comes before the membership test, so somebody else's message or an unsent one is refused
    // without asking for the conversation.
    if (msg.talkerUID() != me || msg.sentStatus() != ChatMsg::Sent)
        return -1;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(msg.clusterID(), false);
    if (!info || !info->isValid(me))
        return -1;
    // Ordinary members of a course have a day for their messages; notices have no age limit.
    const bool limited = info->id.type() == ClusterType::Course && !info->isClassTeacher(me);
    // So an ordinary course member gets 86400 for a normal message and 0 for a notice; class
    // teachers, and everyone outside courses, get 0.
    return limited && !isNotice(msg) ? RecallLimitSecs : 0;
}

bool ChatEngine::recallMessage(const ClusterID &id, quint64 msgID)
{
    // Applies the recall at once, without the sender and age tests of requestUndoChatMsg; what
    // applyRecall demands still holds. The local id of 0 makes findLocked go by message id, here
    // and in the three methods that follow.
    return applyRecall(id, 0, msgID);
}

bool ChatEngine::shieldMessage(const ClusterID &id, quint64 msgID, bool bySystem)
{
    return applyShield(id, 0, msgID, bySystem);
}

bool ChatEngine::recoverMessage(const ClusterID &id, quint64 msgID)
{
    return applyRecover(id, 0, msgID);
}

bool ChatEngine::deleteMessage(const ClusterID &id, quint64 msgID)
{
    return applyDelete(id, 0, msgID);
}

bool ChatEngine::deleteUnsentMessage(const ClusterID &id, quint64 localID)
{
    // Without the test, two ids of 0 would make findLocked look for a server message with id 0.
    return localID != 0 && applyDelete(id, localID, 0);
}

bool ChatEngine::applyDelete(const ClusterID &id, quint64 localID, quint64 msgID)
{
    // The message is only marked, not erased: queries still return it, with isDeleted set.
    const ChatMsgPtr deleted = changeStored(id, localID, msgID, [](ChatMsg &msg) {
        if (msg.isDeleted())
            return false;
        msg.setIsDeleted(true);
        return true;
    });
    if (!deleted)
        return false;
    emit deleteChatMsg(deleted);
    // The conversation shows the message before it from now on.
    SessionPtr record;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionLocked(id);
        // The deletion itself is done, so the result is true even when the conversation list
        // showed another message.
        if (!record || record->msgLocalID() != deleted->localID())
            return true;
        const Conversation &conv = m_conversations[id];
        // Goes from the newest key back. With 7 just deleted and 6 marked as ignored, the
        // conversation shows 5.
        for (auto it = conv.local.rbegin(); it != conv.local.rend(); ++it) {
            if (!it->second->isDeleted() && !it->second->isIgnore()) {
                showAsLast(*record, *it->second);
                break;
            }
        }
    }
    emit updateSessions({record});
    return true;
}

int ChatEngine::updateMessages(const std::vector<ChatMsg> &msgs)
{
    ChatMsgs updated;
    for (const ChatMsg &given : msgs) {
        const ChatMsgPtr msg =
            changeStored(given.clusterID(), given.localID(), given.msgID(), [&given](ChatMsg &stored) {
                const quint64 msgID = stored.msgID();
                const quint64 localID = stored.localID();
                // The stored ids stay, but unlike in saveChatMsg the sent status is taken from the
                // given message.
                stored = given;
                stored.setMsgID(msgID);
                stored.setLocalID(localID);
                return true;
            });
        if (msg)
            updated.push_back(msg);
        else
            qWarning() << "update of a message the engine does not hold, msgID" << given.msgID();
    }
    if (updated.empty())
        return 0;
    // One signal for the whole batch, and only then the conversations whose last message was among
    // them. Messages the engine does not hold are left out and not counted in the result.
    emit updateChatMsgs(updated);
    for (const ChatMsgPtr &msg : updated)
        followLastMessage(msg);
    return int(updated.size());
}

bool ChatEngine::markFraudSuspect(const ClusterID &id, quint64 msgID)
{
    const ChatMsgPtr flagged = changeStored(id, 0, msgID, [](ChatMsg &msg) {
        // Only an entry in the extra data; the type stays, unlike with applyShield. The signal
        // goes out on every call that finds the message, also when it was marked before.
        msg.encodeToExtra(QStringLiteral("IsSensitiveMsg"), true);
        return true;
    });
    if (!flagged)
        return false;
    emit updateFraudComplaintsTip(flagged);
    return true;
}

void ChatEngine::clearAllMessages()
{
    {
        QMutexLocker locker(&m_mutex);
        // Empties the local maps only, unsent messages included. What the server's maps hold
        // stays, and requestChatMsgs can bring it back.
        for (Conversation &conv : m_conversations)
            conv.local.clear();
    }
    emit clearAllChatMsg();
}

void ChatEngine::resetConversation(const ClusterID &id)
{
    {
        QMutexLocker locker(&m_mutex);
        // An unknown conversation is created empty and still announced as reset. From the keys
        // (5,0), (6,0) and (6,1), only the last survives the loop below.
        Conversation &conv = m_conversations[id];
        // Messages not sent yet exist nowhere else: they stay.
        for (auto it = conv.local.begin(); it != conv.local.end();)
            it = it->first.second == 0 ? conv.local.erase(it) : std::next(it);
    }
    emit resetChatMsg(id);
}

// ---- Translation and voice ----

void ChatEngine::translateChatMsg(const ChatMsgPtr &msg, const QString &text, const QString &from, const QString &to)
{
    if (!msg) {
        qWarning() << "no message to translate";
        return;
    }
    m_recorder.record(QStringLiteral("translateChatMsg"), {toVariant(msg->clusterID()), msg->msgID(), text, from, to});
    ChatMsgPtr stored;
    {
        QMutexLocker locker(&m_mutex);
        stored = copyOf(findLocked(msg->clusterID(), msg->localID(), msg->msgID()));
    }
    if (!stored) {
        qWarning() << "translation of a message the engine does not hold, msgID" << msg->msgID();
        return;
    }
    // Emitted before this call returns, so the page can show progress at once; the outcome follows
    // on a later turn.
    emit updateTranslate(stored, TranslateState::Translating, to);
    later([this, stored, text, to]() {
        // No translator set counts as a failed translation, like an empty result.
        const QString translated = m_translator ? m_translator(text, to) : QString();
        if (translated.isEmpty()) {
            emit updateTranslate(stored, TranslateState::TranslateFailed, to);
            return;
        }
        // Looked up again, as the message may have left the store since; in that case no final
        // signal is sent.
        const ChatMsgPtr done =
            changeStored(stored->clusterID(), stored->localID(), stored->msgID(), [&translated](ChatMsg &msg) {
                msg.setTranslated(translated);
                msg.setIsTranslated(true);
                msg.encodeToExtra(QStringLiteral("translateStatus"), 1);
                return true;
            });
        if (done)
            emit updateTranslate(done, TranslateState::Translated, to);
    });
}

void ChatEngine::setTranslateDisplayStatus(const ChatMsgPtr &msg, int status)
{
    if (!msg) {
        qWarning() << "no message to show the translation of";
        return;
    }
    m_recorder.record(QStringLiteral("setTranslateDisplayStatus"), {toVariant(msg->clusterID()), msg->msgID(), status});
    const ChatMsgPtr changed = changeStored(msg->clusterID(), msg->localID(), msg->msgID(), [status](ChatMsg &stored) {
        // The same entry a finished translation sets to 1, so a later translation overwrites the
        // status chosen here.
        stored.encodeToExtra(QStringLiteral("translateStatus"), status);
        return true;
    });
    if (changed)
        emit updateTranslateDisplayStatus(changed);
}

void ChatEngine::setAudioPlayed(const ChatMsgPtr &msg, bool played)
{
    if (!msg) {
        qWarning() << "no voice message to mark";
        return;
    }
    m_recorder.record(QStringLiteral("setAudioPlayed"), {toVariant(msg->clusterID()), msg->msgID(), played});
    // The caller's own object is marked as well, so it is right even when the store does not hold
    // the message.
    msg->encodeToExtra(QStringLiteral("IsPlayed"), played);
    const ChatMsgPtr changed = changeStored(msg->clusterID(), msg->localID(), msg->msgID(), [played](ChatMsg &stored) {
        stored.encodeToExtra(QStringLiteral("IsPlayed"), played);
        return true;
    });
    // Only taking the mark away is announced; marking as played is silent.
    if (changed && !played)
        emit clearPlayedStatus(changed);
}

// ---- Pinned messages ----

bool ChatEngine::applyPin(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool top)
{
    ChatMsgPtr dest;
    // Looks in the local store only, so a message that was never brought over can be neither
    // pinned nor unpinned.
    if (!getChatMsg(id, msgID, dest)) {
        qWarning() << "pin of a message the engine does not hold, msgID" << msgID;
        return false;
    }
    auto *contacts = ContactsEngine::instance();
    quint64 pinned = 0;
    quint64 pinnedBy = 0;
    bool closed = false;
    const bool hasPin = contacts->topMessageInfo(id, pinned, pinnedBy, closed);
    // Only the message pinned now can be unpinned: with 50 pinned, unpinning 49 is refused.
    // Pinning has no such condition and hands the new id on in place of the old.
    if (!top && (!hasPin || pinned != msgID)) {
        qWarning() << "unpin of a message that is not pinned, msgID" << msgID;
        return false;
    }
    contacts->setTopMessage(id, top ? msgID : 0, operatorUID);

    // The notice line that tells the conversation who pinned or unpinned.
    ChatMsg notice;
    notice.setClusterID(id);
    notice.setTalkerUID(operatorUID);
    if (const UserInfoPtr user = contacts->userInfo(operatorUID))
        notice.setStrTalker(user->nickname);
    notice.setTime(CoreEngine::instance()->serverTime());
    notice.setType(ChatMsgType::MessageTop);
    notice.setOriginnalType(ChatMsgType::MessageTop);
    // The notice names the message by its id in the content; operation 1 in the extra data stands
    // for pinning, 2 for unpinning.
    notice.encodeToContent(QStringLiteral("msgID"), msgID);
    notice.encodeToExtra(QStringLiteral("operation"), top ? 1 : 2);
    const ChatMsgPtr received = receiveMessage(notice);
    // The acknowledgement pairs the notice line with the message it is about, so the notice has to
    // be received first.
    emit updateMessageToTopAck(received, dest);
    emit messageToTopChatMsg(dest, top);
    return true;
}

void ChatEngine::setMessageToTop(const ChatMsgPtr &msg, bool top)
{
    if (!msg) {
        qWarning() << "no message to pin";
        return;
    }
    m_recorder.record(QStringLiteral("setMessageToTop"), {toVariant(msg->clusterID()), msg->msgID(), top});
    const ClusterID id = msg->clusterID();
    const quint64 msgID = msg->msgID();
    // The user's id is read when the work runs, not when the page asks.
    later([this, id, msgID, top]() { applyPin(id, msgID, CoreEngine::instance()->myUid(), top); });
}

void ChatEngine::closeStickMessage(const ChatMsgPtr &msg)
{
    if (!msg) {
        qWarning() << "no pinned message to close";
        return;
    }
    m_recorder.record(QStringLiteral("closeStickMessage"), {toVariant(msg->clusterID()), msg->msgID()});
    const ClusterID id = msg->clusterID();
    later([this, id]() {
        auto *contacts = ContactsEngine::instance();
        quint64 pinned = 0;
        quint64 operatorUID = 0;
        bool closed = false;
        // Writes the pin back with the same message and operator but marked closed, which makes
        // setCurrentChat pass over it from then on. The hide signal follows also when there was no
        // pin.
        if (contacts->topMessageInfo(id, pinned, operatorUID, closed))
            contacts->setTopMessage(id, pinned, operatorUID, true);
        emit hideStickMessage(id);
    });
}

bool ChatEngine::receivePin(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool top)
{
    // Runs at once and names the given operator, where setMessageToTop waits a turn and names the
    // user.
    return applyPin(id, msgID, operatorUID, top);
}

// ---- Assistant ratings ----

void ChatEngine::saveAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info)
{
    if (!info) {
        qWarning() << "no rating to store";
        return;
    }
    m_recorder.record(QStringLiteral("saveAssistantEvaluateInfo"),
                      {toVariant(info->clusterId()), info->msgId(), info->getUseful(), info->getConclusion()});
    QMutexLocker locker(&m_mutex);
    // Stored by value under conversation and message, so a second rating of the same answer
    // replaces the first.
    m_evaluations[std::make_pair(info->clusterId(), info->msgId())] = *info;
}

bool ChatEngine::assistantEvaluateInfo(const ClusterID &id, quint64 msgID, AssistantEvaluateInfoPtr &out) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_evaluations.find(std::make_pair(id, msgID));
    if (it == m_evaluations.end())
        return false;
    // A fresh object for each call: the caller may change it without touching the stored rating.
    out = std::make_shared<AssistantEvaluateInfo>(it->second);
    return true;
}

// ---- Files ----

bool ChatEngine::isTransferring(const ChatMsgPtr &msg) const
{
    QMutexLocker locker(&m_mutex);
    return msg && m_transferring.contains(msg->localID());
}

bool ChatEngine::reportTransferProgress(const ClusterID &id, quint64 localID, FileTransferStatus kind,
                                        qint64 transferred, qint64 total, const QString &speed,
                                        const QString &remainingTime)
{
    // A kind with value k uses several bits of transferState: k itself, k << 1 while running, k <<
    // 2 after a failure and k << 4 after success. For a kind of value 1, that makes 3 while
    // running, 5 when failed and 17 when done.
    const int running = int(kind) << 1;
    const ChatMsgPtr msg = changeStored(id, localID, 0, [kind, running](ChatMsg &stored) {
        int state = stored.decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
        // Only the first report of a transfer resets the bits of its kind and sets the running
        // one; later reports leave the state as it is. Bits are handled per kind, so the state can
        // describe several kinds side by side.
        if (!(state & running))
            state = FileTransferStatusOp::clearTransferStatus(state, kind) | int(kind) | running;
        stored.encodeToExtra(QStringLiteral("transferState"), state);
        return true;
    });
    if (!msg)
        return false;
    {
        QMutexLocker locker(&m_mutex);
        m_transferring.insert(localID);
    }
    emit updateTransferProcess(msg, speed, remainingTime, transferred, total);
    return true;
}

ChatMsgPtr ChatEngine::endTransfer(const ClusterID &id, quint64 localID, quint64 msgID, bool success,
                                   FileTransferStatus *ended)
{
    // Ends the first kind found running, in the order of the list; if two run at once, the second
    // keeps running until the next call. ended is written only when the result is not null.
    return changeStored(id, localID, msgID, [success, ended](ChatMsg &stored) {
        const int state = stored.decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
        for (FileTransferStatus kind : {FileTransferStatus::Upload, FileTransferStatus::Download,
                                        FileTransferStatus::Share, FileTransferStatus::SaveToCloud}) {
            const int k = int(kind);
            if (!(state & (k << 1)))
                continue;
            *ended = kind;
            const int outcome = success ? k << 4 : k << 2;
            stored.encodeToExtra(QStringLiteral("transferState"),
                                 FileTransferStatusOp::clearTransferStatus(state, kind) | k | outcome);
            return true;
        }
        return false; // nothing was running
    });
}

bool ChatEngine::finishTransfer(const ClusterID &id, quint64 localID, int errorNo)
{
    // A placeholder: endTransfer sets the real kind whenever it returns a message, and without one
    // this method returns before using it.
    FileTransferStatus ended = FileTransferStatus(0);
    const ChatMsgPtr msg = endTransfer(id, localID, 0, errorNo == 1, &ended);
    if (!msg)
        return false;
    {
        QMutexLocker locker(&m_mutex);
        // Done before the signal, so a slot that asks isTransferring already gets false. An
        // errorNo of 1 means success here, any other value failure.
        m_transferring.remove(localID);
    }
    afterTransfer(msg, ended, errorNo == 1);
    emit updateTransferStatus(msg, errorNo);
    return true;
}

QString ChatEngine::safeFileName(const QString &fileID)
{
    // Kept as it is: letters, digits, "_" and "-", with at most one short suffix, not too long
    // and no device name of Windows. Anything else is hashed, and a hashed name starts with
    // "~", which no kept name does, so two ids never share a file.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+(\\.[A-Za-z0-9]{1,10})?")));
    static const QRegularExpression device(
        QRegularExpression::anchoredPattern(QStringLiteral("(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?")),
        QRegularExpression::CaseInsensitiveOption);
    // "photo_1.jpg" is kept; "a.b.c" is hashed for its second dot and "con.txt" because Windows
    // reserves the name whatever the suffix or case. An id of exactly 100 characters may still be
    // kept.
    if (fileID.size() <= MaxPlainFileName && plain.match(fileID).hasMatch() && !device.match(fileID).hasMatch())
        return fileID;
    return QLatin1Char('~')
        + QString::fromLatin1(QCryptographicHash::hash(fileID.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ChatEngine::dataDir() const
{
    // Read on each call, so a directory set later applies to the next path asked for; an empty one
    // brings the default back.
    if (!m_dataDir.isEmpty())
        return m_dataDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/chat");
}

void ChatEngine::setDataDir(const QString &dir)
{
    m_dataDir = dir;
}

QString ChatEngine::thumbnailPath(const QString &fileID) const
{
    // The id passes through safeFileName, so a slash in it cannot add folders. The path is only
    // composed, and nothing is created on disk.
    return QDir(dataDir()).filePath(QStringLiteral("thumbnails/") + safeFileName(fileID));
}

QString ChatEngine::imagePath(const QString &fileID) const
{
    // The file name is the same as the thumbnail's; the separate folder keeps the two apart.
    return QDir(dataDir()).filePath(QStringLiteral("images/") + safeFileName(fileID));
}

} // namespace KivEngine
