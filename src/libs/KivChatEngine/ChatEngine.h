#pragma once

#include "kivchatengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <vector>

namespace KivEngine {

// Conversations and messages. The local store may have holes; requestChatMsgs fills them from
// the (simulated) server and answers on a later event-loop turn.
class KIVCHATENGINE_EXPORT ChatEngine : public QObject
{
    Q_OBJECT
public:
    static ChatEngine *instance();

    // Conversations.
    void sessions(Sessions &out) const;
    SessionPtr session(const ClusterID &id) const;
    // A record for a course conversation that is not listed yet; it is listed from now on.
    SessionPtr loadSession(const ClusterID &id);
    void removeSession(const ClusterID &id);
    void setCurrentChat(const ClusterID &current, const ClusterID &previous);
    ClusterID currentChat() const { return m_currentChat; }

    // Local store; the three calls below are safe from any thread.
    void queryChatMsgs(const ClusterID &id, ChatMsgs &out, quint64 fromMsgID, quint64 toMsgID) const;
    void queryChatMsgsBefore(const ClusterID &id, ChatMsgs &out, int count, quint64 msgID) const;
    // Asks the server for count ids ending at (isForward) or starting from msgID; returns the key
    // that responseChatMsgs carries.
    uint requestChatMsgs(const ClusterID &id, quint64 msgID, quint8 count, bool isForward, bool isIncludeTarget);

    bool getChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &out) const;
    bool getNoticeChatMsg(const ClusterID &id, quint64 noticeID, ChatMsgPtr &out) const;
    void saveChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value);
    void saveChatMsg(const ChatMsgPtr &msg);

    // Read state.
    void reportReadPosition(const ClusterID &id, quint64 msgID);
    void setTopMsgID(const ClusterID &id, quint64 msgID);
    void setUnreadCount(const ClusterID &id, uint count);
    void setNewMsgPending(const ClusterID &id, bool pending);
    bool isNewMsgPending(const ClusterID &id) const;
    void setMentionMe(const ClusterID &id, bool mention);
    void requestMentions(const ClusterID &id, quint64 fromMsgID);
    void setLastMsgID(const ClusterID &id, quint64 msgID);
    int currentTabItem() const { return m_currentTabItem; }
    void setCurrentTabItem(int tab) { m_currentTabItem = tab; }

    // Pinned messages.
    void setMessageToTop(const ChatMsgPtr &msg, bool top);
    void closeStickMessage(const ChatMsgPtr &msg);

    // Files.
    bool isTransferring(const ChatMsgPtr &msg) const;
    // Local paths of a file's pictures; they may not exist. An id that is no plain file name
    // (path separators, "..") is hashed, so the path never leaves the engine's folder.
    QString thumbnailPath(const QString &fileID) const;
    QString imagePath(const QString &fileID) const;

    // Sending: the message enters the store in state Sending; completeSend settles it.
    ChatMsgPtr sendText(const ClusterID &id, const QString &text);
    ChatMsgPtr sendMsgContent(const ClusterID &id, ChatMsgType type, const QString &content);

    // ---- Feeding the stand-in (host start-up, tests, demo) ----
    void setDataDir(const QString &dir);
    QString dataDir() const;
    // Lists a conversation and returns the shared record the engine keeps for it.
    SessionPtr addSession(const Session &session);
    // Several listed conversations change at once (as after a reconnection): each record takes
    // the given values, then one updateSessions carries them all. Unlisted ones are skipped.
    void changeSessions(const std::vector<Session> &sessions);
    // A message the server holds; with toLocal it is in the local store too.
    ChatMsgPtr addMessage(const ChatMsg &msg, bool toLocal = true);
    // A message arriving now: stored, the conversation updated, receiveChatMsg and updateSessions.
    ChatMsgPtr receiveMessage(const ChatMsg &msg);
    // The server's verdict on a message in state Sending.
    void completeSend(const ChatMsgPtr &msg, bool success, uint errorCode = 0);
    // With auto-respond off, server answers wait for flushRequests.
    void setAutoRespond(bool on) { m_autoRespond = on; }
    void flushRequests();
    // Sends settle by themselves after the delay (ms); -1 leaves them to completeSend.
    void setAutoCompleteSends(int delayMs) { m_autoCompleteMs = delayMs; }
    // Off: loadSession finds no stored record for a course conversation.
    void setLoadSessionAvailable(bool available) { m_loadSessionAvailable = available; }
    void setTransferring(const ChatMsgPtr &msg, bool transferring);
    void emitInitComplete();
    CallRecorder &recorder() { return m_recorder; }
    void reset();

signals:
    void initComplete();
    void clearAllChatMsg();
    void addSessions(const KivEngine::Sessions &sessions);
    void updateSessions(const KivEngine::Sessions &sessions);
    void deleteSessions(const KivEngine::Sessions &sessions);
    void receiveChatMsg(const KivEngine::ChatMsgPtr &msg, bool isNeedToBottom);
    void updateChatMsgs(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    void deleteChatMsg(const KivEngine::ChatMsgPtr &msg);
    void undoChatMsg(const KivEngine::ChatMsgPtr &msg);
    void shieldingChatMsg(const KivEngine::ChatMsgPtr &msg);
    void recoverChatMsg(const KivEngine::ChatMsgPtr &msg);
    void clearPlayedStatus(const KivEngine::ChatMsgPtr &msg);
    void msgSendTimeout(const KivEngine::ChatMsgPtr &msg, qulonglong bizLocalID);
    void msgSendSuccess(const KivEngine::ChatMsgPtr &msg, qulonglong bizLocalID, bool replaceMsg = false);
    void msgSendFailure(const KivEngine::ChatMsgPtr &msg, qulonglong bizLocalID);
    void updateTranslate(const KivEngine::ChatMsgPtr &msg, KivEngine::TranslateState state, const QString &dest);
    void updateTranslateDisplayStatus(const KivEngine::ChatMsgPtr &msg);
    void updateFraudComplaintsTip(const KivEngine::ChatMsgPtr &msg);
    void updateMessageToTopAck(const KivEngine::ChatMsgPtr &msg, const KivEngine::ChatMsgPtr &destMsg);
    void updateTransferProcess(const KivEngine::ChatMsgPtr &msg, const QString &speed, const QString &remainingTime,
                               qlonglong transferSize, qlonglong totalSize);
    void updateTransferStatus(const KivEngine::ChatMsgPtr &msg, int errorNo);
    void responseChatMsgs(const KivEngine::ClusterID &id, quint64 localMsgID, int num, bool isForward,
                          bool isIncludeTarget, uint key);
    void responseMentions(const KivEngine::ClusterID &id, const std::vector<quint64> &msgIDs);
    void resetChatMsg(const KivEngine::ClusterID &id);
    void stickMessage(const KivEngine::ChatMsgPtr &msg);
    void messageToTopChatMsg(const KivEngine::ChatMsgPtr &msg, bool isTop);
    void hideStickMessage(const KivEngine::ClusterID &id);
    void capturedSensitiveInfo(const KivEngine::ClusterID &id, int count);

private:
    explicit ChatEngine(QObject *parent = nullptr);

    struct Request
    {
        ClusterID id;
        quint64 msgID = 0;
        int count = 0;
        bool isForward = true;
        bool isIncludeTarget = true;
        uint key = 0;
    };
    struct Conversation
    {
        std::map<quint64, ChatMsgPtr> local;  // by msgID; may have holes
        std::map<quint64, ChatMsgPtr> server; // by msgID; complete
        std::vector<ChatMsgPtr> unsent;       // own messages without a server id yet
    };

    void answer(const Request &request);
    SessionPtr sessionLocked(const ClusterID &id) const;
    void touchSession(const ChatMsgPtr &msg, bool countUnread);
    static QString safeFileName(const QString &fileID);

    mutable QMutex m_mutex; // guards m_conversations, m_sessions, m_pending and m_nextKey
    QHash<ClusterID, Conversation> m_conversations;
    std::vector<SessionPtr> m_sessions;
    QHash<ClusterID, bool> m_newMsgPending;
    QSet<quint64> m_transferring; // local ids
    std::vector<Request> m_pending;
    uint m_nextKey = 1;
    quint64 m_nextLocalID = 1;
    ClusterID m_currentChat;
    int m_currentTabItem = 0;
    bool m_autoRespond = true;
    int m_autoCompleteMs = -1;
    bool m_loadSessionAvailable = true;
    QString m_dataDir;
    mutable CallRecorder m_recorder; // queries are recorded too
};

} // namespace KivEngine
