#pragma once

#include "kivtransferengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // The address of an uploaded task's file; empty before it finished or for an unknown id.
    QString getUploadUrl(const QString &taskId) const;
    // Drops the task (cancelling it when it runs). Recorded.
    void removeUploadTask(const QString &taskId);

    // Feeding: each changes the task, then announces it. An unknown or dropped task is refused
    // (false).
    bool reportProgress(const QString &taskId, qint64 sent, qint64 total);
    bool finishUpload(const QString &taskId, const QString &url);
    bool failUpload(const QString &taskId, const QString &reason);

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
    };

    explicit FileUploadManager(QObject *parent = nullptr);
    void reset();
    bool endTask(const QString &taskId, int status, const QString &url, const QString &reason);

    QMap<QString, Task> m_tasks;
    QStringList m_order;
    int m_nextTask = 1;
    CallRecorder m_recorder;
};
