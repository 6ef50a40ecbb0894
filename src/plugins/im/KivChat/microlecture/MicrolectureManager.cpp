/*
 * Stores micro-lecture drafts and releases in a user's encrypted SQLite file, mirrors them as two
 * JSON lists, and turns finished uploads into lectures on the service. A background load creates
 * the tables, marks interrupted uploads as failed and then fills the lists. Later changes go to
 * the rows and from there or beside them into the lists, whose compact text is sent out by signals
 * on the manager's own thread. Each statement borrows a pooled connection. One mutex guards lists,
 * texts, running tasks and error texts, and it is released before announcing, because the
 * announcement takes it again to read the text.
 */
#include "microlecture/MicrolectureManager.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivHomework/HomeworkUtils.h>
#include <KivSqlCipherEngine/Database.h>
#include <KivSqlCipherEngine/KivSqlQuery.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>
#include <QtDebug>

#include <cmath>
#include <string>

namespace {

// The deployment's key, so that the files written so far keep opening.
const QString BuiltInDbKey = QStringLiteral("S2l2Q2hhdE1pY3JvbGVjdHVyZVN0b3JlS2V5MjAyNg==");

// Column order matters: takeOverPlainFile copies whole rows by position with SELECT *. IF NOT
// EXISTS also leaves a table that is already there as it is, so a column added here does not reach
// existing files.
const char CreateReleaseTableSql[] =
    "CREATE TABLE IF NOT EXISTS MicrolectureRelease(id INTEGER PRIMARY KEY AUTOINCREMENT,microlecture_id "
    "INTEGER,collection_id INTEGER,my_admin INTEGER,task_id TEXT,name TEXT,brief TEXT,duration INTEGER,create_time "
    "INTEGER,is_public INTEGER,upload_status INTEGER,upload_progress REAL,play_url TEXT,fail_reason TEXT,video_path "
    "TEXT,cover_img BLOB,reserverd_1 TEXT,reserverd_2 TEXT,reserverd_3 TEXT,reserverd_4 TEXT,reserverd_5 TEXT)";
// Drafts carry kivdb_path and collection_name, which releases do not; releases carry the upload
// and service columns instead. The same position-by-position copy depends on this column order.
const char CreateDraftTableSql[] =
    "CREATE TABLE IF NOT EXISTS MicrolectureDrafts(id INTEGER PRIMARY KEY AUTOINCREMENT,collection_id "
    "INTEGER,collection_name TEXT,name TEXT,brief TEXT,duration INTEGER,create_time INTEGER,is_public "
    "INTEGER,kivdb_path TEXT,video_path TEXT,cover_img BLOB,reserverd_1 TEXT,reserverd_2 TEXT,reserverd_3 "
    "TEXT,reserverd_4 TEXT,reserverd_5 TEXT)";

// The readers fetch values by these names, so a column read in readCommon or releaseFrom has to be
// listed here as well.
const char ReleaseColumns[] = "id,microlecture_id,collection_id,my_admin,task_id,name,brief,duration,create_time,"
                              "is_public,upload_status,upload_progress,play_url,fail_reason,video_path,cover_img";
// This list has to cover what readCommon and draftFrom read.
const char DraftColumns[] =
    "id,collection_id,collection_name,name,brief,duration,create_time,is_public,kivdb_path,video_path,cover_img";

const QString CreateLecturePath = QStringLiteral("/api/microlecture.api.php?action=createLecture");
const QString SyncUploadStatusPath = QStringLiteral("/api/microlecture.api.php?action=syncUploadStatus");

// The error number a reply must carry, on top of a successful transfer, for succeeded() to accept
// it.
constexpr int ServiceSuccess = 1;
// Handled apart from other refusals: finishUpload moves the recording to the drafts instead of
// keeping a failed upload. The same code has its text in initErrorCodeMap.
constexpr int LimitReached = 4009;

// A null cover becomes an empty array, and coverFrom turns an empty array back into a null pixmap,
// so "no cover" survives being stored and read.
QByteArray pngBytes(const QPixmap &cover)
{
    if (cover.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "png");
    return bytes;
}

// Bytes that cannot be decoded also end as a null pixmap, so a damaged picture reads like a
// missing one and the rest of the row is still used.
QPixmap coverFrom(const QVariant &value)
{
    QPixmap cover;
    const QByteArray bytes = value.toByteArray();
    if (!bytes.isEmpty())
        cover.loadFromData(bytes);
    return cover;
}

// The columns both tables have.
void readCommon(const KivSQLite::KivSqlQuery &query, MicrolectureInfo &info)
{
    info.id = query.value(QStringLiteral("id")).toInt();
    info.collectionId = query.value(QStringLiteral("collection_id")).toULongLong();
    info.name = query.value(QStringLiteral("name")).toString();
    info.brief = query.value(QStringLiteral("brief")).toString();
    info.duration = query.value(QStringLiteral("duration")).toInt();
    info.createTime = query.value(QStringLiteral("create_time")).toULongLong();
    info.isPublic = query.value(QStringLiteral("is_public")).toInt();
    info.videoPath = query.value(QStringLiteral("video_path")).toString();
    info.cover = coverFrom(query.value(QStringLiteral("cover_img")));
}

// isNewRecord stays 0 here, and collectionName and kivdbFilePath stay empty, as the release table
// has no such columns. initUploadList sets isNewRecord itself before listing a row.
MicrolectureManager::Record releaseFrom(const KivSQLite::KivSqlQuery &query)
{
    MicrolectureInfo info;
    readCommon(query, info);
    info.microlectureId = query.value(QStringLiteral("microlecture_id")).toULongLong();
    info.myAdmin = query.value(QStringLiteral("my_admin")).toInt();
    info.taskId = query.value(QStringLiteral("task_id")).toString();
    info.uploadStatus = query.value(QStringLiteral("upload_status")).toInt();
    info.uploadProgress = query.value(QStringLiteral("upload_progress")).toDouble();
    info.playUrl = query.value(QStringLiteral("play_url")).toString();
    info.failReason = query.value(QStringLiteral("fail_reason")).toString();
    return std::make_shared<MicrolectureInfo>(info);
}

// Fields the draft table lacks keep the defaults of MicrolectureInfo, so a draft's uploadStatus
// reads Uploading and says nothing about a real upload.
MicrolectureManager::Record draftFrom(const KivSQLite::KivSqlQuery &query)
{
    MicrolectureInfo info;
    readCommon(query, info);
    info.collectionName = query.value(QStringLiteral("collection_name")).toString();
    info.kivdbFilePath = query.value(QStringLiteral("kivdb_path")).toString();
    return std::make_shared<MicrolectureInfo>(info);
}

// A row id of the record, or NULL for a new row.
QVariant rowId(const MicrolectureInfo &info)
{
    // A NULL id lets SQLite assign the next one; any other id makes INSERT OR REPLACE overwrite
    // the row that has it.
    return info.id != 0 ? QVariant(info.id) : QVariant();
}

// Ids go into the JSON as text, because a JSON number read as a double is exact only up to 2^53.
QString number(quint64 value)
{
    return QString::number(value);
}

// The entry's "microlectureId" is the local row id, not the service's id in info.microlectureId;
// indexOfEntry relies on that. Numbers are written as text, and progress keeps six significant
// digits, so 33.3333333 becomes "33.3333".
QJsonObject uploadEntry(const MicrolectureInfo &info)
{
    return QJsonObject{
        {QStringLiteral("microlectureId"), QString::number(info.id)},
        {QStringLiteral("collectionId"), number(info.collectionId)},
        {QStringLiteral("name"), info.name},
        {QStringLiteral("brief"), info.brief},
        {QStringLiteral("duration"), QString::number(info.duration)},
        {QStringLiteral("uploadProgress"), QString::number(info.uploadProgress, 'g', 6)},
        {QStringLiteral("uploadStatus"), QString::number(info.uploadStatus)},
        {QStringLiteral("isOpen"), QString::number(info.isPublic)},
        {QStringLiteral("failReason"), info.failReason},
        {QStringLiteral("coverImg"), HomeworkUtils::pixmapToBase64(info.cover, "jpg")},
    };
}

// Uses the same "microlectureId" key for the local row id, so indexOfEntry works on both lists.
// Unlike the upload entry, isOpen is reduced to "1" or "0" here, whatever non-zero number the row
// holds.
QJsonObject draftEntry(const MicrolectureInfo &info)
{
    return QJsonObject{
        {QStringLiteral("collectionId"), number(info.collectionId)},
        {QStringLiteral("microlectureId"), QString::number(info.id)},
        {QStringLiteral("name"), info.name},
        {QStringLiteral("brief"), info.brief},
        {QStringLiteral("duration"), QString::number(info.duration)},
        {QStringLiteral("createTime"), number(info.createTime)},
        {QStringLiteral("isOpen"), info.isPublic != 0 ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("coverImg"), HomeworkUtils::pixmapToBase64(info.cover, "jpg")},
    };
}

// The place of the entry with that row id in a list, or -1.
int indexOfEntry(const QJsonArray &entries, qint64 id)
{
    // Ids are compared as numbers. Text that is missing or is no number reads as 0, and the first
    // match wins.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toObject().value(QStringLiteral("microlectureId")).toString().toLongLong() == id)
            return i;
    }
    return -1;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An unsigned 64-bit id as the service writes it: a whole number or its decimal text; 0 when
// it is neither.
quint64 readId(const QJsonValue &value)
{
    // The whole text has to be a number: "123" gives 123, while "12a" gives 0.
    if (value.isString()) {
        bool ok = false;
        const quint64 id = value.toString().toULongLong(&ok);
        return ok ? id : 0;
    }
    // The default of -1 makes null, objects and other kinds fail the next check.
    const double number = value.toDouble(-1);
    // The upper bound is 2^64, since converting a double that large to quint64 is undefined.
    // Fractions are refused as well: 12.5 differs from its floor of 12 and gives 0.
    if (number < 1 || number >= 18446744073709551616.0 || number != std::floor(number))
        return 0;
    return quint64(number);
}

void logFailedReply(const HandlerParam &reply)
{
    // -1 stands for "there was no reply at all" in both numbers. The text comes from the service
    // when the transfer worked, and from the transfer otherwise.
    const int networkError = reply ? reply->networkError() : -1;
    const int errorNo = reply ? reply->pareseErrorNo() : -1;
    const QString errorString =
        reply && reply->isOk() ? reply->pareseErrorString() : (reply ? reply->errorString() : QString());
    // The free text is put in last, so a "%1" inside it is not taken for a placeholder.
    qWarning().noquote()
        << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3").arg(networkError).arg(errorNo).arg(errorString);
}

// Both levels have to agree: the transfer worked, and the service answered with its own success
// code. A missing reply counts as failure.
bool succeeded(const HandlerParam &reply)
{
    return reply && reply->isOk() && reply->pareseErrorNo() == ServiceSuccess;
}

// An object's keys for a log line: at most ten, each cut to 32 characters.
QString keysOf(const QJsonObject &object)
{
    // An object of twelve keys gives its first ten, then "+2", which keeps the log line short
    // however large the reply is.
    QStringList keys;
    for (const QString &key : object.keys().mid(0, 10))
        keys << key.left(32);
    if (object.size() > 10)
        keys << QStringLiteral("+%1").arg(object.size() - 10);
    return keys.join(QLatin1Char(','));
}

// What a reply holds, without its values: its keys, and those of its "data" or that data's kind.
QString replyShape(const HandlerParam &reply)
{
    // No reply, invalid JSON and a top-level array all end in the "not an object" text; without a
    // reply the size is 0.
    const QJsonDocument body = reply ? QJsonDocument::fromJson(reply->responseData()) : QJsonDocument();
    if (!body.isObject())
        return QStringLiteral("not an object, %1 bytes").arg(reply ? reply->responseData().size() : 0);
    const QJsonObject top = body.object();
    const QJsonValue data = top.value(QStringLiteral("data"));
    QString dataShape;
    if (data.isObject())
        dataShape = QStringLiteral("{%1}").arg(keysOf(data.toObject()));
    else if (data.isArray())
        dataShape = QStringLiteral("array of %1").arg(data.toArray().size());
    else
        dataShape = data.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not an object");
    // Both texts go in with one arg() call, so a key that contains "%2" is not replaced by the
    // second text.
    return QStringLiteral("keys {%1}, data %2").arg(keysOf(top), dataShape);
}

} // namespace

// Opens a thread's connection: the user's file, keyed, with the journal and integrity settings.
class MicrolectureManager::SqliteFactory : public CP::ConnectionFactory<SQLite::Database>
{
public:
    // Both read once, on the thread that builds the store: the pool's threads only read them.
    SqliteFactory(const QString &folder, const QString &key)
        : m_folder(folder)
        , m_key(key.toUtf8())
    {
    }
    ~SqliteFactory() override = default;

    // Returns null when the key is missing or refused or the file cannot be opened, and run() then
    // reports the statement as failed. The user id is read here for each connection, while folder
    // and key come from the constructor.
    std::shared_ptr<SQLite::Database> create(int) override
    {
        // Never a file in the clear: without a key there is no connection.
        if (m_key.isEmpty()) {
            qWarning() << "micro-lecture database without a key: not opened";
            return nullptr;
        }
        // For user 42 the encrypted file is history/Microlecture_42S.db and the plain one
        // history/Microlecture_42.db, both under the folder.
        const QString base = QStringLiteral("%1/history/Microlecture_%2")
                                 .arg(m_folder)
                                 .arg(KivEngine::CoreEngine::instance()->myUid());
        const QString fileName = base + QStringLiteral("S.db");
        const QString history = QFileInfo(fileName).absolutePath();
        QDir().mkpath(history);
        // The user's work is theirs alone: the folder first, so that the file is never open to
        // others even before its own rights are set.
        QFile::setPermissions(history, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A store an empty key once left in the clear is taken over into the encrypted file.
        const QString plainName = base + QStringLiteral(".db");
        // Has to be worked out before the next step creates the encrypted file, after which it
        // would be false in any case.
        const bool takeOver = !QFileInfo::exists(fileName) && QFileInfo(plainName).isFile();
        // Creates an empty file first, so that its rights can be narrowed before SQLite writes
        // into it. SQLite treats a file of zero bytes as a new database. If creating fails, that
        // is logged and opening is still tried.
        if (!QFileInfo::exists(fileName)) {
            QFile created(fileName);
            if (!created.open(QIODevice::WriteOnly))
                qWarning() << "micro-lecture database file cannot be made:" << created.errorString();
        }
        // The -wal and -shm files hold parts of the same data in WAL mode and may remain from an
        // earlier run, so they get the same rights.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(fileName + suffix))
                QFile::setPermissions(fileName + suffix, QFile::ReadOwner | QFile::WriteOwner);
        }
        std::shared_ptr<SQLite::Database> db;
        try {
            db = std::make_shared<SQLite::Database>(fileName, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        } catch (const std::exception &error) {
            qWarning() << "open micro-lecture database failed:" << error.what();
            return nullptr;
        }
        // Without its key a connection would write the user's work in the clear: none then.
        try {
            db->key(m_key);
        } catch (const std::exception &error) {
            qWarning() << "micro-lecture database key refused:" << error.what();
            return nullptr;
        }
        try {
            db->exec("PRAGMA cipher_compatibility = 3;");
            db->exec("PRAGMA journal_mode=WAL;");
            db->exec("PRAGMA synchronous=FULL;");
        } catch (const std::exception &error) {
            qWarning() << "micro-lecture database settings failed:" << error.what();
        }
        // SQLite keeps this setting per connection, so it is repeated for every new one. It has
        // its own try block, so a failure above does not leave it out.
        try {
            db->exec("PRAGMA foreign_keys=ON;");
        } catch (const std::exception &error) {
            qWarning() << "micro-lecture database foreign keys failed:" << error.what();
        }
        // Runs after key and cipher settings are in place, so the copied rows are written in the
        // same format as later ones.
        if (takeOver)
            takeOverPlainFile(*db, plainName);
        return db;
    }

    // Drops only this reference; the database closes when its last owner lets go.
    void destroy(std::shared_ptr<SQLite::Database> connection) override { connection.reset(); }

private:
    // Copies the rows of the plain file into the new encrypted one, then removes the plain
    // file; on any failure the plain file stays as it is, nothing of it lost.
    static void takeOverPlainFile(SQLite::Database &db, const QString &plainName)
    {
        // Runs one statement to its end: an invalid path means there is nothing to bind, rows are
        // stepped through and dropped, and an error met on the way counts as failure.
        const auto run = [&db](const QString &sql, const QVariant &path = QVariant()) {
            KivSQLite::KivSqlQuery query(db);
            bool done = query.prepare(sql);
            if (done && path.isValid())
                done = query.bindValue(QStringLiteral(":path"), path);
            done = done && query.exec();
            for (; done && query.hasRow(); query.getNextRow()) {
            }
            if (!done || !query.lastError().isEmpty()) {
                qWarning() << "micro-lecture plain store not taken over:" << query.lastError();
                return false;
            }
            return true;
        };
        // An empty key names the file in the clear.
        if (!run(QStringLiteral("ATTACH DATABASE :path AS plain KEY ''"), plainName))
            return;
        // The transaction begins after ATTACH, which SQLite does not allow inside one. The tables
        // are created first because this can be the very first connection to the new file, before
        // createTable has run on it.
        bool copied = run(QString::fromLatin1(CreateReleaseTableSql)) && run(QString::fromLatin1(CreateDraftTableSql))
            && run(QStringLiteral("BEGIN"));
        for (const char *table : {"MicrolectureRelease", "MicrolectureDrafts"}) {
            const QString name = QString::fromLatin1(table);
            // A table the plain file never had holds nothing to take.
            bool present = false;
            {
                // The query lives in its own block, so it is finished before the copy starts; a
                // statement still reading the plain file would keep DETACH from working.
                KivSQLite::KivSqlQuery query(db);
                present = query.prepare(QStringLiteral("SELECT name FROM plain.sqlite_master WHERE type='table' AND "
                                                       "name=:name"))
                    && query.bindValue(QStringLiteral(":name"), name) && query.exec() && query.hasRow();
            }
            // The copy keeps row ids and the reserve columns. After one table has failed, copied
            // is false and the next one is skipped.
            if (copied && present)
                copied = run(QStringLiteral("INSERT INTO main.%1 SELECT * FROM plain.%1").arg(name));
        }
        // One commit covers both tables, so the new file gets either all copied rows or none.
        copied = copied && run(QStringLiteral("COMMIT"));
        if (!copied)
            run(QStringLiteral("ROLLBACK"));
        // Comes after COMMIT or ROLLBACK, because SQLite refuses to detach a database while a
        // transaction is open.
        run(QStringLiteral("DETACH DATABASE plain"));
        if (!copied)
            return;
        // Reached only after the commit and the detach, when the rows are in the encrypted file
        // and this connection no longer holds the plain one.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(plainName + suffix) && !QFile::remove(plainName + suffix))
                qWarning() << "micro-lecture plain store copied but not removed";
        }
        qInfo() << "micro-lecture plain store taken over into the encrypted file";
    }

    const QString m_folder;
    const QByteArray m_key;
};

const QString MicrolectureManager::DbKeySetting = QStringLiteral("MicrolectureDbKey");

// Built on the first call, which C++ makes safe between threads, and destroyed at program end,
// where the destructor waits for a running load.
MicrolectureManager &MicrolectureManager::instance()
{
    static MicrolectureManager manager;
    return manager;
}

// Only an object without a parent is moved, as Qt cannot move a child to another thread. Building
// the pool here opens no file by itself in this code; SqliteFactory::create does that when the
// pool asks for a connection.
MicrolectureManager::MicrolectureManager(QObject *parent)
    : QObject(parent)
{
    // The list signals go out on the application's thread, whoever asked first.
    if (QCoreApplication::instance() && !parent)
        moveToThread(QCoreApplication::instance()->thread());
    // The setting holds a deployment's own key; empty or missing, the built-in one.
    QString key = KivSettings::instance()->value(DbKeySetting).toString();
    if (key.isEmpty())
        key = BuiltInDbKey;
    m_connectionPool = std::make_shared<CP::ConnectionPool<SQLite::Database>>(
        5, std::make_shared<SqliteFactory>(KivUtils::getServer2path(), key));
    // With the manager as receiver, reports sent from other threads are queued to its thread.
    // finishUpload depends on that, since it may open a message box.
    auto *uploads = FileUploadManager::instance();
    connect(uploads, &FileUploadManager::uploadStatus, this, &MicrolectureManager::onUploadStatus);
    connect(uploads, &FileUploadManager::uploadProgress, this, &MicrolectureManager::onUploadProgress);
}

MicrolectureManager::~MicrolectureManager()
{
    release();
}

// One load runs at a time, and a call during a running load is dropped, not queued.
void MicrolectureManager::initMicrolecture()
{
    if (m_loadFuture.isRunning()) {
        qInfo() << "micro-lecture load already running";
        return;
    }
    // Cleared before the start; a flag left from an earlier release() would end the new load at
    // its first draft.
    m_stopLoading = false;
    m_loadFuture = QtConcurrent::run([this]() { onLoadMicrolecture(); });
}

// Blocks until the load has ended. Waiting on the manager's own thread does not lock up, because
// the load only queues its announcements there and never waits for them.
void MicrolectureManager::release()
{
    if (!m_loadFuture.isRunning())
        return;
    stopLoading();
    m_loadFuture.waitForFinished();
}

void MicrolectureManager::stopLoading()
{
    // Only a request: the draft loop checks the flag between rows, and the steps before that loop
    // run to their end.
    m_stopLoading = true;
}

// The order counts. Tables have to exist before they are read, and interrupted uploads are marked
// as failed before initUploadList reads them, or they would be listed as still running.
void MicrolectureManager::onLoadMicrolecture()
{
    createTable();
    resetUploadStatus();
    initErrorCodeMap();
    initUploadList();
    initDraftListJsonObj();
}

void MicrolectureManager::createTable()
{
    createReleaseTable();
    createDraftTable();
}

void MicrolectureManager::createReleaseTable()
{
    run(CreateReleaseTableSql, {});
}

void MicrolectureManager::createDraftTable()
{
    run(CreateDraftTableSql, {});
}

void MicrolectureManager::initErrorCodeMap()
{
    // The map is filled outside the lock and put in place under it, since getErrorInfo may be
    // asked from another thread while the load runs.
    const std::map<int, QString> texts{
        {4001, tr("ID_MicrolectureManager_NameCannotContainIllegalCharacters")},
        {4002, tr("ID_MicrolectureManager_DescriptionCannotContainIllegalCharacters")},
        {4003, tr("ID_MicrolectureManager_UserUIDNotExist")},
        {4005, tr("ID_MicrolectureManager_CollectionUIDNotExist")},
        {4006, tr("ID_MicrolectureManager_RecordingtimeExceedsLimit")},
        {4007, tr("ID_MicrolectureManager_MicrolectureUIDNotExist")},
        {4008, tr("ID_MicrolectureManager_CollectionsHasReachedUpperLimit")},
        {4009, tr("ID_MicrolectureManager_MicrolecturesHasReachedUpperLimit")},
        {4010, tr("ID_MicrolectureManager_FrequentOperationTryAgainLater")},
        {4012, tr("ID_MicrolectureManager_UploadStatusError")},
        {4013, tr("ID_MicrolectureManager_NoPermissionEditCollection")},
        {4015, tr("ID_MicrolectureManager_OperationTypeError")},
        {4018, tr("ID_MicrolectureManager_collaboratorsHasReachedUpperLimit")},
        {4022, tr("ID_MicrolectureManager_NoPermissioncreateMicrolecture")},
    };
    QMutexLocker locker(&m_listMutex);
    m_errorCodeMap = texts;
}

// Gives an empty text for an unknown code, and for every code before the load has filled the map.
// finishUpload takes that as a sign to use the general error text.
QString MicrolectureManager::getErrorInfo(int code) const
{
    QMutexLocker locker(&m_listMutex);
    const auto it = m_errorCodeMap.find(code);
    return it == m_errorCodeMap.end() ? QString() : it->second;
}

// ---- Statements ----

bool MicrolectureManager::run(const char *sql, Values values, const RowReader &readRow, const char *failText)
{
    // Each call borrows a connection for a single statement, so two calls in a row may use
    // different ones. Nothing that SQLite keeps per connection, such as an open transaction, may
    // be expected to last between calls.
    std::shared_ptr<SQLite::Database> db = m_connectionPool->acquire();
    if (!db) {
        if (KivUtils::logDistinctForPeriod(QStringLiteral("micro-lecture store: no connection"), 60))
            qWarning() << "micro-lecture store has no database connection";
        return false;
    }
    bool done = false;
    {
        // The inner block ends the query before its connection goes back to the pool, where
        // another thread may pick it up.
        KivSQLite::KivSqlQuery query(*db);
        if (query.prepare(QString::fromLatin1(sql))) {
            // A value the statement has no name for is a fault of ours: nothing runs then.
            bool bound = true;
            // bindValue comes first in the expression, so the remaining values are still bound
            // after one has failed; the failure is remembered in bound.
            for (const auto &value : values)
                bound = query.bindValue(QString::fromLatin1(value.first), value.second) && bound;
            done = bound && query.exec();
            // exec already stands on the first row, so the row is read before moving on.
            // Statements that return nothing skip the loop, and rows nobody wants are passed
            // without a reader.
            for (; done && query.hasRow(); query.getNextRow()) {
                if (readRow)
                    readRow(query);
            }
            // A failure part way through the rows.
            done = done && query.lastError().isEmpty();
        }
        if (!done)
            qWarning() << failText << query.lastError();
    }
    // Reached by failed statements too; a connection not returned here would be missing from the
    // pool.
    m_connectionPool->release(db);
    return done;
}

// The result of run is not passed on: after a failure the caller gets the rows read so far, often
// none, and cannot tell this from an empty table.
MicrolectureManager::Records MicrolectureManager::readReleases(const char *sql, Values values)
{
    Records records;
    run(sql, values, [&records](const KivSQLite::KivSqlQuery &query) { records.push_back(releaseFrom(query)); });
    return records;
}

MicrolectureManager::Records MicrolectureManager::readDrafts(const char *sql, Values values)
{
    Records records;
    run(sql, values, [&records](const KivSQLite::KivSqlQuery &query) { records.push_back(draftFrom(query)); });
    return records;
}

// A row still marked as uploading when the load starts belongs to an upload that did not finish.
// It changes from 1 to 3 and gets the "interrupted" text, which the list then shows.
void MicrolectureManager::resetUploadStatus()
{
    run("UPDATE MicrolectureRelease SET upload_status=:status,fail_reason=:failReason WHERE upload_status=:uploadStatus",
        {{":status", int(MicrolectureInfo::UploadFailed)},
         {":failReason", tr("ID_MicrolectureManager_UploadInterrupted")},
         {":uploadStatus", int(MicrolectureInfo::Uploading)}},
        {}, "sql fail: ");
}

// taskId changes only if the row exists, so the caller's value survives a missing row, while a row
// without a task gives an empty text.
void MicrolectureManager::queryUploadTaskId(int id, QString &taskId)
{
    bool found = false;
    QString value;
    run("SELECT task_id FROM MicrolectureRelease WHERE id=:id", {{":id", id}},
        [&](const KivSQLite::KivSqlQuery &query) {
            if (!found)
                value = query.value(QStringLiteral("task_id")).toString();
            found = true;
        });
    if (found)
        taskId = value;
}

// On an empty table MAX gives one row holding NULL, which reads as 0. The result is the highest id
// now in the table, whoever inserted it.
int MicrolectureManager::queryLastInsertId()
{
    int id = 0;
    run("SELECT MAX(id) AS last_id FROM MicrolectureRelease", {},
        [&id](const KivSQLite::KivSqlQuery &query) { id = query.value(QStringLiteral("last_id")).toInt(); });
    return id;
}

namespace {

// A statement on every release column, with the given tail.
std::string releaseSelect(const char *tail)
{
    // Returns a string by value. Callers pass its c_str() on within the same expression, which
    // keeps the temporary alive until run() has finished.
    return std::string("SELECT ") + ReleaseColumns + " FROM MicrolectureRelease " + tail;
}

std::string draftSelect(const char *tail)
{
    return std::string("SELECT ") + DraftColumns + " FROM MicrolectureDrafts " + tail;
}

} // namespace

// Appends to records without clearing it. Rows come newest first, and the id decides between rows
// created in the same second.
void MicrolectureManager::queryReleaseMicrolectures(Records &records)
{
    const Records rows = readReleases(releaseSelect("ORDER BY create_time DESC,id DESC").c_str(), {});
    records.insert(records.end(), rows.begin(), rows.end());
}

// Groups the rows by collection and keeps the newest-first order inside each group; groups already
// in the map are added to.
void MicrolectureManager::queryReleaseMicrolectures(std::map<int, Records> &records)
{
    Records rows;
    queryReleaseMicrolectures(rows);
    for (const Record &row : rows)
        records[int(row->collectionId)].push_back(row);
}

// record stays as it was when no row has the id, so the caller should pass an empty one to notice
// that.
void MicrolectureManager::queryReleaseMicrolecture(int id, Record &record)
{
    const Records rows = readReleases(releaseSelect("WHERE id=:id").c_str(), {{":id", id}});
    if (!rows.empty())
        record = rows.front();
}

void MicrolectureManager::queryReleaseMicrolecture(const QString &taskId, Record &record)
{
    const Records rows = readReleases(releaseSelect("WHERE task_id=:taskId").c_str(), {{":taskId", taskId}});
    if (!rows.empty())
        record = rows.front();
}

// Here collection 0 means all releases with my_admin 1, in whatever collection they are. The
// overload with an id takes 0 literally, as the rows that belong to no collection.
void MicrolectureManager::queryReleaseMicrolectures(const int collectionId, Records &records)
{
    const Records rows =
        collectionId != 0
            ? readReleases(releaseSelect("WHERE collection_id=:collectionId ORDER BY create_time DESC,id DESC").c_str(),
                           {{":collectionId", collectionId}})
            : readReleases(releaseSelect("WHERE my_admin=:myAdmin ORDER BY create_time DESC,id DESC").c_str(),
                           {{":myAdmin", 1}});
    records.insert(records.end(), rows.begin(), rows.end());
}

// A non-zero id selects that single row and collectionId is ignored; with id 0 the whole
// collection is read. deleteReleaseMicrolecture makes the same choice, so both always mean the
// same rows.
void MicrolectureManager::queryReleaseMicrolectures(const int collectionId, const int id, Records &records)
{
    const Records rows =
        id == 0
            ? readReleases(releaseSelect("WHERE collection_id=:collectionId ORDER BY create_time DESC,id DESC").c_str(),
                           {{":collectionId", collectionId}})
            : readReleases(releaseSelect("WHERE id=:id").c_str(), {{":id", id}});
    records.insert(records.end(), rows.begin(), rows.end());
}

// count keeps its old value if the statement fails.
void MicrolectureManager::queryDraftsNumber(int &count)
{
    run("SELECT COUNT(*) AS count FROM MicrolectureDrafts", {},
        [&count](const KivSQLite::KivSqlQuery &query) { count = query.value(QStringLiteral("count")).toInt(); });
}

void MicrolectureManager::queryReleaseNumber(int &count)
{
    run("SELECT COUNT(*) AS count FROM MicrolectureRelease", {},
        [&count](const KivSQLite::KivSqlQuery &query) { count = query.value(QStringLiteral("count")).toInt(); });
}

void MicrolectureManager::queryDraftMicrolectures(Records &records)
{
    const Records rows = readDrafts(draftSelect("ORDER BY create_time DESC,id DESC").c_str(), {});
    records.insert(records.end(), rows.begin(), rows.end());
}

// record is left alone when no row is found, and updateDraftListJsonObj takes the null record as
// "draft deleted".
void MicrolectureManager::queryDraftMicrolecture(int id, Record &record)
{
    const Records rows = id == 0 ? readDrafts(draftSelect("WHERE id=last_insert_rowid()").c_str(), {})
                                 : readDrafts(draftSelect("WHERE id=:id").c_str(), {{":id", id}});
    if (!rows.empty())
        record = rows.front();
}

void MicrolectureManager::deleteUploadedMicrolecture()
{
    run("DELETE FROM MicrolectureRelease WHERE upload_status=:status", {{":status", int(MicrolectureInfo::Uploaded)}});
}

// Removes the row alone; the list entry and the video file are the caller's concern.
void MicrolectureManager::deleteUploadFailed(const int id)
{
    run("DELETE FROM MicrolectureRelease WHERE id=:id", {{":id", id}});
}

void MicrolectureManager::deleteReleaseMicrolecture(const QString &taskId)
{
    run("DELETE FROM MicrolectureRelease WHERE task_id=:taskId", {{":taskId", taskId}});
}

// Has to pick rows by the same rule as the query with collection and id, because deleteUploadTask
// reads with that one and deletes with this one.
void MicrolectureManager::deleteReleaseMicrolecture(const int collectionId, int id)
{
    if (id == 0)
        run("DELETE FROM MicrolectureRelease WHERE collection_id=:collectionId", {{":collectionId", collectionId}});
    else
        run("DELETE FROM MicrolectureRelease WHERE id=:id", {{":id", id}});
}

// Once the row is gone, the list update looks for it, finds nothing and therefore drops the entry.
void MicrolectureManager::deleteDraftMicrolecture(const int id)
{
    run("DELETE FROM MicrolectureDrafts WHERE id=:id", {{":id", id}});
    updateDraftListJsonObj(quint64(id));
}

// List entries do not contain the task id, so no list update is needed.
void MicrolectureManager::updateTaskId(const int id, const QString &taskId)
{
    run("UPDATE MicrolectureRelease SET task_id=:taskId WHERE id=:id", {{":taskId", taskId}, {":id", id}});
}

// Writes the whole record: a set id replaces the complete row, and columns not named, such as the
// reserve ones, return to NULL. A newly assigned id is not written back into the record, and the
// upload list is not touched.
void MicrolectureManager::updateReleaseMicrolecture(Record record)
{
    if (!record)
        return;
    const MicrolectureInfo &info = *record;
    run("INSERT OR REPLACE INTO MicrolectureRelease(id,microlecture_id,collection_id,my_admin,task_id,name,brief,"
        "duration,create_time,is_public,upload_status,upload_progress,play_url,fail_reason,video_path,cover_img) "
        "VALUES(:id,:microlectureId,:collectionId,:myAdmin,:taskId,:name,:brief,:duration,:createTime,:isPublic,"
        ":uploadStatus,:uploadProgress,:playUrl,:failReason,:videoPath,:coverImg)",
        {{":id", rowId(info)},
         {":microlectureId", info.microlectureId},
         {":collectionId", info.collectionId},
         {":myAdmin", info.myAdmin},
         {":taskId", info.taskId},
         {":name", info.name},
         {":brief", info.brief},
         {":duration", info.duration},
         {":createTime", info.createTime},
         {":isPublic", info.isPublic},
         {":uploadStatus", info.uploadStatus},
         {":uploadProgress", info.uploadProgress},
         {":playUrl", info.playUrl},
         {":failReason", info.failReason},
         {":videoPath", info.videoPath},
         {":coverImg", pngBytes(info.cover)}});
}

// Writes the whole row just as for releases, but also refreshes the draft list and announces it,
// so callers need no second step.
void MicrolectureManager::updateDraftMicrolecture(Record record)
{
    if (!record)
        return;
    const MicrolectureInfo &info = *record;
    run("INSERT OR REPLACE INTO MicrolectureDrafts(id,collection_id,collection_name,name,brief,duration,create_time,"
        "is_public,kivdb_path,video_path,cover_img) VALUES(:id,:collectionId,:collectionName,:name,:brief,:duration,"
        ":createTime,:isPublic,:kivdbFilePath,:videoPath,:coverImg)",
        {{":id", rowId(info)},
         {":collectionId", info.collectionId},
         {":collectionName", info.collectionName},
         {":name", info.name},
         {":brief", info.brief},
         {":duration", info.duration},
         {":createTime", info.createTime},
         {":isPublic", info.isPublic},
         {":kivdbFilePath", info.kivdbFilePath},
         {":videoPath", info.videoPath},
         {":coverImg", pngBytes(info.cover)}});
    updateDraftListJsonObj(quint64(info.id));
}

// Changes status and reason in the table only; progress and the upload list stay as they are.
void MicrolectureManager::updateUploadStatus(const QString &taskId, const int status, const QString &failReason)
{
    run("UPDATE MicrolectureRelease SET upload_status=:status,fail_reason=:failReason WHERE task_id=:taskId",
        {{":status", status}, {":failReason", failReason}, {":taskId", taskId}});
}

// An empty path or a file already gone is no error, so deleting twice does no harm. The log lines
// give the path's length, not the path.
void MicrolectureManager::deleteFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    // Paths come from stored rows: only a file of the recording is ever removed (a link to
    // one loses the link alone).
    if (!info.isFile()) {
        qWarning() << "deleteFile: not a regular file, left in place; path length" << path.size();
        return;
    }
    if (!QFile::remove(path))
        qWarning() << "deleteFile: removing failed; path length" << path.size();
}

// ---- The lists ----

void MicrolectureManager::newUploadTask(Record &record)
{
    if (!record)
        return;
    // The record must have its taskId by now, since later reports are matched by it. The call
    // locks the mutex itself, so it comes before the lock below.
    updateUploadList(record);
    QMutexLocker locker(&m_listMutex);
    m_uploadTasks[record->taskId] = record;
}

// Brings one record's entry in line with its state: a new record is added or renewed, a running or
// failed one gets new status fields, and a finished one is removed. Lists are kept per collection,
// under the collection id as text, with "0" for none.
void MicrolectureManager::updateUploadList(Record &record)
{
    if (!record)
        return;
    MicrolectureInfo &info = *record;
    const QString key = number(info.collectionId);
    bool announce = false;
    bool added = false;
    // A new entry's cover is encoded before the lock is taken.
    const QJsonObject fresh = info.isNewRecord != 0 ? uploadEntry(info) : QJsonObject();
    {
        QMutexLocker locker(&m_listMutex);
        // The first entry of a collection is made even if the record is not marked new, and it is
        // then encoded here, under the lock. A finished upload has nothing to remove in this case,
        // so it returns without a signal.
        if (!m_uploadListObj.contains(key)) {
            if (info.uploadStatus == MicrolectureInfo::Uploaded)
                return;
            info.isNewRecord = 0;
            m_uploadListObj.insert(key, QJsonArray{fresh.isEmpty() ? uploadEntry(info) : fresh});
            announce = added = true;
        } else {
            QJsonArray entries = m_uploadListObj.value(key).toArray();
            const int index = indexOfEntry(entries, info.id);
            // An entry not listed yet goes to the end of its collection's list, but to the front
            // when it belongs to no collection.
            if (info.isNewRecord != 0) {
                info.isNewRecord = 0;
                // Listed already (the load met an upload started meanwhile): the entry is
                // renewed in its place, never doubled.
                if (index >= 0)
                    entries.replace(index, fresh);
                else if (info.collectionId != 0)
                    entries.append(fresh);
                else
                    entries.prepend(fresh);
                announce = added = true;
            } else if (index < 0) {
                // The collection is listed but this row is not, for example after deletion; a late
                // progress report does not bring it back.
                return;
            } else if (info.uploadStatus != MicrolectureInfo::Uploading
                       && info.uploadStatus != MicrolectureInfo::UploadFailed) {
                // In practice this is the Uploaded state: finished lectures leave the list.
                entries.removeAt(index);
                announce = true;
            } else {
                QJsonObject entry = entries.at(index).toObject();
                // Progress is compared with the listed value, not with the last report. From 40, a
                // report of 40.6 is skipped, but a following 41.2 differs by 1.2 and is written,
                // so small steps add up.
                const double listed = entry.value(QStringLiteral("uploadProgress")).toString().toDouble();
                const bool sameStatus =
                    entry.value(QStringLiteral("uploadStatus")).toString() == QString::number(info.uploadStatus);
                // Steps under one percent do not rewrite the list; a new status always does (an
                // upload started again is uploading from its first moment, at 0 %).
                if (sameStatus && info.uploadStatus == MicrolectureInfo::Uploading
                    && info.uploadProgress - listed < 1.0)
                    return;
                // Only these three fields change, so the cover does not have to be encoded again
                // for each step.
                entry.insert(QStringLiteral("uploadStatus"), QString::number(info.uploadStatus));
                entry.insert(QStringLiteral("uploadProgress"), QString::number(info.uploadProgress, 'g', 6));
                entry.insert(QStringLiteral("failReason"), info.failReason);
                entries.replace(index, entry);
                announce = true;
            }
            // A collection without entries loses its key, so the list holds no empty arrays and
            // the next upload there takes the first-entry path again.
            if (entries.isEmpty())
                m_uploadListObj.remove(key);
            else
                m_uploadListObj.insert(key, entries);
        }
        // Rebuilt under the same lock as the object, so a reader of the text always gets a state
        // the list really had.
        m_uploadListText = compact(m_uploadListObj);
    }
    // Outside the lock, since the announcement locks again to read the text. The collection id is
    // passed only for an added entry; otherwise it is 0.
    if (announce)
        announceUploadList(info.uploadStatus, added, added ? qulonglong(info.collectionId) : 0);
}

// Removes the entries of all given records, then rewrites the text and sends one signal for the
// whole batch. Null records and rows not listed are skipped, and the signal goes out even if
// nothing was removed.
void MicrolectureManager::updateUploadList(Records &records)
{
    {
        QMutexLocker locker(&m_listMutex);
        for (const Record &record : records) {
            if (!record)
                continue;
            const QString key = number(record->collectionId);
            QJsonArray entries = m_uploadListObj.value(key).toArray();
            const int index = indexOfEntry(entries, record->id);
            if (index < 0)
                continue;
            entries.removeAt(index);
            if (entries.isEmpty())
                m_uploadListObj.remove(key);
            else
                m_uploadListObj.insert(key, entries);
        }
        m_uploadListText = compact(m_uploadListObj);
    }
    // The 4 lies outside the UploadStatus values 1 to 3, so receivers can tell a removal from a
    // change of upload state.
    announceUploadList(4, false, 0);
}

// With id 0 all releases of the collection go, otherwise just the one row. The records are read
// first, because task ids, video paths and list entries are still needed after the rows are
// deleted.
void MicrolectureManager::deleteUploadTask(int id, int collectionId)
{
    Records records;
    queryReleaseMicrolectures(collectionId, id, records);
    for (const Record &record : records) {
        if (record->uploadStatus == MicrolectureInfo::Uploading) {
            {
                QMutexLocker locker(&m_listMutex);
                // Forgotten here before the transfer is stopped, so a report that still arrives
                // finds no task and changes nothing.
                m_uploadTasks.erase(record->taskId);
            }
            FileUploadManager::instance()->removeUploadTask(record->taskId);
        }
        deleteFile(record->videoPath);
    }
    deleteReleaseMicrolecture(collectionId, id);
    updateUploadList(records);
}

void MicrolectureManager::onUploadProgress(QString taskId, qint64 sent, qint64 total)
{
    // The pointer is copied under the lock and used after it. It is the same object the task map
    // holds, so the progress set below is seen there too.
    Record record;
    {
        QMutexLocker locker(&m_listMutex);
        const auto it = m_uploadTasks.find(taskId);
        if (it == m_uploadTasks.end())
            return;
        record = it->second;
    }
    // A total of 0 would divide by zero, and a finished upload must not fall back to an earlier
    // value.
    if (record->uploadStatus == MicrolectureInfo::Uploaded || total == 0)
        return;
    // 50 of 200 bytes gives 25.0. Progress goes to the record and the list only; the database row
    // is not written for each report.
    record->uploadProgress = 100.0 * double(sent) / double(total);
    updateUploadList(record);
}

void MicrolectureManager::initUploadList()
{
    Records records;
    queryReleaseMicrolectures(records);
    for (Record &record : records) {
        // Marks the row as new, because updateUploadList does not add an unmarked row to a
        // collection that is already listed.
        record->isNewRecord = 1;
        updateUploadList(record);
    }
}

void MicrolectureManager::initDraftListJsonObj()
{
    // Emptied before the rows are read: a draft saved meanwhile is either among them or
    // listed after this.
    {
        QMutexLocker locker(&m_listMutex);
        m_draftListObj.insert(QStringLiteral("list"), QJsonArray());
        m_draftListText = compact(m_draftListObj);
    }
    Records drafts;
    queryDraftMicrolectures(drafts);
    for (const Record &draft : drafts) {
        // This is where a stop request takes effect, one draft at a time. The entries added so far
        // stay, and the reload signal is left out.
        if (m_stopLoading)
            return;
        // The cover's encoding keeps no one waiting for the lock.
        const QJsonObject entry = draftEntry(*draft);
        {
            QMutexLocker locker(&m_listMutex);
            // Read again for every draft, since a draft may be saved or deleted between two
            // rounds, while the lock is free.
            QJsonArray entries = m_draftListObj.value(QStringLiteral("list")).toArray();
            // A draft saved while the load ran is listed already.
            if (indexOfEntry(entries, draft->id) < 0) {
                entries.append(entry);
                m_draftListObj.insert(QStringLiteral("list"), entries);
                // The text is always the list's compact form, {"list":[...]}: an entry at the
                // end grows it by the entry alone, instead of writing it whole for every row.
                m_draftListText.chop(2);
                // From {"list":[A]} the cut leaves {"list":[A, then a comma, B and the ending give
                // {"list":[A,B]}. The first entry needs no comma. This works only while "list" is
                // the object's sole key and every writer stores the compact form.
                if (entries.size() > 1)
                    m_draftListText += QLatin1Char(',');
                m_draftListText += QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
                m_draftListText += QStringLiteral("]}");
            }
        }
        announceDraftList();
    }
    // Sent once after the last row, also when there are no drafts, so receivers learn that the
    // list is complete.
    announceDraftListReloaded();
}

// The table decides: the row is read again, and its entry is replaced in place, put at the front
// if it is new, or removed if the row is gone. Callers therefore change the table first.
void MicrolectureManager::updateDraftListJsonObj(quint64 id)
{
    Record draft;
    queryDraftMicrolecture(int(id), draft);
    {
        QMutexLocker locker(&m_listMutex);
        QJsonArray entries = m_draftListObj.value(QStringLiteral("list")).toArray();
        if (!draft) {
            const int index = indexOfEntry(entries, qint64(id));
            if (index >= 0)
                entries.removeAt(index);
        } else {
            // Searches by the id of the row just read, as the id passed in is 0 for a draft that
            // was just inserted.
            const int index = indexOfEntry(entries, draft->id);
            if (index >= 0)
                entries.replace(index, draftEntry(*draft));
            else
                entries.prepend(draftEntry(*draft));
        }
        m_draftListObj.insert(QStringLiteral("list"), entries);
        m_draftListText = compact(m_draftListObj);
    }
    announceDraftList();
}

// Returns a copy taken under the lock, so the caller may use it while the list goes on changing.
QString MicrolectureManager::uploadListText() const
{
    QMutexLocker locker(&m_listMutex);
    return m_uploadListText;
}

QString MicrolectureManager::draftListText() const
{
    QMutexLocker locker(&m_listMutex);
    return m_draftListText;
}

// The text is read when the signal is sent, not when it is queued. Several waiting announcements
// may therefore carry the same newest list, each with its own status.
void MicrolectureManager::announceUploadList(int status, bool newRecord, qulonglong collectionId)
{
    onOwnThread([this, status, newRecord, collectionId]() {
        emit updateUploadInfo(status, uploadListText(), newRecord, collectionId);
    });
}

void MicrolectureManager::announceDraftList()
{
    onOwnThread([this]() { emit updateDraftList(draftListText()); });
}

void MicrolectureManager::announceDraftListReloaded()
{
    onOwnThread([this]() { emit reloadDraftList(); });
}

// On the manager's thread the call runs at once, before this returns; from another thread it is
// queued and the caller goes on. With the manager as context, a queued call is dropped if the
// manager is destroyed first.
void MicrolectureManager::onOwnThread(std::function<void()> what)
{
    if (QThread::currentThread() == thread())
        what();
    else
        QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection);
}

// ---- Finished uploads ----

MicrolectureManager::Record MicrolectureManager::takeUploadTask(const QString &taskId)
{
    // Finding and erasing happen under one lock, so of two reports for the same task only one gets
    // the record.
    QMutexLocker locker(&m_listMutex);
    const auto it = m_uploadTasks.find(taskId);
    if (it == m_uploadTasks.end())
        return nullptr;
    Record record = it->second;
    m_uploadTasks.erase(it);
    return record;
}

void MicrolectureManager::onUploadStatus(QString taskId, int status, QString reason)
{
    // Taken out first: while the service is asked below, a second report of the same task
    // finds nothing to do.
    Record record = takeUploadTask(taskId);
    if (!record)
        return;
    qInfo() << "micro-lecture upload ended, task" << taskId << "status" << status << "row" << record->id;
    if (status == MicrolectureInfo::Uploaded) {
        finishUpload(record, taskId);
    } else if (status == MicrolectureInfo::UploadFailed) {
        // The row is kept with its reason so the upload can be tried again. Its task is already
        // out of the map, so a new attempt has to come through newUploadTask.
        record->uploadStatus = MicrolectureInfo::UploadFailed;
        record->uploadProgress = 0.0;
        record->failReason = reason;
        updateReleaseMicrolecture(record);
        updateUploadList(record);
    }
    // Removed last, because finishUpload still asks the upload manager for this task's address.
    FileUploadManager::instance()->removeUploadTask(taskId);
}

// Makes an asynchronous request look synchronous by running a local event loop. Other events are
// handled meanwhile, so further upload reports can arrive in the middle of finishUpload.
HandlerParam MicrolectureManager::waitForReply(const std::function<void(std::function<void(HandlerParam)>)> &send)
{
    // Reply holder and loop pointer are captured by value: should the callback come after this
    // function has returned, it writes to memory that still exists and finds the loop gone.
    auto holder = std::make_shared<HandlerParam>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    send([holder, waiting](HandlerParam reply) {
        *holder = reply ? reply : HandlerParam::create(-1, QString(), QByteArray(), QUrl());
        if (waiting)
            waiting->quit();
    });
    // A reply may already arrive inside send. quit() has no effect on a loop not yet started, so
    // entering exec() then would wait without end. The callback replaces a null reply with a
    // made-up one, so null here means "not answered yet".
    if (!*holder)
        loop.exec();
    return *holder;
}

// Has three outcomes: the lecture is created and the local row and files go; the service's limit
// is reached and the recording becomes a draft; anything else leaves a failed upload with its row
// and files.
void MicrolectureManager::finishUpload(Record &record, const QString &taskId)
{
    MicrolectureInfo &info = *record;
    info.uploadStatus = MicrolectureInfo::Uploaded;
    info.uploadProgress = 100.0;
    info.playUrl = FileUploadManager::instance()->getUploadUrl(taskId);
    const QString uid = QString::number(KivEngine::CoreEngine::instance()->myUid());
    auto pod = [this]() { return QSharedPointer<CommonPostParamPod>::create(0, this, false, false); };

    // Capturing by reference is fine here, since waitForReply calls the lambda before it returns.
    const HandlerParam created = waitForReply([&](std::function<void(HandlerParam)> done) {
        auto multiPart = KivHttpManager::createMultiPart();
        const HttpParts parts = HttpParts::create();
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("UID"), uid, parts);
        KivHttpManager::appendImagePart(multiPart, QStringLiteral("coverImg"), pngBytes(info.cover), parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("name"), info.name, parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("intro"), info.brief, parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("collectionId"), number(info.collectionId), parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("isOpen"), QString::number(info.isPublic), parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("playUrl"), info.playUrl, parts);
        KivHttpManager::appendTextPart(multiPart, QStringLiteral("duration"), QString::number(info.duration), parts);
        KivHttpManager::noSetHeaderCommonPost(multiPart, parts, done, CreateLecturePath, pod());
    });
    // 0 means the transfer itself failed. No text is listed for it, so the general error text is
    // used further down.
    const int errorNo = created->isOk() ? created->pareseErrorNo() : 0;
    const bool limitReached = created->isOk() && errorNo == LimitReached;
    const quint64 lectureId =
        succeeded(created) ? readId(created->getDataJsonObject().value(QStringLiteral("lectureId"))) : 0;
    // Without the service's id nothing was made there that the files could be given up for:
    // the upload stays failed, ready for another try.
    const bool isCreated = lectureId != 0;

    if (isCreated) {
        const HandlerParam reported = waitForReply([&](std::function<void(HandlerParam)> done) {
            KivHttpManager::noSetHeaderCommonPost({{QStringLiteral("UID"), uid},
                                                   {QStringLiteral("lectureId"), number(lectureId)},
                                                   {QStringLiteral("playUrl"), info.playUrl},
                                                   {QStringLiteral("status"), QString::number(info.uploadStatus)},
                                                   {QStringLiteral("reason"), QString()}},
                                                  done, SyncUploadStatusPath, pod());
        });
        // Only logged: the lecture already exists on the service, so the local copy is given up
        // even when this second report fails.
        if (!succeeded(reported)) {
            qWarning() << "sync microlecture upload status fail, lectureId" << lectureId;
            logFailedReply(reported);
        }
        deleteFile(info.videoPath);
        deleteFile(info.kivdbFilePath);
    } else if (succeeded(created)) {
        qWarning().noquote() << QStringLiteral("create microlecture reply without lectureId, task %1, %2")
                                    .arg(taskId, replyShape(created));
    } else {
        if (!limitReached)
            qWarning() << "create microlecture fail errorNo:" << errorNo << "errorInfo:" << getErrorInfo(errorNo);
        logFailedReply(created);
    }

    // The status is still Uploaded in both cases, which makes updateUploadList remove the entry.
    // This has to happen before the id is set to 0 below, because the entry is found by that id.
    if (isCreated || limitReached) {
        deleteReleaseMicrolecture(taskId);
        updateUploadList(record);
    }
    if (limitReached) {
        // The old id belongs to the release table and could match another draft. With 0 a new
        // draft row is inserted, and the fresh time sorts it to the top. The recording's files
        // were not deleted, so the draft still points to them.
        info.id = 0;
        info.createTime = KivEngine::CoreEngine::instance()->serverTime();
        updateDraftMicrolecture(record);
        // Shown after the draft is saved, as the box blocks until it is closed.
        ThemeMessageBox<1>::information(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                        tr("ID_Microlecture_Uplimit"), KivMessageBox::Ok, KivMessageBox::Ok);
    } else if (!isCreated) {
        // Kept, so the page offers to upload it again.
        const QString text = getErrorInfo(errorNo);
        // Row and entry were left in place above, so both are only changed to failed.
        info.uploadStatus = MicrolectureInfo::UploadFailed;
        info.uploadProgress = 0.0;
        // Code 4001 has a text of its own. A code not in the map, such as 0 for a failed transfer
        // or the success code of a reply without an id, falls back to the general conversion.
        info.failReason = text.isEmpty() ? KivEngine::WebProxyError::convertResponseError(created) : text;
        updateReleaseMicrolecture(record);
        updateUploadList(record);
    }
}
