#pragma once

#include "kivchat_export.h"
#include "microlecture/ConnectionPool.h"
#include "microlecture/MicrolectureInfo.h"

#include <KivUtils/ResponsePod.h>

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}
namespace KivSQLite {
class KivSqlQuery;
}

// The user's micro-lecture drafts and releases (uploads running or failed) in an encrypted
// local database, the two list texts the micro-lecture pages show, and the end of uploads with
// the service. One per process (instance()).
//
// Threads: the load (initMicrolecture) runs on the global thread pool; everything else on the
// GUI thread. Each thread reaches the database through a connection of its own. The lists and
// the running uploads are shared with the loader under one lock, and every list signal is
// emitted on the manager's own (GUI) thread with the list as it stands then.
//
// The store reports no error to its callers: a failed statement logs "sql error:" and leaves
// the out-parameters as they were.
class KIVCHAT_EXPORT MicrolectureManager : public QObject
{
    Q_OBJECT
public:
    using Record = std::shared_ptr<MicrolectureInfo>;
    using Records = std::vector<Record>;

    // The setting that holds the database key (Base64); without it the deployment's key.
    static const QString DbKeySetting;

    static MicrolectureManager &instance();
    ~MicrolectureManager() override;

    // Starts the load on the global thread pool: tables, interrupted uploads marked failed,
    // error texts, the upload list, the draft list.
    void initMicrolecture();
    // Stops a running load (the draft list is left where it got to) and waits for it.
    void release();
    void stopLoading();

    // ---- The store ----
    // Release rows still uploading become failed with the interrupted text.
    void resetUploadStatus();
    void queryUploadTaskId(int id, QString &taskId);
    int queryLastInsertId();
    // Release rows, newest first.
    void queryReleaseMicrolectures(Records &records);
    // The same, by collection id.
    void queryReleaseMicrolectures(std::map<int, Records> &records);
    void queryReleaseMicrolecture(int id, Record &record);
    void queryReleaseMicrolecture(const QString &taskId, Record &record);
    // A collection's rows (collectionId 0: the user's own rows, my_admin 1), newest first.
    void queryReleaseMicrolectures(const int collectionId, Records &records);
    // id 0: the collection's rows, newest first; else the row with that id.
    void queryReleaseMicrolectures(const int collectionId, const int id, Records &records);
    void queryDraftsNumber(int &count);
    void queryReleaseNumber(int &count);
    // Draft rows, newest first.
    void queryDraftMicrolectures(Records &records);
    // id 0: the draft this thread inserted last.
    void queryDraftMicrolecture(int id, Record &record);
    void deleteUploadedMicrolecture();
    void deleteUploadFailed(const int id);
    void deleteReleaseMicrolecture(const QString &taskId);
    // id 0: every row of the collection.
    void deleteReleaseMicrolecture(const int collectionId, int id);
    // Deletes the draft row and takes it out of the draft list.
    void deleteDraftMicrolecture(const int id);
    void updateTaskId(const int id, const QString &taskId);
    // Inserts (id 0: a new row) or replaces the row of the record.
    void updateReleaseMicrolecture(Record record);
    // The same for a draft, then the draft list follows.
    void updateDraftMicrolecture(Record record);
    void updateUploadStatus(const QString &taskId, const int status, const QString &failReason);
    // Removes a regular file; an empty path, a missing one and anything else (a directory) are
    // left alone.
    void deleteFile(const QString &path);

    // ---- The upload and draft lists ----
    // An upload started: the record (isNewRecord 1) enters the list and the running uploads.
    void newUploadTask(Record &record);
    // One record's change: a new entry, its progress or status, or its entry removed when it
    // is uploaded.
    void updateUploadList(Record &record);
    // The records' entries removed.
    void updateUploadList(Records &records);
    // Deletes the release rows (id 0: the collection's), cancelling those still uploading, and
    // their videos.
    void deleteUploadTask(int id, int collectionId);
    // The draft list follows the draft row with that id (0: the one inserted last).
    void updateDraftListJsonObj(quint64 id);
    // The list texts as they stand.
    QString uploadListText() const;
    QString draftListText() const;

    // The service's text for an error number; empty for a number it does not know.
    QString getErrorInfo(int code) const;

signals:
    // The draft list was built anew (end of the load).
    void reloadDraftList();
    void updateDraftList(QString draftList);
    // uploadStatus is the changed record's, newRecord true when an entry was added (with its
    // collection id; 0 otherwise). Only the first form is emitted.
    void updateUploadInfo(int uploadStatus, QString uploadList, bool newRecord, qulonglong collectionId);
    void updateUploadInfo(int uploadStatus, QString uploadList, bool newRecord);
    void updateUploadInfo(int uploadStatus, QString uploadList);

public slots:
    // An upload finished (2: created on the service and reported, 3: kept as failed).
    void onUploadStatus(QString taskId, int status, QString reason);
    void onUploadProgress(QString taskId, qint64 sent, qint64 total);

protected:
    // instance() is the store of the process; a derived class (tests) may build its own.
    explicit MicrolectureManager(QObject *parent = nullptr);

    void createTable();
    void createReleaseTable();
    void createDraftTable();
    // The load, in order; runs on a pool thread.
    void onLoadMicrolecture();
    void initErrorCodeMap();
    void initUploadList();
    void initDraftListJsonObj();

private:
    class SqliteFactory;
    using Values = std::initializer_list<std::pair<const char *, QVariant>>;
    using RowReader = std::function<void(const KivSQLite::KivSqlQuery &)>;

    // Runs one statement with bound values on the calling thread's connection, handing each
    // row to readRow; false when it failed (logged with failText).
    bool run(const char *sql, Values values, const RowReader &readRow = {}, const char *failText = "sql error:");
    // Every row of a statement on release (or draft) rows, in order.
    Records readReleases(const char *sql, Values values);
    Records readDrafts(const char *sql, Values values);

    // The running upload of a task, taken out of the running uploads.
    Record takeUploadTask(const QString &taskId);
    // A finished upload: created on the service and reported, or kept as failed, or a draft
    // again when the service's limit was reached.
    void finishUpload(Record &record, const QString &taskId);
    // Sends a request and waits for its reply in a local event loop.
    HandlerParam waitForReply(const std::function<void(std::function<void(HandlerParam)>)> &send);

    // The list signals, on the manager's thread, with the text as it stands when they go out.
    void announceUploadList(int status, bool newRecord, qulonglong collectionId);
    void announceDraftList();
    void announceDraftListReloaded();
    void onOwnThread(std::function<void()> what);

    std::shared_ptr<CP::ConnectionPool<SQLite::Database>> m_connectionPool;
    std::map<QString, Record> m_uploadTasks;
    std::map<int, QString> m_errorCodeMap;
    std::atomic<bool> m_stopLoading{false};
    QFuture<void> m_loadFuture;
    QString m_uploadListText;
    QJsonObject m_uploadListObj;
    QJsonObject m_draftListObj;
    QString m_draftListText;
    // Guards the running uploads, the error texts and the lists.
    mutable QMutex m_listMutex;
};
