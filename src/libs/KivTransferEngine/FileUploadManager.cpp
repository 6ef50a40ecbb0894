/*
 * Simulates uploads as entries in a task map, with a separate list for their start order. The two
 * upload calls create tasks; finishUpload, failUpload and the answer methods end them through
 * endTask, which updates the entry before it emits uploadStatus. Only notice attachments carry a
 * callback, which answerNoticAttachUploadBody takes out and runs once on a worker thread.
 */
#include "FileUploadManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QJsonDocument>
#include <QThread>

#include <memory>
#include <utility>

FileUploadManager *FileUploadManager::instance()
{
    static FileUploadManager *manager = new FileUploadManager;
    return manager;
}

FileUploadManager::FileUploadManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void FileUploadManager::reset()
{
    m_tasks.clear();
    m_order.clear();
    // Numbering restarts, so "upload-1" is given out again and an id kept from before a reset can
    // name a new task.
    m_nextTask = 1;
    m_refuseNextStart = false;
    m_recorder.clear();
}

bool FileUploadManager::uploadMicrolectureVideo(QString &taskId, const QString &path)
{
    // Recorded before the path check, so refused calls show up too; taskId is left untouched for
    // those.
    m_recorder.record(QStringLiteral("uploadMicrolectureVideo"), {path});
    if (path.isEmpty())
        return false;
    taskId = QStringLiteral("upload-%1").arg(m_nextTask++);
    m_tasks.insert(taskId, Task{path, Uploading, QString(), UploadReply()});
    m_order.append(taskId);
    return true;
}

bool FileUploadManager::requestUploadNoticAttachFile(QString &taskId, const QString &path,
                                                     QSharedPointer<MessengerIdPod> messenger, UploadReply done,
                                                     QSharedPointer<CosUploadPathPrefixPod> prefix)
{
    // A missing prefix is recorded as an empty string and a token flag of -1.
    Q_UNUSED(messenger)
    m_recorder.record(QStringLiteral("requestUploadNoticAttachFile"),
                      {path, prefix ? prefix->prefix : QString(), prefix ? prefix->tokenFlag : -1});
    // The empty path is tested first, so such a call does not use up a pending refusal; otherwise
    // exchange clears it after one use.
    if (path.isEmpty() || std::exchange(m_refuseNextStart, false))
        return false;
    taskId = QStringLiteral("upload-%1").arg(m_nextTask++);
    m_tasks.insert(taskId, Task{path, Uploading, QString(), std::move(done)});
    m_order.append(taskId);
    return true;
}

bool FileUploadManager::answerNoticAttachUpload(const QString &taskId, int errorNo, const QJsonObject &data,
                                                int networkError)
{
    // Builds the envelope that the body variant parses back; errorNo 1 is the one that counts as
    // success there.
    const QJsonObject body{{QStringLiteral("error_info"),
                            QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), QString()}}},
                           {QStringLiteral("data"), data}};
    return answerNoticAttachUploadBody(taskId, QJsonDocument(body).toJson(QJsonDocument::Compact), networkError);
}

bool FileUploadManager::answerNoticAttachUploadBody(const QString &taskId, const QByteArray &body, int networkError)
{
    const auto it = m_tasks.find(taskId);
    // Micro-lecture uploads have no callback and are refused here, as is a task already answered.
    if (it == m_tasks.end() || !it->reply)
        return false;
    // Emptying the stored callback first makes a second answer fail, even one given from a slot of
    // uploadStatus.
    const UploadReply done = std::exchange(it->reply, UploadReply());
    const auto reply = QSharedPointer<ResponsePod>::create(networkError,
                                                           networkError ? QStringLiteral("transfer failed") : QString(),
                                                           body, QUrl(QStringLiteral("cos://upload")));
    const bool ok = reply->isOk() && reply->pareseErrorNo() == 1;
    // The task ends before the callback runs, so the callback already finds the final status. The
    // stored address stays empty on this path.
    endTask(taskId, ok ? Uploaded : Failed, QString(), ok ? QString() : reply->pareseErrorString());
    // The real library calls back from its own thread.
    std::unique_ptr<QThread> worker(QThread::create([done, reply]() { done(reply); }));
    worker->start();
    // Blocks the caller until the callback returns, so a callback that waits for the calling
    // thread would deadlock.
    worker->wait();
    return true;
}

QString FileUploadManager::getUploadUrl(const QString &taskId) const
{
    return m_tasks.value(taskId).url;
}

void FileUploadManager::removeUploadTask(const QString &taskId)
{
    m_recorder.record(QStringLiteral("removeUploadTask"), {taskId});
    // No uploadStatus is emitted for a dropped task, and a callback still waiting is discarded
    // uncalled.
    m_tasks.remove(taskId);
    m_order.removeAll(taskId);
}

bool FileUploadManager::reportProgress(const QString &taskId, qint64 sent, qint64 total)
{
    if (!m_tasks.contains(taskId))
        return false;
    // Progress is only announced; nothing about it is stored in the task.
    emit uploadProgress(taskId, sent, total);
    return true;
}

bool FileUploadManager::finishUpload(const QString &taskId, const QString &url)
{
    return endTask(taskId, Uploaded, url, QString());
}

bool FileUploadManager::failUpload(const QString &taskId, const QString &reason)
{
    return endTask(taskId, Failed, QString(), reason);
}

bool FileUploadManager::endTask(const QString &taskId, int status, const QString &url, const QString &reason)
{
    const auto it = m_tasks.find(taskId);
    if (it == m_tasks.end())
        return false;
    // Status and address are stored before the signal, so a slot that asks for them gets the new
    // values. The iterator is not used afterwards, as a slot may remove the task.
    it->status = status;
    it->url = url;
    emit uploadStatus(taskId, status, reason);
    return true;
}

QStringList FileUploadManager::tasks() const
{
    // The map's keys sort as text, with "upload-10" before "upload-2", so the start order comes
    // from this list.
    return m_order;
}

int FileUploadManager::status(const QString &taskId) const
{
    const auto it = m_tasks.constFind(taskId);
    // Looked up with find because a default Task has the status Uploading, which would make an
    // unknown id look like a running upload.
    return it == m_tasks.constEnd() ? 0 : it->status;
}

QString FileUploadManager::path(const QString &taskId) const
{
    return m_tasks.value(taskId).path;
}
