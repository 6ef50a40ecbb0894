#pragma once

#include "kivtransferengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivUtils/ResponsePod.h>

#include <QJsonObject>
#include <QSharedPointer>

#include <functional>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Who the upload is for; the notice attachments pass none.
struct MessengerIdPod
{
    quint64 uid = 0;
};

// Where in cloud storage an upload goes.
struct CosUploadPathPrefixPod
{
    CosUploadPathPrefixPod(const QString &prefix, int tokenFlag, bool isPublic, const QString &a = {},
                           const QString &b = {}, const QString &c = {})
        : prefix(prefix), tokenFlag(tokenFlag), isPublic(isPublic), extra{a, b, c}
    {
    }
    QString prefix;
    int tokenFlag = 0;
    bool isPublic = false;
    QStringList extra;
};

// Stand-in of the host's uploads to cloud storage. An upload is a task with an id; a test or
// the demo moves it on (progress, finished with its address, failed with a reason), and each
// move is announced to everyone: receivers filter on their own task ids. Statuses: 1 running,
// 2 uploaded, 3 failed.
class KIVTRANSFERENGINE_EXPORT FileUploadManager : public QObject
{
    Q_OBJECT
public:
    enum Status : int {
        Uploading = 1,
        Uploaded = 2,
        Failed = 3
    };

    static FileUploadManager *instance();

    // Starts uploading a micro-lecture video and writes the new task's id into taskId; false
    // (and no task) for an empty path.
    bool uploadMicrolectureVideo(QString &taskId, const QString &path);
    using UploadReply = std::function<void(QSharedPointer<ResponsePod>)>;
    // Starts uploading a notice attachment: the task id is written into taskId at once, the
    // reply goes to done (from a thread of the transfer library) when the task is answered.
    // False (and no task) for an empty path. Recorded with the path, prefix and token flag.
    bool requestUploadNoticAttachFile(QString &taskId, const QString &path, QSharedPointer<MessengerIdPod> messenger,
                                      UploadReply done, QSharedPointer<CosUploadPathPrefixPod> prefix);
    // The address of an uploaded task's file; empty before it finished or for an unknown id.
    QString getUploadUrl(const QString &taskId) const;
    // Drops the task (cancelling it when it runs). Recorded.
    void removeUploadTask(const QString &taskId);

    // Feeding: each changes the task, then announces it. An unknown or dropped task is refused
    // (false).
    bool reportProgress(const QString &taskId, qint64 sent, qint64 total);
    bool finishUpload(const QString &taskId, const QString &url);
    bool failUpload(const QString &taskId, const QString &reason);

    // Answers a notice attachment's upload with the service's reply (errno, data, or a transport
    // failure as networkError): the task ends (status 2, or 3 for a failure) and its callback is
    // called on a worker thread; this returns once it ran. False for an unknown task or one
    // answered already.
    bool answerNoticAttachUpload(const QString &taskId, int errorNo, const QJsonObject &data, int networkError = 0);
    // The same with the reply's body as the service sent it.
    bool answerNoticAttachUploadBody(const QString &taskId, const QByteArray &body, int networkError = 0);
    // The next notice attachment's upload is refused at its start (false, no task), as the
    // host's library refuses one it cannot queue; it is recorded all the same.
    void refuseNextStart() { m_refuseNextStart = true; }

    // The tasks that were started and not dropped, oldest first.
    QStringList tasks() const;
    // The task's status, 0 for an unknown one.
    int status(const QString &taskId) const;
    // The file a task uploads.
    QString path(const QString &taskId) const;

    CallRecorder &recorder() { return m_recorder; }

signals:
    void uploadStatus(QString taskId, int status, QString reason);
    void uploadProgress(QString taskId, qint64 sent, qint64 total);

private:
    struct Task
    {
        QString path;
        int status = Uploading;
        QString url;
        UploadReply reply; // notice attachments: the reply, until it is given
    };

    explicit FileUploadManager(QObject *parent = nullptr);
    void reset();
    bool endTask(const QString &taskId, int status, const QString &url, const QString &reason);

    QMap<QString, Task> m_tasks;
    QStringList m_order;
    int m_nextTask = 1;
    bool m_refuseNextStart = false;
    CallRecorder m_recorder;
};
