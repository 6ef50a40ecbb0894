#pragma once

#include "AssistantEvaluateInfo.h"
#include "kivchatengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>
#include <KivUtils/FileTransferStatus.h>

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace KivEngine {

// Conversations and messages. The local store may have holes; requestChatMsgs fills them from
// the (simulated) server and answers on a later event-loop turn.
//
// Messages are the engine's own: every message it hands out, by a query or a signal, is a copy
// that nobody else holds, as a row read from a database would be, so a worker thread can read
// what it was given while the GUI thread saves, sends and recalls. Conversation records are
// shared: the list holds the very records the engine keeps and changes on the GUI thread.
//
// Every signal comes from an operation that first changes the store: the pages' requests
// (recall, block, pin, translate, ...) are answered on a later event-loop turn, and the feeding
// functions below stand for what the server reports.
class KIVCHATENGINE_EXPORT ChatEngine : public QObject
{
    Q_OBJECT
public:
    static ChatEngine *instance();

    // Conversations (GUI thread).
    void sessions(Sessions &out) const;
    SessionPtr session(const ClusterID &id) const;
    // A record for a course conversation that is not listed yet; it is listed from now on.
    SessionPtr loadSession(const ClusterID &id);
    void removeSession(const ClusterID &id);
    // The record of a conversation the user opens; one it has none of is made now, as a message
    // to it would, and listed (addSessions).
    SessionPtr openSession(const ClusterID &id);
    // A conversation with a pinned message the user has not closed reports it (stickMessage).
    void setCurrentChat(const ClusterID &current, const ClusterID &previous);
    ClusterID currentChat() const { return m_currentChat; }

    // Local store; safe from any thread.
    void queryChatMsgs(const ClusterID &id, ChatMsgs &out, quint64 fromMsgID, quint64 toMsgID) const;
    void queryChatMsgsBefore(const ClusterID &id, ChatMsgs &out, int count, quint64 msgID) const;
    // Asks the server for count ids ending at (isForward) or starting from msgID; returns the key
    // that responseChatMsgs carries.
    uint requestChatMsgs(const ClusterID &id, quint64 msgID, quint8 count, bool isForward, bool isIncludeTarget);
    bool getChatMsg(const ClusterID &id, quint64 msgID, ChatMsgPtr &out) const;
    // The message of a class notice, found by its extra "contentID".
    bool getNoticeChatMsg(const ClusterID &id, quint64 noticeID, ChatMsgPtr &out) const;
    // Stores one key of a stored message's extra; the caller keeps its own copy in step.
    void saveChatMsgExtra(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value);
    // Stores a message as the caller holds it (by its local id).
    void saveChatMsg(const ChatMsgPtr &msg);

    // Read state.
    void reportReadPosition(const ClusterID &id, quint64 msgID);
    void setTopMsgID(const ClusterID &id, quint64 msgID);
    void setUnreadCount(const ClusterID &id, uint count);
    void setNewMsgPending(const ClusterID &id, bool pending);
    bool isNewMsgPending(const ClusterID &id) const;
    void setMentionMe(const ClusterID &id, bool mention);
    void requestMentions(const ClusterID &id, quint64 fromMsgID);
    // Raises the conversation's newest id; an id no message of the server has is ignored.
    void setLastMsgID(const ClusterID &id, quint64 msgID);
    int currentTabItem() const { return m_currentTabItem; }
    void setCurrentTabItem(int tab) { m_currentTabItem = tab; }

    // Requests of the pages, answered on a later turn. The engine judges them by its own
    // records, as the server does: a recall only of the user's own sent message in a conversation
    // the user belongs to, within a day for an ordinary member of a course (class notices and
    // teachers have no limit; the page's timeLimit is recorded only); a block only by a teacher
    // of the class, of a sender it may block (ClusterInfo::mayBlock). Refusals are logged.
    void requestUndoChatMsg(const ChatMsgPtr &msg, int timeLimit);
    void requestShieldingChatMsg(const ChatMsgPtr &msg, bool recover);
    void translateChatMsg(const ChatMsgPtr &msg, const QString &text, const QString &from, const QString &to);
    // 1 shows the stored translation, 2 hides it.
    void setTranslateDisplayStatus(const ChatMsgPtr &msg, int status);
    // Writes "IsPlayed" into the stored message and into msg; clearing it reports
    // clearPlayedStatus.
    void setAudioPlayed(const ChatMsgPtr &msg, bool played);

    // Pinned messages: one pin per conversation, shared with ContactsEngine::topMessageInfo.
    void setMessageToTop(const ChatMsgPtr &msg, bool top);
    // Hides the pin for this user only.
    void closeStickMessage(const ChatMsgPtr &msg);

    // Ratings of assistant answers.
    void saveAssistantEvaluateInfo(const AssistantEvaluateInfoPtr &info);
    bool assistantEvaluateInfo(const ClusterID &id, quint64 msgID, AssistantEvaluateInfoPtr &out) const;

    // Files.
    bool isTransferring(const ChatMsgPtr &msg) const;
    // Local paths of a file's pictures; they may not exist. Distinct ids give distinct, valid
    // file names inside the engine's folder.
    QString thumbnailPath(const QString &fileID) const;
    QString imagePath(const QString &fileID) const;

    // ---- File rows: stored keys and the local picture cache ----
    // Stores one content key of a stored message; the caller keeps its own copy in step.
    void saveChatMsgContent(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value);
    // Writes the picture to path (its folder made when missing); false when it cannot be
    // written. quality as QImage::save takes it, -1 for the default.
    bool saveImage(const QString &path, const QImage &image, int quality = -1);
    // Stores a picture under an id, so that thumbnailPath(id) finds it from now on.
    bool cacheImage(const QString &id, const QImage &image);
    // A row's own thumbnail download ended (saved false after a network error); the stored
    // message's extra "thumbnailSaved" tells which. A saved one is reported on a later turn as
    // an update of the message (updateChatMsgs), so that its rows read the thumbnail.
    void finishThumbnailDownload(const ChatMsgPtr &msg, bool saved);

    // Sending. The message enters the store at once, in state Sending, with a local id of its
    // own and, as its msgID, its place in the list: the id of the conversation's newest message
    // (10000 in an empty one), which no later message can take. The server's answer comes on a
    // later turn (setSendAnswer); success gives the message the next server id. A failed message
    // stays in the store with its "errorCode" in the extra. The returned message is a copy.
    ChatMsgPtr sendText(const ClusterID &id, const QString &text, const std::vector<quint64> &mentions = {},
                        quint64 quoteMsgID = 0, const QString &extra = QString(), int option = 0);
    ChatMsgPtr sendMsgContent(int type, const ClusterID &id, uint time, const QString &content,
                              const QString &extra = QString(), quint64 quoteMsgID = 0,
                              const QString &param = QString(), int option = 0);
    // A picture, a file and a picture of an object of the host (with its two values), from
    // local files: the message carries the file's name and size ("fileName", "fileSize") in its
    // content (an object's values too, as text: "objectValue1", "objectValue2") and the local
    // path ("localPath") in its extra; a picture is kept in the picture cache under a new
    // content "fileId", so that its row shows it; the server answers as for any send (a file
    // that cannot be read goes with size 0, and a warning). fileKind -1 lets the engine tell the
    // kind by the file.
    ChatMsgPtr sendImage(const ClusterID &id, const QUrl &image, quint64 quoteMsgID = 0);
    ChatMsgPtr sendFile(const ClusterID &id, int fileKind, const QString &path, quint64 quoteMsgID = 0, int option = 0);
    ChatMsgPtr sendObjectImage(const ClusterID &id, const QUrl &image, qulonglong value1, qulonglong value2,
                               quint64 quoteMsgID = 0);

    // Sent straight from the composer's pickers; each answers as any send does. A custom
    // message (a sticker, 8, or a contact card, 3) carries the picker's JSON as its content.
    ChatMsgPtr sendCustomMsg(int type, const ClusterID &id, const QString &content, const QString &extra,
                             const std::vector<quint64> &ids, int option);
    // Entries of the user's own cloud disk by kind (1, 2, 3), and entries of the school's
    // disk: a picture, or a file with its size in bytes and the disk's own details. The
    // message names the entry ("fileName", "fileId", "fileSize" where known) in its content.
    ChatMsgPtr sendDiskItemType1(const ClusterID &id, quint64 fileId, const QString &name);
    ChatMsgPtr sendDiskItemType2(const ClusterID &id, quint64 fileId, const QString &name);
    ChatMsgPtr sendDiskItemType3(const ClusterID &id, quint64 fileId, const QString &name);
    ChatMsgPtr sendOrgDiskImage(const ClusterID &id, qint64 fileId, quint64 schoolUid, quint64 orgDiskId);
    ChatMsgPtr sendOrgDiskFile(const ClusterID &id, int type, quint64 fileId, const QString &name, quint64 size,
                               int transitionState, const QString &previewImg, const QString &duration,
                               quint64 schoolUid, quint64 orgDiskId, bool alias);

    // ---- Transfers and resends the pages ask for ----
    // Status of a transfer the user cancelled (updateTransferStatus).
    static constexpr int TransferCancelled = 3;
    // Each marks the stored message's transfer as running ("transferState": the kind with its
    // in-progress bit) and records the call; the transfer ends as finishTransfer says. A
    // download that ends well writes the server's file (setServerFile: by the content's
    // "fileId" for a picture, its "shareId" for a file; empty when the server has none): a
    // picture to imagePath, a file to savePath (empty: downloadDir and its own name), whose
    // "localPath" then names it. A picture's download reports updateTransferReady with the
    // picture's name on the next turn. Requests for a message the engine does not hold, or one
    // whose transfer runs already, are refused with a warning.
    void downloadImage(const ChatMsgPtr &msg, int option);
    void downloadFile(const ChatMsgPtr &msg, int fileKind, const QString &savePath, int option);
    // Stops the running transfer: its kind fails, with updateTransferStatus(TransferCancelled).
    void cancelFileTransfer(const ChatMsgPtr &msg);
    // A failed message's file is uploaded again (its "localPath"), or its share repeated; the
    // message is being sent again meanwhile, and when the transfer ends well the server answers
    // the send as setSendAnswer says (a failed transfer fails the send).
    void reuploadFile(const ChatMsgPtr &msg);
    void reshareFile(const ChatMsgPtr &msg);
    void reshareHomework(const ChatMsgPtr &msg);
    void reshareExam(const ChatMsgPtr &msg);
    void reshareTestPaper(const ChatMsgPtr &msg);
    // Copies of a delivered file into a folder of the user's cloud disk.
    void saveFileToCloud(const ChatMsgPtr &msg, qint64 folderId);
    void saveHomeworkToCloud(const ChatMsgPtr &msg, qint64 folderId);
    // A failed message is sent again as it is stored: back in state Sending (updateChatMsgs),
    // answered as setSendAnswer says. Only failed messages are resent.
    void resendChatMsg(const ChatMsgPtr &msg, int option);
    void resendImage(const ChatMsgPtr &msg);
    void resendClusterNotice(const ChatMsgPtr &msg);
    // The bytes the server holds under a file's key.
    void setServerFile(const QString &key, const QByteArray &data);
    // Where downloads without a chosen place go.
    QString downloadDir() const;

    // ---- Batch save as ----
    // Copies the local files of the messages (a file's "localPath", a picture's cached full
    // size) into folder under their own names, made unique; one batchSaveAsFinished with the
    // returned task id follows on a later turn (hasError: one was not saved; hasSuccess: one was).
    QString batchSaveAs(QString folder, std::vector<ChatMsgPtr> msgs);

    // ---- Feeding the stand-in (host start-up, tests, demo) ----
    void setDataDir(const QString &dir);
    QString dataDir() const;
    // The engine has loaded its conversations: initComplete.
    void completeInit();
    bool isInitComplete() const { return m_initComplete; }
    // Lists a conversation, or changes a listed one in place, and returns the shared record.
    SessionPtr addSession(const Session &session);
    // Several listed conversations change at once (as after a reconnection): each record takes
    // the given values, then one updateSessions carries them all. Unlisted ones are skipped.
    void changeSessions(const std::vector<Session> &sessions);
    // A message the server holds (history, no signal); with toLocal it is in the local store
    // too. Returns a copy of the stored message.
    ChatMsgPtr addMessage(const ChatMsg &msg, bool toLocal = true);
    // A message arriving now: stored, the conversation updated, receiveChatMsg (isNeedToBottom
    // true) and updateSessions. One the server holds already (same msgID) is delivered again as
    // it stands: receiveChatMsg only, with isNeedToBottom false.
    ChatMsgPtr receiveMessage(const ChatMsg &msg);

    // How the server answers sends from now on, delayMs after the send (0: the next turn).
    enum class SendAnswer {
        Hold, // until completeSend or timeOutSend
        Succeed,
        Fail,
        TimeOut
    };
    void setSendAnswer(SendAnswer answer, uint errorCode = 0, int delayMs = 0);
    // Settles a send that is still in state Sending; false when there is none with that local id.
    bool completeSend(quint64 localID, bool success, uint errorCode = 0);
    bool completeSend(const ChatMsgPtr &msg, bool success, uint errorCode = 0)
    {
        return msg && completeSend(msg->localID(), success, errorCode);
    }
    bool timeOutSend(quint64 localID);
    // Outgoing texts with one of these words are reported with capturedSensitiveInfo, which
    // carries the kind of what was caught.
    void setSensitiveWords(const QStringList &words, int infoType = 0)
    {
        m_sensitiveWords = words;
        m_sensitiveInfoType = infoType;
    }
    int capturedSensitiveCount(const ClusterID &id) const { return m_capturedSensitive.value(id); }

    // Changes of stored messages reported by the server, each with its signal. False when the
    // engine holds no such message.
    bool recallMessage(const ClusterID &id, quint64 msgID);
    // Blocked by a teacher (Shielded) or by the system (Sensitive); recoverMessage lifts it.
    bool shieldMessage(const ClusterID &id, quint64 msgID, bool bySystem = false);
    bool recoverMessage(const ClusterID &id, quint64 msgID);
    bool deleteMessage(const ClusterID &id, quint64 msgID);
    // The user deletes a message of theirs that never reached the server (by its local id).
    bool deleteUnsentMessage(const ClusterID &id, quint64 localID);
    // New contents of stored messages (found by local id, else by msgID): updateChatMsgs.
    int updateMessages(const std::vector<ChatMsg> &msgs);
    bool markFraudSuspect(const ClusterID &id, quint64 msgID);
    // A member pinned or unpinned a message: the pin notice arrives with the acknowledgement.
    bool receivePin(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool top);
    // Every local message is gone (clearAllChatMsg); the server still has its own.
    void clearAllMessages();
    // The conversation's local copies of server messages are dropped (resetChatMsg).
    void resetConversation(const ClusterID &id);
    // Progress and end of a file transfer of a stored message (by local id); errorNo 1 is done.
    bool reportTransferProgress(const ClusterID &id, quint64 localID, FileTransferStatus kind, qint64 transferred,
                                qint64 total, const QString &speed = QString(),
                                const QString &remainingTime = QString());
    bool finishTransfer(const ClusterID &id, quint64 localID, int errorNo);
    // Answers translations; without a translator (or with an empty answer) they fail.
    void setTranslator(std::function<QString(const QString &text, const QString &to)> translator)
    {
        m_translator = std::move(translator);
    }

    // With auto-respond off, server answers to requestChatMsgs wait for flushRequests.
    void setAutoRespond(bool on) { m_autoRespond = on; }
    void flushRequests();
    // A slow disk for readers on other threads: while held, their local queries wait until the
    // hold is lifted (a reset lifts it too). Queries of the engine's own thread never wait.
    void holdWorkerQueries(bool hold);
    // Waits up to timeoutMs until a reader on another thread waits at the hold; false if none came.
    bool waitForHeldQuery(int timeoutMs = 5000) const;
    // Off: loadSession finds no stored record for a course conversation.
    void setLoadSessionAvailable(bool available) { m_loadSessionAvailable = available; }
    CallRecorder &recorder() { return m_recorder; }
    void reset();

    // ---- Actions of outsiders ----
    // The user tried an action of members in a conversation they are outside of (clusterValid:
    // whether the conversation itself still exists); the host tells them why. Recorded only.
    void notifyStrangerAction(const ClusterID &id, bool clusterValid);
    // ---- Class notices ----
    // A class-notice message (type 21) in the class's conversation for a notice the service
    // created: its content id, title and text, the confirm and pin flags (0: on), the number of
    // students who receive it and of its attachments. Answered as any send is (setSendAnswer).
    ChatMsgPtr sendClusterNotice(int type, const ClusterID &id, quint64 contentId, const QString &title,
                                 const QString &text, int isConfirm, int isTop, int studentCount,
                                 int attachCount);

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
    // A download knows its file's name; its data follows.
    void updateTransferReady(const KivEngine::ChatMsgPtr &msg, const QString &fileName);
    void responseChatMsgs(const KivEngine::ClusterID &id, quint64 localMsgID, int num, bool isForward,
                          bool isIncludeTarget, uint key);
    void responseMentions(const KivEngine::ClusterID &id, const std::vector<quint64> &msgIDs);
    void resetChatMsg(const KivEngine::ClusterID &id);
    void stickMessage(const KivEngine::ChatMsgPtr &msg);
    void messageToTopChatMsg(const KivEngine::ChatMsgPtr &msg, bool isTop);
    void hideStickMessage(const KivEngine::ClusterID &id);
    void capturedSensitiveInfo(const KivEngine::ClusterID &id, int infoType);
    void batchSaveAsFinished(const QString &taskId, bool hasError, bool hasSuccess);
    // A message arrived that the user should be told of (windows flash for it): every new
    // message that receiveMessage stores.
    void noticeChatMsg(const KivEngine::ChatMsgPtr &msg);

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
    // Place of a message in the local store: (msgID, 0) once it has a server id, (its place,
    // local id) while it has none, so unsent messages follow the message they were sent after.
    using StoreKey = std::pair<quint64, quint64>;
    struct Conversation
    {
        std::map<StoreKey, ChatMsgPtr> local; // may have holes
        std::map<quint64, ChatMsgPtr> server; // by msgID; complete
    };
    using Change = std::function<bool(ChatMsg &)>;

    void answer(const Request &request);
    SessionPtr sessionLocked(const ClusterID &id) const;
    // The record of id, made without a last message when there is none (made is then true).
    SessionPtr sessionOrNewLocked(const ClusterID &id, bool *made);
    // The stored message (by local id when it has one, else by msgID), or null.
    ChatMsgPtr findLocked(const ClusterID &id, quint64 localID, quint64 msgID) const;
    // Applies a change to a stored message under the lock; a copy of the result, or null when
    // there is no such message or the change refused.
    ChatMsgPtr changeStored(const ClusterID &id, quint64 localID, quint64 msgID, const Change &change);
    // The conversation shows msg as its last message: it takes the new state (updateSessions).
    void followLastMessage(const ChatMsgPtr &msg);
    // The conversation shows msg as its newest message, counted unread when countUnread:
    // addSessions for a conversation not listed yet, else updateSessions.
    void touchSession(const ChatMsgPtr &msg, bool countUnread);
    // touchSession in two steps: the record changed (made when missing), then announced.
    struct SessionTouch
    {
        SessionPtr record;
        bool added = false;
    };
    SessionTouch recordInSession(const ChatMsgPtr &msg, bool countUnread);
    void announce(const SessionTouch &touch);
    ChatMsgPtr startSend(ChatMsg msg);
    // A message of the user's of that type into the conversation, dated now.
    static ChatMsg newMessage(const ClusterID &id, ChatMsgType type);
    ChatMsgPtr sendDiskItem(int kind, const ClusterID &id, quint64 fileId, const QString &name);
    // A message of a local file: its name and size in the content, its path in the extra.
    static ChatMsg fileMessage(const ClusterID &id, ChatMsgType type, const QString &path, quint64 quoteMsgID);
    // A sent picture's copy in the picture cache, named by the content's new "fileId".
    void keepSentPicture(ChatMsg &msg, const QString &path);
    bool settleSend(quint64 localID, SendAnswer answer, uint errorCode);
    bool applyRecall(const ClusterID &id, quint64 localID, quint64 msgID);
    // Seconds within which the user may recall msg (0: no limit), or -1 when never.
    int recallLimit(const ChatMsg &msg) const;
    bool applyShield(const ClusterID &id, quint64 localID, quint64 msgID, bool bySystem);
    bool applyRecover(const ClusterID &id, quint64 localID, quint64 msgID);
    bool applyDelete(const ClusterID &id, quint64 localID, quint64 msgID);
    bool applyPin(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool top);
    // Runs work on a later turn of the engine's thread, unless a reset comes first.
    void later(std::function<void()> work, int delayMs = 0);
    static QString safeFileName(const QString &fileID);
    // Starts a transfer of kind on the stored message (with record, the call is recorded under
    // name); a copy of it, or null when refused.
    ChatMsgPtr startTransfer(const QString &name, const ChatMsgPtr &msg, FileTransferStatus kind,
                             const QVariantList &arguments, bool record = true);
    // A resend: the failed message goes back to Sending; when viaTransfer, its send waits for the
    // transfer of kind to end.
    void resend(const QString &name, const ChatMsgPtr &msg, FileTransferStatus kind, const QVariantList &arguments);
    // Ends the running transfer of the stored message (its kind into ended); a copy of the
    // message, or null when nothing ran.
    ChatMsgPtr endTransfer(const ClusterID &id, quint64 localID, quint64 msgID, bool success,
                           FileTransferStatus *ended);
    // What an ended transfer leaves behind: the downloaded file, the send that waited for it.
    void afterTransfer(const ChatMsgPtr &msg, FileTransferStatus kind, bool success);

    // Held readers on other threads wait for the hold to be lifted.
    void waitWhileHeld() const;

    mutable QMutex m_mutex; // guards the store, the sessions, the requests and the counters
    mutable QMutex m_holdMutex;
    mutable QWaitCondition m_holdChanged;
    bool m_holdWorkers = false; // under m_holdMutex
    mutable int m_heldReaders = 0;
    QHash<ClusterID, Conversation> m_conversations;
    std::vector<SessionPtr> m_sessions;
    QHash<ClusterID, bool> m_newMsgPending;
    QSet<quint64> m_transferring; // local ids
    std::vector<Request> m_pending;
    std::map<std::pair<ClusterID, quint64>, AssistantEvaluateInfo> m_evaluations;
    uint m_nextKey = 1;
    quint64 m_nextBatchTask = 1;
    quint64 m_nextLocalID = 1;
    ClusterID m_currentChat;
    int m_currentTabItem = 0;
    bool m_initComplete = false;
    std::atomic<bool> m_autoRespond{true};
    SendAnswer m_sendAnswer = SendAnswer::Hold;
    uint m_sendErrorCode = 0;
    int m_sendDelayMs = 0;
    QStringList m_sensitiveWords;
    int m_sensitiveInfoType = 0;
    QHash<ClusterID, int> m_capturedSensitive;
    std::function<QString(const QString &, const QString &)> m_translator;
    bool m_loadSessionAvailable = true;
    QString m_dataDir;
    QHash<QString, QByteArray> m_serverFiles;
    QHash<quint64, QString> m_downloadTargets; // by local id
    QSet<quint64> m_sendsAfterTransfer;        // local ids of resends waiting for their upload
    std::atomic<quint64> m_generation{0}; // bumped by reset: work queued before it is dropped
    mutable CallRecorder m_recorder;      // queries are recorded too
};

} // namespace KivEngine
