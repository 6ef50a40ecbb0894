#include "ChatEngine.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QCryptographicHash>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace KivEngine {

namespace {

constexpr quint64 FirstMsgID = 10001;

QVariant toVariant(const ClusterID &id)
{
    return QVariant::fromValue(id);
}

} // namespace

ChatEngine *ChatEngine::instance()
{
    static ChatEngine *engine = new ChatEngine;
    return engine;
}

ChatEngine::ChatEngine(QObject *parent)
    : QObject(parent)
{
}

// ---- Conversations ----

SessionPtr ChatEngine::sessionLocked(const ClusterID &id) const
{
    const auto it =
        std::find_if(m_sessions.begin(), m_sessions.end(), [&id](const SessionPtr &s) { return s->clusterID() == id; });
    return it == m_sessions.end() ? nullptr : *it;
}

void ChatEngine::sessions(Sessions &out) const
{
    QMutexLocker locker(&m_mutex);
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
    if (id.type() != ClusterType::Course || !m_loadSessionAvailable)
        return nullptr;
    SessionPtr record;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionLocked(id);
        if (record)
            return record;
        record = std::make_shared<Session>(id);
        record->setMsgType(ChatMsgType(-1));
        m_sessions.push_back(record);
    }
    return record;
}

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
        record = *it;
        m_sessions.erase(it);
    }
    emit deleteSessions({record});
}

void ChatEngine::setCurrentChat(const ClusterID &current, const ClusterID &previous)
{
    m_recorder.record(QStringLiteral("setCurrentChat"), {toVariant(current), toVariant(previous)});
    m_currentChat = current;
}

// ---- Local store ----

void ChatEngine::queryChatMsgs(const ClusterID &id, ChatMsgs &out, quint64 fromMsgID, quint64 toMsgID) const
{
    m_recorder.record(QStringLiteral("queryChatMsgs"), {toVariant(id), fromMsgID, toMsgID});
    out.clear();
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd() || fromMsgID > toMsgID)
        return;
    for (auto it = conv->local.lower_bound(fromMsgID); it != conv->local.end() && it->first <= toMsgID; ++it)
        out.push_back(it->second);
}

void ChatEngine::queryChatMsgsBefore(const ClusterID &id, ChatMsgs &out, int count, quint64 msgID) const
{
    m_recorder.record(QStringLiteral("queryChatMsgsBefore"), {toVariant(id), count, msgID});
    out.clear();
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd() || count <= 0)
        return;
    auto it = conv->local.lower_bound(msgID);
    while (it != conv->local.begin() && int(out.size()) < count) {
        --it;
        out.push_back(it->second);
    }
    std::reverse(out.begin(), out.end());
}

uint ChatEngine::requestChatMsgs(const ClusterID &id, quint64 msgID, quint8 count, bool isForward, bool isIncludeTarget)
{
    Request request{id, msgID, count, isForward, isIncludeTarget, 0};
    {
        QMutexLocker locker(&m_mutex);
        request.key = m_nextKey++;
        m_pending.push_back(request);
    }
    m_recorder.record(QStringLiteral("requestChatMsgs"),
                      {toVariant(id), msgID, int(count), isForward, isIncludeTarget, request.key});
    if (m_autoRespond) {
        // Posted to the engine's thread: the answer always comes on a later event-loop turn.
        QMetaObject::invokeMethod(
            this,
            [this]() {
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
        pending.swap(m_pending);
    }
    for (const Request &request : pending)
        answer(request);
}

void ChatEngine::answer(const Request &request)
{
    {
        QMutexLocker locker(&m_mutex);
        Conversation &conv = m_conversations[request.id];
        quint64 from = 0;
        quint64 to = 0;
        if (request.isForward) {
            to = request.isIncludeTarget ? request.msgID : request.msgID - 1;
            from = to + 1 >= quint64(request.count) ? to + 1 - request.count : 0;
        } else {
            from = request.isIncludeTarget ? request.msgID : request.msgID + 1;
            to = from + request.count - 1;
        }
        if (request.count > 0) {
            for (auto it = conv.server.lower_bound(from); it != conv.server.end() && it->first <= to; ++it) {
                conv.local[it->first] = it->second;
            }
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
    const auto it = conv->local.find(msgID);
    if (it == conv->local.end())
        return false;
    out = it->second;
    return true;
}

bool ChatEngine::getNoticeChatMsg(const ClusterID &id, quint64 noticeID, ChatMsgPtr &out) const
{
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.constFind(id);
    if (conv == m_conversations.constEnd())
        return false;
    for (const auto &entry : conv->local) {
        const ChatMsgPtr &msg = entry.second;
        if (msg->type() == ChatMsgType::ClusterNotice
            && msg->decodeFromContent(QStringLiteral("noticeId")).toULongLong() == noticeID) {
            out = msg;
            return true;
        }
    }
    return false;
}

void ChatEngine::saveChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value)
{
    m_recorder.record(QStringLiteral("saveChatMsgExtra"), {toVariant(id), localID, key, value});
    QMutexLocker locker(&m_mutex);
    const auto conv = m_conversations.find(id);
    if (conv == m_conversations.end())
        return;
    for (auto &entry : conv->local) {
        if (entry.second->localID() == localID) {
            entry.second->encodeToExtra(key, value);
            return;
        }
    }
}

void ChatEngine::saveChatMsg(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    m_recorder.record(QStringLiteral("saveChatMsg"), {toVariant(msg->clusterID()), msg->localID()});
    QMutexLocker locker(&m_mutex);
    if (msg->msgID() != 0)
        m_conversations[msg->clusterID()].local[msg->msgID()] = msg;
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
    if (!record || record->unreadCount() == count)
        return;
    record->setUnreadCount(count);
    emit updateSessions({record});
}

void ChatEngine::setNewMsgPending(const ClusterID &id, bool pending)
{
    m_recorder.record(QStringLiteral("setNewMsgPending"), {toVariant(id), pending});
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
    QMetaObject::invokeMethod(
        this, [this, id, ids]() { emit responseMentions(id, ids); }, Qt::QueuedConnection);
}

void ChatEngine::setLastMsgID(const ClusterID &id, quint64 msgID)
{
    m_recorder.record(QStringLiteral("setLastMsgID"), {toVariant(id), msgID});
    if (const SessionPtr record = session(id))
        record->setLastMsgID(msgID);
}

// ---- Pinned messages ----

void ChatEngine::setMessageToTop(const ChatMsgPtr &msg, bool top)
{
    if (!msg)
        return;
    m_recorder.record(QStringLiteral("setMessageToTop"), {toVariant(msg->clusterID()), msg->msgID(), top});
    emit messageToTopChatMsg(msg, top);
    if (top)
        emit stickMessage(msg);
    else
        emit hideStickMessage(msg->clusterID());
}

void ChatEngine::closeStickMessage(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    m_recorder.record(QStringLiteral("closeStickMessage"), {toVariant(msg->clusterID()), msg->msgID()});
    emit hideStickMessage(msg->clusterID());
}

// ---- Files ----

bool ChatEngine::isTransferring(const ChatMsgPtr &msg) const
{
    return msg && m_transferring.contains(msg->localID());
}

void ChatEngine::setTransferring(const ChatMsgPtr &msg, bool transferring)
{
    if (!msg)
        return;
    if (transferring)
        m_transferring.insert(msg->localID());
    else
        m_transferring.remove(msg->localID());
}

QString ChatEngine::safeFileName(const QString &fileID)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9]+)?$"));
    if (plain.match(fileID).hasMatch())
        return fileID;
    return QString::fromLatin1(QCryptographicHash::hash(fileID.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ChatEngine::dataDir() const
{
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
    return QDir(dataDir()).filePath(QStringLiteral("thumbnails/") + safeFileName(fileID));
}

QString ChatEngine::imagePath(const QString &fileID) const
{
    return QDir(dataDir()).filePath(QStringLiteral("images/") + safeFileName(fileID));
}

// ---- Sending ----

ChatMsgPtr ChatEngine::sendText(const ClusterID &id, const QString &text)
{
    return sendMsgContent(id, ChatMsgType::Text, text);
}

ChatMsgPtr ChatEngine::sendMsgContent(const ClusterID &id, ChatMsgType type, const QString &content)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    msg->setType(type);
    msg->setOriginnalType(type);
    msg->setContent(content);
    msg->setTalkerUID(CoreEngine::instance()->myUid());
    msg->setStrTalker(CoreEngine::instance()->myNickname());
    msg->setTime(CoreEngine::instance()->serverTime());
    msg->setSentStatus(ChatMsg::Sending);
    {
        QMutexLocker locker(&m_mutex);
        msg->setLocalID(m_nextLocalID++);
        // Until the server gives it an id the message sorts after everything stored.
        Conversation &conv = m_conversations[id];
        const quint64 last = conv.server.empty() ? FirstMsgID - 1 : conv.server.rbegin()->first;
        msg->setMsgID(last + 1);
        conv.unsent.push_back(msg);
    }
    m_recorder.record(QStringLiteral("send"), {toVariant(id), int(type), content});
    emit receiveChatMsg(msg, true);
    touchSession(msg, false);
    if (m_autoCompleteMs >= 0) {
        QTimer::singleShot(m_autoCompleteMs, this, [this, msg]() {
            if (msg->sentStatus() == ChatMsg::Sending)
                completeSend(msg, true);
        });
    }
    return msg;
}

void ChatEngine::completeSend(const ChatMsgPtr &msg, bool success, uint errorCode)
{
    if (!msg || msg->sentStatus() != ChatMsg::Sending)
        return;
    {
        QMutexLocker locker(&m_mutex);
        Conversation &conv = m_conversations[msg->clusterID()];
        conv.unsent.erase(std::remove(conv.unsent.begin(), conv.unsent.end(), msg), conv.unsent.end());
        if (success) {
            const quint64 last = conv.server.empty() ? FirstMsgID - 1 : conv.server.rbegin()->first;
            msg->setMsgID(last + 1);
            msg->setSentStatus(ChatMsg::Sent);
            conv.server[msg->msgID()] = msg;
            conv.local[msg->msgID()] = msg;
        } else {
            msg->setSentStatus(ChatMsg::SendFailed);
            if (errorCode != 0)
                msg->encodeToExtra(QStringLiteral("errorCode"), errorCode);
        }
    }
    if (success)
        emit msgSendSuccess(msg, msg->localID(), false);
    else
        emit msgSendFailure(msg, msg->localID());
    touchSession(msg, false);
}

// ---- Feeding ----

SessionPtr ChatEngine::addSession(const Session &session)
{
    SessionPtr record;
    bool added = false;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionLocked(session.clusterID());
        if (record) {
            *record = session;
        } else {
            record = std::make_shared<Session>(session);
            m_sessions.push_back(record);
            added = true;
        }
    }
    if (added)
        emit addSessions({record});
    else
        emit updateSessions({record});
    return record;
}

void ChatEngine::changeSessions(const std::vector<Session> &sessions)
{
    Sessions changed;
    {
        QMutexLocker locker(&m_mutex);
        for (const Session &session : sessions) {
            if (const SessionPtr record = sessionLocked(session.clusterID())) {
                *record = session;
                changed.push_back(record);
            }
        }
    }
    if (!changed.empty())
        emit updateSessions(changed);
}

ChatMsgPtr ChatEngine::addMessage(const ChatMsg &msg, bool toLocal)
{
    auto stored = std::make_shared<ChatMsg>(msg);
    QMutexLocker locker(&m_mutex);
    Conversation &conv = m_conversations[msg.clusterID()];
    if (stored->msgID() == 0)
        stored->setMsgID(conv.server.empty() ? FirstMsgID : conv.server.rbegin()->first + 1);
    if (stored->localID() == 0)
        stored->setLocalID(m_nextLocalID++);
    else
        m_nextLocalID = std::max(m_nextLocalID, stored->localID() + 1);
    conv.server[stored->msgID()] = stored;
    if (toLocal)
        conv.local[stored->msgID()] = stored;
    if (const SessionPtr record = sessionLocked(msg.clusterID())) {
        if (stored->msgID() >= record->lastMsgID())
            record->setLastMsg(*stored);
    }
    return stored;
}

ChatMsgPtr ChatEngine::receiveMessage(const ChatMsg &msg)
{
    const ChatMsgPtr stored = addMessage(msg, true);
    emit receiveChatMsg(stored, false);
    const bool mine = stored->talkerUID() == CoreEngine::instance()->myUid();
    touchSession(stored, !mine && m_currentChat != stored->clusterID());
    return stored;
}

void ChatEngine::touchSession(const ChatMsgPtr &msg, bool countUnread)
{
    SessionPtr record;
    bool added = false;
    {
        QMutexLocker locker(&m_mutex);
        record = sessionLocked(msg->clusterID());
        if (!record) {
            record = std::make_shared<Session>(msg->clusterID());
            m_sessions.push_back(record);
            added = true;
        }
        record->setLastMsg(*msg);
        if (countUnread) {
            record->setUnreadCount(record->unreadCount() + 1);
            if (record->topMsgID() == 0)
                record->setTopMsgID(msg->msgID());
            if (msg->isMentionMe())
                record->setIsMentionMe(true);
        }
    }
    if (added)
        emit addSessions({record});
    else
        emit updateSessions({record});
}

void ChatEngine::emitInitComplete()
{
    emit initComplete();
}

void ChatEngine::reset()
{
    {
        QMutexLocker locker(&m_mutex);
        m_conversations.clear();
        m_sessions.clear();
        m_pending.clear();
        m_nextKey = 1;
        m_nextLocalID = 1;
    }
    m_newMsgPending.clear();
    m_transferring.clear();
    m_currentChat = ClusterID();
    m_currentTabItem = 0;
    m_autoRespond = true;
    m_autoCompleteMs = -1;
    m_loadSessionAvailable = true;
    m_dataDir.clear();
    m_recorder.clear();
}

} // namespace KivEngine
