/*
 * Runs the file side of chat messages: local pictures, transfers, renewed sends, batch copies and
 * class notices. A request passes through startTransfer, which marks the stored message as
 * running; at the end afterTransfer writes a download's bytes from m_serverFiles and answers a
 * send that waited for its upload or share. resend turns a failed message back to Sending, then
 * starts such a transfer or schedules settleSend itself. m_downloadTargets and
 * m_sendsAfterTransfer link a transfer's start to its end by local id; both are used under
 * m_mutex, which is released before signals go out.
 */
#include "ChatEngine.h"

#include "ChatEngineRecords.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtDebug>

// Files: the rows' stored keys and local pictures, transfers and resends, batch save-as, and the
// class notices' messages.

using namespace KivEngine::ChatEngineRecords;
// ---- File rows: stored keys and the local picture cache ----

namespace KivEngine {

void ChatEngine::saveChatMsgContent(const ClusterID &id, quint64 localID, const QString &key, const QVariant &value)
{
    m_recorder.record(QStringLiteral("saveChatMsgContent"), {toVariant(id), localID, key, value});
    const ChatMsgPtr saved = changeStored(id, localID, 0, [&key, &value](ChatMsg &msg) {
        msg.encodeToContent(key, value);
        return true;
    });
    if (!saved)
        qWarning() << "saving a content key of a message the engine does not hold, local id" << localID;
}

// Writes PNG whatever suffix the path has, and returns true only once the file is in place.
bool ChatEngine::saveImage(const QString &path, const QImage &image, int quality)
{
    m_recorder.record(QStringLiteral("saveImage"), {path.size(), image.size(), quality});
    if (path.isEmpty() || image.isNull()) {
        qWarning() << "no picture or no path to save it to";
        return false;
    }
    const QFileInfo file(path);
    // QSaveFile does not create missing folders; mkpath also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(file.absolutePath())) {
        qWarning() << "cannot make the folder of a picture, path length" << path.size();
        return false;
    }
    // Written beside and moved into place, so a reader never meets half a picture.
    QSaveFile out(path);
    // Each step runs only if the one before it succeeded. Without commit, QSaveFile drops its
    // temporary file, so a failed save leaves an earlier picture at this path as it was.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG", quality) || !out.commit()) {
        qWarning() << "cannot write a picture, path length" << path.size();
        return false;
    }
    return true;
}

bool ChatEngine::cacheImage(const QString &id, const QImage &image)
{
    m_recorder.record(QStringLiteral("cacheImage"), {id, image.size()});
    if (id.isEmpty()) {
        qWarning() << "caching a picture without an id";
        return false;
    }
    // A cache is written more often than it is kept: the fastest deflate (PNG quality 80 is
    // level 1), the pixels the same.
    constexpr int FastPngQuality = 80;
    return saveImage(thumbnailPath(id), image, FastPngQuality);
}

// Keeps the outcome in the stored message's extra. A failed download is stored too, as false, but
// emits nothing.
void ChatEngine::finishThumbnailDownload(const ChatMsgPtr &msg, bool saved)
{
    if (!msg) {
        qWarning() << "no message for a finished thumbnail download";
        return;
    }
    m_recorder.record(QStringLiteral("finishThumbnailDownload"), {toVariant(msg->clusterID()), msg->localID(), saved});
    const ChatMsgPtr changed =
        changeStored(msg->clusterID(), msg->localID(), msg->msgID(), [saved](ChatMsg &stored) {
            stored.encodeToExtra(QStringLiteral("thumbnailSaved"), saved);
            return true;
        });
    // A stored thumbnail reaches the rows as the message's update, on a later turn.
    if (changed && saved)
        later([this, changed]() { emit updateChatMsgs({changed}); });
}

} // namespace KivEngine

// ---- Transfers and resends the pages ask for ----

namespace KivEngine {

// Returns the changed message, or null when there is no message, it is not stored, or a transfer
// of it is still running. Callers must not go on as if the transfer ran when they get null.
ChatMsgPtr ChatEngine::startTransfer(const QString &name, const ChatMsgPtr &msg, FileTransferStatus kind,
                                     const QVariantList &arguments, bool record)
{
    if (!msg) {
        qWarning() << name << "without a message";
        return nullptr;
    }
    // Recorded before the check below, so a refused request shows up too. resend passes false
    // because it has already recorded the call.
    if (record)
        m_recorder.record(name, QVariantList{toVariant(msg->clusterID()), msg->msgID()} + arguments);
    const int running = int(kind) << 1;
    bool busy = false;
    // Testing and marking share one callback, so the state tested is the state changed. Returning
    // false refuses the change and yields null; busy then tells a running transfer from a message
    // that is not stored.
    const ChatMsgPtr started = changeStored(msg->clusterID(), msg->localID(), msg->msgID(),
                                            [kind, running, &busy](ChatMsg &stored) {
                                                const int state =
                                                    stored.decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
                                                // These are the four bits of 0x204081 shifted left
                                                // by one, the same shift that makes running from
                                                // kind: 0x80 gives 0x100, 0x4000 gives 0x8000. Any
                                                // of them blocks a new transfer, whatever its kind.
                                                for (int bit : {0x2, 0x100, 0x8000, 0x400000}) {
                                                    if (state & bit) {
                                                        busy = true;
                                                        return false;
                                                    }
                                                }
                                                // Drops the unshifted bits of all four kinds, then
                                                // sets this kind's bit and its running bit. For a
                                                // kind of 0x80 and an old state of 0x1, the 0x1 goes
                                                // and 0x180 is set.
                                                stored.encodeToExtra(QStringLiteral("transferState"),
                                                                     FileTransferStatusOp::clearTransferStatus(
                                                                         state & ~0x204081, kind)
                                                                         | int(kind) | running);
                                                return true;
                                            });
    if (!started) {
        qWarning() << name << "refused, msgID" << msg->msgID() << (busy ? "a transfer runs already" : "not stored");
        return nullptr;
    }
    QMutexLocker locker(&m_mutex);
    m_transferring.insert(started->localID());
    return started;
}

// Chooses no destination: afterTransfer writes a picture to its imagePath.
void ChatEngine::downloadImage(const ChatMsgPtr &msg, int option)
{
    const ChatMsgPtr started = startTransfer(QStringLiteral("downloadImage"), msg, FileTransferStatus::Download, {option});
    if (!started)
        return;
    emit updateChatMsgs({started});
    later([this, started]() {
        emit updateTransferReady(started, started->decodeFromContent(QStringLiteral("fileName")).toString());
    });
}

void ChatEngine::downloadFile(const ChatMsgPtr &msg, int fileKind, const QString &savePath, int option)
{
    const ChatMsgPtr started =
        startTransfer(QStringLiteral("downloadFile"), msg, FileTransferStatus::Download, {fileKind, savePath, option});
    if (!started)
        return;
    QString target = savePath;
    if (target.isEmpty()) {
        // Only the last part of the name counts, so "notes/a.pdf" lands as a.pdf in the download
        // folder. Without a name, the message id serves as one.
        const QString name = QFileInfo(started->decodeFromContent(QStringLiteral("fileName")).toString()).fileName();
        target = QDir(downloadDir()).filePath(name.isEmpty() ? QString::number(started->msgID()) : name);
    }
    {
        // Noted before the signal, so a slot that ends the transfer at once still finds the target
        // to take out.
        QMutexLocker locker(&m_mutex);
        m_downloadTargets.insert(started->localID(), target);
    }
    emit updateChatMsgs({started});
}

void ChatEngine::cancelFileTransfer(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    m_recorder.record(QStringLiteral("cancelFileTransfer"), {toVariant(msg->clusterID()), msg->msgID()});
    FileTransferStatus cancelled = FileTransferStatus(0);
    // endTransfer reports the kind it stopped through cancelled; null means there was nothing to
    // stop.
    const ChatMsgPtr stopped = endTransfer(msg->clusterID(), msg->localID(), msg->msgID(), false, &cancelled);
    if (!stopped) {
        qInfo() << "nothing to cancel, msgID" << msg->msgID();
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_transferring.remove(stopped->localID());
    }
    // Drops the download target and, for a resend waiting on its upload or share, schedules the
    // failure that takes the message out of Sending.
    afterTransfer(stopped, cancelled, false);
    emit updateTransferStatus(stopped, TransferCancelled);
}

void ChatEngine::afterTransfer(const ChatMsgPtr &msg, FileTransferStatus kind, bool success)
{
    QString target;
    bool waitingSend = false;
    {
        // Reading and removing go together, so an entry serves one transfer and is gone after a
        // failure or cancel as well. The mutex is released before any file is written.
        QMutexLocker locker(&m_mutex);
        target = m_downloadTargets.take(msg->localID());
        waitingSend = m_sendsAfterTransfer.remove(msg->localID());
    }
    if (kind == FileTransferStatus::Download && success) {
        const bool picture = msg->type() == ChatMsgType::Image;
        // The key under which setServerFile was given the bytes: fileId for a picture, shareId for
        // other files.
        const QString key = msg->decodeFromContent(picture ? QStringLiteral("fileId") : QStringLiteral("shareId"))
                                .toString();
        if (picture)
            target = imagePath(key);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile out(target);
        if (target.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(m_serverFiles.value(key)) < 0
            || !out.commit()) {
            qWarning() << "a downloaded file cannot be written, msgID" << msg->msgID();
        } else if (!picture) {
            // Set only after commit succeeded, on the stored message and on msg, so the object the
            // caller holds shows the path too.
            changeStored(msg->clusterID(), msg->localID(), msg->msgID(), [&target](ChatMsg &stored) {
                stored.encodeToExtra(QStringLiteral("localPath"), target);
                return true;
            });
            msg->encodeToExtra(QStringLiteral("localPath"), target);
        }
    }
    // The send that waited is answered now: as failed if the transfer failed, else with the answer
    // from setSendAnswer after its delay. Under Hold it stays Sending until completeSend or
    // timeOutSend.
    if (waitingSend && (kind == FileTransferStatus::Upload || kind == FileTransferStatus::Share)) {
        const quint64 localID = msg->localID();
        if (!success)
            later([this, localID]() { settleSend(localID, SendAnswer::Fail, 0); });
        else if (m_sendAnswer != SendAnswer::Hold)
            later([this, localID, answer = m_sendAnswer, errorCode = m_sendErrorCode]() {
                settleSend(localID, answer, errorCode);
            }, m_sendDelayMs);
    }
}

void ChatEngine::resend(const QString &name, const ChatMsgPtr &msg, FileTransferStatus kind,
                        const QVariantList &arguments)
{
    if (!msg) {
        qWarning() << name << "without a message";
        return;
    }
    m_recorder.record(name, QVariantList{toVariant(msg->clusterID()), msg->msgID()} + arguments);
    // Only a message marked SendFailed goes back to Sending, so a second request while the first
    // is under way is refused.
    const ChatMsgPtr again = changeStored(msg->clusterID(), msg->localID(), 0, [](ChatMsg &stored) {
        if (stored.sentStatus() != ChatMsg::SendFailed)
            return false;
        stored.setSentStatus(ChatMsg::Sending);
        return true;
    });
    if (!again) {
        qWarning() << name << "refused: no failed message with local id" << msg->localID();
        return;
    }
    ChatMsgPtr sent = again;
    if (int(kind) != 0) {
        // The message already stands at Sending here. If the transfer is refused, settling it as
        // failed returns it to SendFailed, so it can be resent.
        sent = startTransfer(name, again, kind, arguments, false);
        if (!sent) {
            settleSend(again->localID(), SendAnswer::Fail, 0);
            return;
        }
        QMutexLocker locker(&m_mutex);
        // From here on afterTransfer answers the send, which is why the scheduling below is only
        // for a kind of 0.
        m_sendsAfterTransfer.insert(sent->localID());
    }
    emit updateChatMsgs({sent});
    followLastMessage(sent);
    if (int(kind) == 0 && m_sendAnswer != SendAnswer::Hold) {
        const quint64 localID = sent->localID();
        later([this, localID, answer = m_sendAnswer, errorCode = m_sendErrorCode]() {
            settleSend(localID, answer, errorCode);
        }, m_sendDelayMs);
    }
}

void ChatEngine::reuploadFile(const ChatMsgPtr &msg)
{
    // The file to upload is the one the caller's message names now.
    if (msg) {
        const QVariant path = msg->decodeFromExtra(QStringLiteral("localPath"));
        // resend works on the stored message, so a path changed in the caller's copy must be
        // written there first. Messages that have not failed keep their path.
        changeStored(msg->clusterID(), msg->localID(), 0, [&path](ChatMsg &stored) {
            if (stored.sentStatus() == ChatMsg::SendFailed && path.isValid())
                stored.encodeToExtra(QStringLiteral("localPath"), path);
            return true;
        });
    }
    resend(QStringLiteral("reuploadFile"), msg, FileTransferStatus::Upload,
           {msg ? msg->decodeFromExtra(QStringLiteral("localPath")).toString() : QString()});
}

void ChatEngine::reshareFile(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("reshareFile"), msg, FileTransferStatus::Share, {});
}

void ChatEngine::reshareHomework(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("reshareHomework"), msg, FileTransferStatus::Share, {});
}

void ChatEngine::reshareExam(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("reshareExam"), msg, FileTransferStatus::Share, {});
}

void ChatEngine::reshareTestPaper(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("reshareTestPaper"), msg, FileTransferStatus::Share, {});
}

void ChatEngine::saveFileToCloud(const ChatMsgPtr &msg, qint64 folderId)
{
    if (const ChatMsgPtr started =
            startTransfer(QStringLiteral("saveFileToCloud"), msg, FileTransferStatus::SaveToCloud, {folderId}))
        emit updateChatMsgs({started});
}

void ChatEngine::saveHomeworkToCloud(const ChatMsgPtr &msg, qint64 folderId)
{
    if (const ChatMsgPtr started =
            startTransfer(QStringLiteral("saveHomeworkToCloud"), msg, FileTransferStatus::SaveToCloud, {folderId}))
        emit updateChatMsgs({started});
}

// With a kind of 0, resend skips the transfer and schedules the answer itself; option is only
// recorded.
void ChatEngine::resendChatMsg(const ChatMsgPtr &msg, int option)
{
    resend(QStringLiteral("resendChatMsg"), msg, FileTransferStatus(0), {option});
}

void ChatEngine::resendImage(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("resendImage"), msg, FileTransferStatus(0), {});
}

void ChatEngine::resendClusterNotice(const ChatMsgPtr &msg)
{
    resend(QStringLiteral("resendClusterNotice"), msg, FileTransferStatus(0), {});
}

void ChatEngine::setServerFile(const QString &key, const QByteArray &data)
{
    m_serverFiles.insert(key, data);
}

QString ChatEngine::downloadDir() const
{
    return QDir(dataDir()).filePath(QStringLiteral("downloads"));
}

// ---- Batch save as ----

QString ChatEngine::batchSaveAs(QString folder, std::vector<ChatMsgPtr> msgs)
{
    const QString taskId = QStringLiteral("batch-save-%1").arg(m_nextBatchTask++);
    m_recorder.record(QStringLiteral("batchSaveAs"), {folder, int(msgs.size()), taskId});
    bool hasError = false;
    bool hasSuccess = false;
    // One failing message does not stop the others, so both flags can end up true. An empty list
    // leaves both false and still gets its signal.
    for (const ChatMsgPtr &msg : msgs) {
        if (!msg) {
            hasError = true;
            continue;
        }
        const QString source = msg->type() == ChatMsgType::Image
            ? imagePath(msg->decodeFromContent(QStringLiteral("fileId")).toString())
            : msg->decodeFromExtra(QStringLiteral("localPath")).toString();
        QString name = QFileInfo(msg->decodeFromContent(QStringLiteral("fileName")).toString()).fileName();
        if (name.isEmpty())
            name = QFileInfo(source).fileName();
        const QFileInfo target(QDir(folder).filePath(name));
        QString path = target.filePath();
        // Counts up to a free name: report.pdf becomes report(1).pdf, then report(2).pdf. Only the
        // last suffix is split off, so a.tar.gz gives a.tar(1).gz. Earlier copies of this batch
        // exist by now, so messages sharing a name get separate files.
        for (int n = 1; QFileInfo::exists(path); ++n)
            path = QDir(folder).filePath(QStringLiteral("%1(%2)%3")
                                             .arg(target.completeBaseName())
                                             .arg(n)
                                             .arg(target.suffix().isEmpty() ? QString() : "." + target.suffix()));
        const bool saved = !source.isEmpty() && !name.isEmpty() && QFile::copy(source, path);
        if (!saved)
            qWarning() << "batch save as: a message's file was not saved, msgID" << msg->msgID();
        hasError |= !saved;
        hasSuccess |= saved;
    }
    // Emitted on a later turn, so the caller already holds the returned task id to match it with.
    later([this, taskId, hasError, hasSuccess]() { emit batchSaveAsFinished(taskId, hasError, hasSuccess); });
    return taskId;
}

// Leaves only a record of the call; no state changes and no signal follows.
void ChatEngine::notifyStrangerAction(const ClusterID &id, bool clusterValid)
{
    m_recorder.record(QStringLiteral("notifyStrangerAction"), {toVariant(id), clusterValid});
}

// ---- Class notices ----

ChatMsgPtr ChatEngine::sendClusterNotice(int type, const ClusterID &id, quint64 contentId, const QString &title,
                                         const QString &text, int isConfirm, int isTop, int studentCount,
                                         int attachCount)
{
    m_recorder.record(QStringLiteral("sendClusterNotice"), {type, toVariant(id), contentId, title, text, isConfirm,
                                                            isTop, studentCount, attachCount});
    // The fields must be filled in before startSend, which takes the message by value and stores
    // its own copy.
    ChatMsg msg = newMessage(id, ChatMsgType(type));
    msg.encodeToContent(QStringLiteral("title"), title);
    msg.encodeToContent(QStringLiteral("noticeContent"), text);
    msg.encodeToContent(QStringLiteral("creatorUid"), QString::number(CoreEngine::instance()->myUid()));
    msg.encodeToContent(QStringLiteral("isConfirm"), isConfirm);
    msg.encodeToContent(QStringLiteral("isTop"), isTop);
    msg.encodeToContent(QStringLiteral("confirmNum"), 0);
    msg.encodeToContent(QStringLiteral("total"), studentCount);
    msg.encodeToContent(QStringLiteral("attachNum"), attachCount);
    // As text: JSON numbers do not hold every 64-bit value.
    msg.encodeToExtra(QStringLiteral("contentID"), QString::number(contentId));
    return startSend(msg);
}

} // namespace KivEngine
