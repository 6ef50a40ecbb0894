/*
 * Builds and stores outgoing messages, settles them as sent, failed or timed out, and takes in
 * messages and sessions from the server's side. The send methods fill a ChatMsg and pass it to
 * startSend, which stores it as Sending and, unless m_sendAnswer is Hold, schedules settleSend. A
 * success moves it into the conversation's server store under a new message id; other answers
 * leave it in the local store. Incoming messages go through addMessage, then recordInSession and
 * announce update the session list. Conversations and sessions are changed under m_mutex, and
 * signals follow once it is released.
 */
#include "ChatEngine.h"

#include "ChatEngineRecords.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>
#include <QtDebug>

#include <algorithm>

// Sending and feeding: what the user sends, and the messages, pages and answers the server's side
// brings in.
namespace KivEngine {

using namespace ChatEngineRecords;

// ---- Sending ----

ChatMsgPtr ChatEngine::sendText(const ClusterID &id, const QString &text, const std::vector<quint64> &mentions,
                                quint64 quoteMsgID, const QString &extra, int option)
{
    m_recorder.record(QStringLiteral("sendText"),
                      {toVariant(id), text, int(mentions.size()), quoteMsgID, extra, option});
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setType(ChatMsgType::Text);
    msg.setOriginnalType(ChatMsgType::Text);
    msg.setContent(text);
    msg.setMentions(mentions);
    msg.setQuoteMsgID(quoteMsgID);
    msg.setTime(CoreEngine::instance()->serverTime());
    // An extra that yields no JSON members is silently left out, and the text is still sent.
    if (!jsonObjectFromText(extra).isEmpty())
        msg.setExtra(extra);
    int found = 0;
    for (const QString &word : m_sensitiveWords) {
        // Counts words, not occurrences: a word found twice in the text adds one. Empty entries
        // are skipped because every string contains the empty string.
        if (!word.isEmpty() && text.contains(word, Qt::CaseInsensitive))
            ++found;
    }
    if (found > 0) {
        // The count adds up per conversation. A match only reports; the message goes out unchanged
        // below.
        m_capturedSensitive[id] += found;
        later([this, id, infoType = m_sensitiveInfoType]() { emit capturedSensitiveInfo(id, infoType); });
    }
    return startSend(msg);
}

ChatMsgPtr ChatEngine::sendMsgContent(int type, const ClusterID &id, uint time, const QString &content,
                                      const QString &extra, quint64 quoteMsgID, const QString &param, int option)
{
    m_recorder.record(QStringLiteral("sendMsgContent"),
                      {type, toVariant(id), time, content, extra, quoteMsgID, param, option});
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setType(ChatMsgType(type));
    msg.setOriginnalType(ChatMsgType(type));
    msg.setContent(content);
    msg.setQuoteMsgID(quoteMsgID);
    // The caller's time is used here, where the other send methods take the server's.
    msg.setTime(time);
    if (!extra.isEmpty() && jsonObjectFromText(extra).isEmpty())
        qWarning() << "the extra of a sent message is no JSON object:" << extra;
    else
        msg.setExtra(extra);
    return startSend(msg);
}

// Describes a local file as a message. A path that is no file is only logged: the message is still
// built, with a size of 0. The full path stays in extra as localPath, where reuploadFile and
// batchSaveAs look for it.
ChatMsg ChatEngine::fileMessage(const ClusterID &id, ChatMsgType type, const QString &path, quint64 quoteMsgID)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        qWarning() << "sending a file that cannot be read:" << path;
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.encodeToContent(QStringLiteral("fileName"), file.fileName());
    msg.encodeToContent(QStringLiteral("fileSize"), file.isFile() ? file.size() : qint64(0));
    msg.encodeToExtra(QStringLiteral("localPath"), path);
    msg.setQuoteMsgID(quoteMsgID);
    msg.setTime(CoreEngine::instance()->serverTime());
    return msg;
}

ChatMsgPtr ChatEngine::sendImage(const ClusterID &id, const QUrl &image, quint64 quoteMsgID)
{
    m_recorder.record(QStringLiteral("sendImage"), {toVariant(id), image, quoteMsgID});
    ChatMsg msg = fileMessage(id, ChatMsgType::Image, image.toLocalFile(), quoteMsgID);
    // Must come before startSend, which stores its own copy: a fileId added later would not reach
    // the stored message. A URL that is not local gives an empty path, which is logged by
    // fileMessage and skipped here.
    keepSentPicture(msg, image.toLocalFile());
    return startSend(msg);
}

ChatMsgPtr ChatEngine::sendFile(const ClusterID &id, int fileKind, const QString &path, quint64 quoteMsgID, int option)
{
    m_recorder.record(QStringLiteral("sendFile"), {toVariant(id), fileKind, path, quoteMsgID, option});
    return startSend(fileMessage(id, ChatMsgType::File, path, quoteMsgID));
}

ChatMsgPtr ChatEngine::sendObjectImage(const ClusterID &id, const QUrl &image, qulonglong value1, qulonglong value2,
                                       quint64 quoteMsgID)
{
    m_recorder.record(QStringLiteral("sendObjectImage"), {toVariant(id), image, value1, value2, quoteMsgID});
    ChatMsg msg = fileMessage(id, ChatMsgType::Image, image.toLocalFile(), quoteMsgID);
    keepSentPicture(msg, image.toLocalFile());
    // As text: JSON numbers do not hold every 64-bit value.
    msg.encodeToContent(QStringLiteral("objectValue1"), QString::number(value1));
    msg.encodeToContent(QStringLiteral("objectValue2"), QString::number(value2));
    return startSend(msg);
}

void ChatEngine::keepSentPicture(ChatMsg &msg, const QString &path)
{
    // Under an id of its own, as the server's pictures are: the rows find it through the
    // content's "fileId" (imagePath, thumbnailPath).
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A fresh UUID per send keeps two sends of one picture apart, and the target names are new,
    // which matters because QFile::copy does not overwrite.
    const QString fileId = QStringLiteral("sent-") + QUuid::createUuid().toString(QUuid::Id128);
    msg.encodeToContent(QStringLiteral("fileId"), fileId);
    // The original file is copied unscaled to both places, so the thumbnail of a sent picture has
    // its full size. A failed copy is logged and the fileId stays in the content.
    for (const QString &target : {imagePath(fileId), thumbnailPath(fileId)}) {
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            qWarning() << "a sent picture cannot be kept in the cache, id" << fileId;
    }
}

ChatMsgPtr ChatEngine::sendCustomMsg(int type, const ClusterID &id, const QString &content, const QString &extra,
                                     const std::vector<quint64> &ids, int option)
{
    m_recorder.record(QStringLiteral("sendCustomMsg"),
                      {type, toVariant(id), content, extra, int(ids.size()), option});
    ChatMsg msg = newMessage(id, ChatMsgType(type));
    msg.setContent(content);
    if (!jsonObjectFromText(extra).isEmpty())
        msg.setExtra(extra);
    // The uids are whom the message notifies, as a text's mentions are.
    if (!ids.empty())
        msg.setMentions(ids);
    return startSend(msg);
}

// Sets what is known before sending; startSend adds the sender, the local id and the Sending
// state.
ChatMsg ChatEngine::newMessage(const ClusterID &id, ChatMsgType type)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.setTime(CoreEngine::instance()->serverTime());
    return msg;
}

ChatMsgPtr ChatEngine::sendDiskItem(int kind, const ClusterID &id, quint64 fileId, const QString &name)
{
    // The recorded name is built from kind, so 2 gives sendDiskItemType2. The three public methods
    // therefore do not record anything themselves.
    m_recorder.record(QStringLiteral("sendDiskItemType%1").arg(kind), {toVariant(id), fileId, name});
    ChatMsg msg = newMessage(id, ChatMsgType::File);
    msg.encodeToContent(QStringLiteral("fileName"), name);
    // As text: JSON numbers do not hold every 64-bit value.
    msg.encodeToContent(QStringLiteral("fileId"), QString::number(fileId));
    msg.encodeToContent(QStringLiteral("diskType"), kind);
    return startSend(msg);
}

ChatMsgPtr ChatEngine::sendDiskItemType1(const ClusterID &id, quint64 fileId, const QString &name)
{
    return sendDiskItem(1, id, fileId, name);
}

ChatMsgPtr ChatEngine::sendDiskItemType2(const ClusterID &id, quint64 fileId, const QString &name)
{
    return sendDiskItem(2, id, fileId, name);
}

ChatMsgPtr ChatEngine::sendDiskItemType3(const ClusterID &id, quint64 fileId, const QString &name)
{
    return sendDiskItem(3, id, fileId, name);
}

// No file name is stored, so batchSaveAs falls back to the name of the cached picture. schoolUid
// is only recorded.
ChatMsgPtr ChatEngine::sendOrgDiskImage(const ClusterID &id, qint64 fileId, quint64 schoolUid, quint64 orgDiskId)
{
    m_recorder.record(QStringLiteral("sendOrgDiskImage"), {toVariant(id), fileId, schoolUid, orgDiskId});
    ChatMsg msg = newMessage(id, ChatMsgType::Image);
    msg.encodeToContent(QStringLiteral("fileId"), QString::number(fileId));
    msg.encodeToContent(QStringLiteral("orgDiskId"), QString::number(orgDiskId));
    return startSend(msg);
}

ChatMsgPtr ChatEngine::sendOrgDiskFile(const ClusterID &id, int type, quint64 fileId, const QString &name,
                                       quint64 size, int transitionState, const QString &previewImg,
                                       const QString &duration, quint64 schoolUid, quint64 orgDiskId, bool alias)
{
    m_recorder.record(QStringLiteral("sendOrgDiskFile"), {toVariant(id), type, fileId, name, size, transitionState,
                                                          previewImg, duration, schoolUid, orgDiskId, alias});
    ChatMsg msg = newMessage(id, ChatMsgType::File);
    msg.encodeToContent(QStringLiteral("fileName"), name);
    // The size is text here but a number in fileMessage, so a reader of fileSize has to accept
    // both forms.
    msg.encodeToContent(QStringLiteral("fileSize"), QString::number(size));
    msg.encodeToContent(QStringLiteral("fileId"), QString::number(fileId));
    msg.encodeToContent(QStringLiteral("orgDiskId"), QString::number(orgDiskId));
    return startSend(msg);
}

// Stores the message, announces it and schedules its answer. The caller gets a copy separate from
// the one the signals carried, so changing it affects neither the slots nor the store.
ChatMsgPtr ChatEngine::startSend(ChatMsg msg)
{
    auto *core = CoreEngine::instance();
    msg.setTalkerUID(core->myUid());
    msg.setStrTalker(core->myNickname());
    msg.setSentStatus(ChatMsg::Sending);
    ChatMsgPtr sent;
    {
        QMutexLocker locker(&m_mutex);
        Conversation &conv = m_conversations[msg.clusterID()];
        msg.setLocalID(m_nextLocalID++);
        // Its place: right after the newest message of the conversation.
        msg.setMsgID(conv.server.empty() ? FirstMsgID - 1 : conv.server.rbegin()->first);
        auto stored = std::make_shared<ChatMsg>(msg);
        conv.local[StoreKey(stored->msgID(), stored->localID())] = stored;
        sent = copyOf(stored);
    }
    // Emitted after the locked block, so a slot that calls back into the engine does not meet the
    // mutex held.
    emit receiveChatMsg(sent, true);
    touchSession(sent, false);
    if (m_sendAnswer != SendAnswer::Hold) {
        const quint64 localID = sent->localID();
        const SendAnswer answer = m_sendAnswer;
        const uint errorCode = m_sendErrorCode;
        // Answer, code and delay are fixed now; a setSendAnswer made afterwards affects later
        // sends only.
        later([this, localID, answer, errorCode]() { settleSend(localID, answer, errorCode); }, m_sendDelayMs);
    }
    return copyOf(sent);
}

// Sets how later sends are answered. Hold schedules nothing, and a negative delay counts as 0.
void ChatEngine::setSendAnswer(SendAnswer answer, uint errorCode, int delayMs)
{
    m_sendAnswer = answer;
    m_sendErrorCode = errorCode;
    m_sendDelayMs = qMax(0, delayMs);
}

bool ChatEngine::completeSend(quint64 localID, bool success, uint errorCode)
{
    return settleSend(localID, success ? SendAnswer::Succeed : SendAnswer::Fail, errorCode);
}

bool ChatEngine::timeOutSend(quint64 localID)
{
    return settleSend(localID, SendAnswer::TimeOut, 0);
}

// Gives a Sending message its outcome and returns whether there was one to settle. A second answer
// for the same local id finds it no longer Sending and returns false, without a signal.
bool ChatEngine::settleSend(quint64 localID, SendAnswer answer, uint errorCode)
{
    if (answer == SendAnswer::Hold)
        return false;
    ChatMsgPtr settled;
    {
        QMutexLocker locker(&m_mutex);
        for (auto conv = m_conversations.begin(); conv != m_conversations.end() && !settled; ++conv) {
            for (auto it = conv->local.begin(); it != conv->local.end(); ++it) {
                // A copy of the shared pointer, not a reference: the erase below destroys the
                // map's own pointer, and the message must outlive it.
                const ChatMsgPtr msg = it->second;
                if (it->first.second != localID || msg->sentStatus() != ChatMsg::Sending)
                    continue;
                if (answer == SendAnswer::Succeed) {
                    // The key holds the message id, so the entry is taken out and put back under
                    // the new one. With 10004 as the newest server id, local id 7 moves from
                    // (10004, 7) to (10005, 0). Both stores then share one object, so a change
                    // shows in both.
                    conv->local.erase(it);
                    msg->setMsgID(conv->server.empty() ? FirstMsgID : conv->server.rbegin()->first + 1);
                    msg->setSentStatus(ChatMsg::Sent);
                    conv->server[msg->msgID()] = msg;
                    conv->local[StoreKey(msg->msgID(), 0)] = msg;
                    if (const SessionPtr record = sessionLocked(msg->clusterID()))
                        record->setSvrIndex(std::max(record->svrIndex(), msg->msgID()));
                } else {
                    msg->setSentStatus(ChatMsg::SendFailed);
                    // A timeout also becomes SendFailed, and so can be resent, but it carries no
                    // error code.
                    if (answer == SendAnswer::Fail)
                        msg->encodeToExtra(QStringLiteral("errorCode"), errorCode);
                }
                settled = copyOf(msg);
                // Needed after the erase, which has made the iterator invalid; the outer loop then
                // stops because settled is set.
                break;
            }
        }
    }
    if (!settled)
        return false;
    switch (answer) {
    case SendAnswer::Succeed:
        emit msgSendSuccess(settled, localID, false);
        break;
    case SendAnswer::Fail:
        emit msgSendFailure(settled, localID);
        break;
    // Only TimeOut gets here, as Hold returned at the start.
    default:
        emit msgSendTimeout(settled, localID);
        break;
    }
    // Sent, it is the conversation's newest message; failed, it changes the list only where
    // it is the last one.
    if (answer == SendAnswer::Succeed)
        touchSession(settled, false);
    else
        followLastMessage(settled);
    return true;
}

// ---- Feeding ----

void ChatEngine::completeInit()
{
    // Set before the signal, so slots that ask find the engine ready.
    m_initComplete = true;
    emit initComplete();
}

// A known session is overwritten in place rather than replaced, so whoever holds its pointer sees
// the new values. The signal tells the list whether it gained a row or only has to refresh one.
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
            // Sessions the engine does not hold are passed over, not added; if none is known, no
            // signal goes out.
            if (const SessionPtr record = sessionLocked(session.clusterID())) {
                *record = session;
                changed.push_back(record);
            }
        }
    }
    if (!changed.empty())
        emit updateSessions(changed);
}

// Stores a message without emitting anything. It holds the mutex to its end, so callers must have
// released theirs. toLocal matters for sent messages only; others always go to the local store.
ChatMsgPtr ChatEngine::addMessage(const ChatMsg &msg, bool toLocal)
{
    auto stored = std::make_shared<ChatMsg>(msg);
    QMutexLocker locker(&m_mutex);
    Conversation &conv = m_conversations[msg.clusterID()];
    // A missing or already used local id is replaced. One that is kept pushes the counter past it:
    // with the counter at 12, local id 40 makes the next one 41, so it is not given out again.
    if (stored->localID() == 0 || findLocked(msg.clusterID(), stored->localID(), 0))
        stored->setLocalID(m_nextLocalID++);
    else
        m_nextLocalID = std::max(m_nextLocalID, stored->localID() + 1);
    if (stored->sentStatus() == ChatMsg::Sent) {
        if (stored->msgID() == 0)
            stored->setMsgID(conv.server.empty() ? FirstMsgID : conv.server.rbegin()->first + 1);
        conv.server[stored->msgID()] = stored;
        if (toLocal)
            conv.local[StoreKey(stored->msgID(), 0)] = stored;
    } else {
        // One of the user's messages that never reached the server: in the local store only,
        // after the message it was sent after.
        if (stored->msgID() == 0)
            stored->setMsgID(conv.server.empty() ? FirstMsgID - 1 : conv.server.rbegin()->first);
        conv.local[StoreKey(stored->msgID(), stored->localID())] = stored;
    }
    if (const SessionPtr record = sessionLocked(msg.clusterID())) {
        // Equal ids count as newer, because an unsent message carries the id of the message it
        // follows. showAsLast then keeps the session's newest id unless the message was sent. No
        // session is created here.
        if (stored->msgID() >= record->lastMsgID())
            showAsLast(*record, *stored);
        // The server's newest index follows every id it gave.
        if (stored->sentStatus() == ChatMsg::Sent && stored->msgID() > record->svrIndex())
            record->setSvrIndex(stored->msgID());
    }
    return copyOf(stored);
}

ChatMsgPtr ChatEngine::receiveMessage(const ChatMsg &msg)
{
    // Only a sent message with a server id can be recognised as a repeat; others go straight to
    // addMessage. The check has its own locked block, since addMessage takes the mutex itself.
    if (msg.msgID() != 0 && msg.sentStatus() == ChatMsg::Sent) {
        ChatMsgPtr again;
        {
            QMutexLocker locker(&m_mutex);
            const auto conv = m_conversations.constFind(msg.clusterID());
            if (conv != m_conversations.constEnd()) {
                const auto it = conv->server.find(msg.msgID());
                if (it != conv->server.end())
                    again = copyOf(it->second);
            }
        }
        if (again) {
            // Delivered again (as after a reconnection): reported as it stands, nothing changes,
            // and the list does not follow it.
            emit receiveChatMsg(copyOf(again), false);
            return again;
        }
    }
    const ChatMsgPtr stored = addMessage(msg, true);
    // Unread: a message of a conversation not in front, or one that comes while the open one
    // already holds unseen messages. Counted before the list hears of it, as the list reads
    // the count then.
    const bool mine = stored->talkerUID() == CoreEngine::instance()->myUid();
    const ClusterID &id = stored->clusterID();
    const SessionTouch touch = recordInSession(stored, !mine && (m_currentChat != id || isNewMsgPending(id)));
    // A new message asks the list to follow it while the user is at its end.
    emit receiveChatMsg(copyOf(stored), true);
    announce(touch);
    emit noticeChatMsg(copyOf(stored));
    return stored;
}

void ChatEngine::touchSession(const ChatMsgPtr &msg, bool countUnread)
{
    announce(recordInSession(msg, countUnread));
}

// Updates the session under the mutex but emits nothing; the result tells announce which signal to
// send. This lets receiveMessage emit receiveChatMsg between the two. A conversation without a
// session gets one here.
ChatEngine::SessionTouch ChatEngine::recordInSession(const ChatMsgPtr &msg, bool countUnread)
{
    QMutexLocker locker(&m_mutex);
    SessionTouch touch{sessionLocked(msg->clusterID()), false};
    if (!touch.record) {
        touch.record = std::make_shared<Session>(msg->clusterID());
        m_sessions.push_back(touch.record);
        touch.added = true;
    }
    Session &record = *touch.record;
    showAsLast(record, *msg);
    if (countUnread) {
        record.setUnreadCount(record.unreadCount() + 1);
        // topMsgID keeps the first unread message: if 10005 and then 10006 arrive, it stays 10005
        // while the count reaches 2.
        if (record.topMsgID() == 0)
            record.setTopMsgID(msg->msgID());
        if (msg->isMentionMe())
            record.setIsMentionMe(true);
    }
    return touch;
}

void ChatEngine::announce(const SessionTouch &touch)
{
    if (touch.added)
        emit addSessions({touch.record});
    else
        emit updateSessions({touch.record});
}

void ChatEngine::reset()
{
    ++m_generation;
    {
        QMutexLocker locker(&m_mutex);
        // These must go together with the counters below. Local ids start at 1 again, so entries
        // left in m_transferring, m_downloadTargets or m_sendsAfterTransfer would attach
        // themselves to new messages.
        m_conversations.clear();
        m_sessions.clear();
        m_pending.clear();
        m_transferring.clear();
        m_evaluations.clear();
        m_downloadTargets.clear();
        m_sendsAfterTransfer.clear();
        m_nextKey = 1;
        m_nextBatchTask = 1;
        m_nextLocalID = 1;
    }
    m_newMsgPending.clear();
    m_currentChat = ClusterID();
    m_currentTabItem = 0;
    m_initComplete = false;
    m_autoRespond = true;
    // Back to Hold: after a reset, sends stay at Sending until setSendAnswer picks another answer
    // or they are settled by hand.
    m_sendAnswer = SendAnswer::Hold;
    m_sendErrorCode = 0;
    m_sendDelayMs = 0;
    m_sensitiveWords.clear();
    m_sensitiveInfoType = 0;
    m_capturedSensitive.clear();
    m_translator = nullptr;
    m_loadSessionAvailable = true;
    m_dataDir.clear();
    m_serverFiles.clear();
    m_recorder.clear();
    // Held readers go on last, with the store emptied.
    holdWorkerQueries(false);
}

} // namespace KivEngine
