// The micro-lecture store: its encrypted file and key, the rows of both tables, the connections
// of its threads, failed statements and the files it removes.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "StoreFixture.h"
#include "WorkerThread.h"

#include <KivSqlCipherEngine/Database.h>
#include <KivSqlCipherEngine/KivSqlQuery.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using Record = MicrolectureManager::Record;
using Records = MicrolectureManager::Records;

namespace {


// Every field a row of the table keeps, written as text, cover by its pixels.
QString releaseColumns(const MicrolectureInfo &info)
{
    // Joining the fields into one string lets a single QCOMPARE check a whole row and print both
    // rows when they differ. Seventeen significant digits are enough to tell any two doubles
    // apart, so a progress that lost precision on the way through the table shows up here.
    return QStringList{QString::number(info.id), QString::number(info.microlectureId),
                       QString::number(info.collectionId), QString::number(info.myAdmin), info.taskId, info.name,
                       info.brief, QString::number(info.duration), QString::number(info.createTime),
                       QString::number(info.isPublic), QString::number(info.uploadStatus),
                       QString::number(info.uploadProgress, 'g', 17), info.playUrl, info.failReason, info.videoPath}
        .join(QLatin1Char('|'));
}

// Takes the fields a draft row has columns for. The task, status and progress fields are left out
// because a draft read back holds their defaults, which everyDraftColumnRoundTrips() checks on its
// own.
QString draftColumns(const MicrolectureInfo &info)
{
    return QStringList{QString::number(info.id), QString::number(info.collectionId), info.collectionName, info.name,
                       info.brief, QString::number(info.duration), QString::number(info.createTime),
                       QString::number(info.isPublic), info.kivdbFilePath, info.videoPath}
        .join(QLatin1Char('|'));
}

// Builds a release whose values are hard to carry through a table unchanged. The id is not set
// here: a caller that compares the record with its row first copies in the id the store gave it.
Record fullRelease()
{
    auto record = std::make_shared<MicrolectureInfo>();
    // Larger than the signed 64-bit integer that SQLite keeps: the same bits read as signed are
    // -59. The column round-trips only if the value is turned back into an unsigned one.
    record->microlectureId = 18446744073709551557ull;
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double on
    // the way would give ...992 instead of ...993.
    record->collectionId = 9007199254740993ull;
    // Differs from the default of 1, so a column that is not written or not read shows up in the
    // comparison.
    record->myAdmin = 0;
    record->taskId = QStringLiteral("upload-7");
    // Pasted into the SQL text, the quote would end the string literal and the rest would run as
    // SQL. Coming back unchanged also covers a character outside ASCII.
    record->name = QStringLiteral("Fractions ½ '); DROP TABLE MicrolectureRelease; --");
    record->brief = QStringLiteral("Line one\nline \"two\"");
    record->duration = 754;
    record->createTime = 1772440123;
    record->isPublic = 0;
    record->uploadStatus = MicrolectureInfo::UploadFailed;
    // 37.25 has an exact binary form, so the value read back must be equal, not merely close.
    record->uploadProgress = 37.25;
    record->playUrl = QStringLiteral("https://cdn.example/v/7.mp4");
    record->failReason = QStringLiteral("disk full");
    record->videoPath = QStringLiteral("/tmp/rec 7/lesson.mp4");
    record->cover = StoreFixture::cover(64, 36, Qt::darkCyan);
    return record;
}

// The counterpart of fullRelease() for the drafts table: it fills collectionName and
// kivdbFilePath, which have no release column, and leaves the task and upload fields at their
// defaults.
Record fullDraft()
{
    auto record = std::make_shared<MicrolectureInfo>();
    // Fits 32 bits unsigned but not signed: cut down to a signed int it would come back as
    // -194967296.
    record->collectionId = 4100000000ull;
    record->collectionName = QStringLiteral("Algebra, term 2");
    record->name = QStringLiteral("x' OR '1'='1");
    record->brief = QStringLiteral("草稿");
    record->duration = 31;
    record->createTime = 1772449999;
    record->isPublic = 0;
    record->kivdbFilePath = QStringLiteral("/tmp/rec/lesson.kivdb");
    record->videoPath = QStringLiteral("/tmp/rec/lesson.mp4");
    record->cover = StoreFixture::cover(40, 30, Qt::magenta);
    return record;
}

// Derives the task id from createTime, so release(7, 20) can be found as "task-20". Rows that a
// test looks up by task therefore need different times. The id is left to the store, which numbers
// the rows of a fresh table 1, 2, 3 in the order they are written.
Record release(quint64 collectionId, quint64 createTime, int myAdmin = 1, int status = 1)
{
    Record record = StoreFixture::upload(collectionId, QStringLiteral("r"));
    record->createTime = createTime;
    record->myAdmin = myAdmin;
    record->uploadStatus = status;
    record->taskId = QStringLiteral("task-%1").arg(createTime);
    return record;
}

// Keeps the order of the records, so comparing the result checks the sorting of a query as well as
// its rows. No records give an empty string.
QString ids(const Records &records)
{
    QStringList list;
    for (const Record &record : records)
        list << QString::number(record->id);
    return list.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The tests share the on-disk state behind StoreFixture, so init() resets
// it first and cleanup() closes the store before the next test or row begins.
class TestMicrolectureStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theFileOpensOnlyWithItsKey_data();
    void theFileOpensOnlyWithItsKey();
    void theFileAndItsFolderAreTheUsersAlone();
    void aStoreLeftInTheClearIsTakenOver();
    void theKeyIsInNoLogLine();
    void everyReleaseColumnRoundTrips();
    void everyDraftColumnRoundTrips();
    void idZeroInsertsAnIdReplaces();
    void releaseQueriesFindTheirRows_data();
    void releaseQueriesFindTheirRows();
    void releaseDeletesRemoveTheirRows_data();
    void releaseDeletesRemoveTheirRows();
    void taskIdsAndStatusesUpdateByTask();
    void anInterruptedUploadLoadsFailed();
    void eachThreadHasItsOwnConnection();
    void aFailedStatementLeavesTheOutputs_data();
    void aFailedStatementLeavesTheOutputs();
    void withoutAConnectionNothingIsWritten();
    void deleteFileRemovesRegularFilesOnly_data();
    void deleteFileRemovesRegularFilesOnly();

private:
    std::unique_ptr<TestStore> newStore();
    // Held as a member rather than a local so that cleanup() can close the store even when a
    // failed QVERIFY or QCOMPARE leaves the test early. Tests also reset it themselves to release
    // the file before looking at it from outside.
    std::unique_ptr<TestStore> m_store;
};

// Runs before each data row too, not just once per test function, so one row finds nothing that
// another wrote.
void TestMicrolectureStore::init()
{
    StoreFixture::reset();
}

void TestMicrolectureStore::cleanup()
{
    m_store.reset();
}

// Makes a store and has it create its tables. Tests call it a second time over a file that already
// exists and expect the earlier rows to be there, so createTable() must leave existing tables
// alone.
std::unique_ptr<TestStore> TestMicrolectureStore::newStore()
{
    auto store = std::make_unique<TestStore>();
    store->createTable();
    return store;
}

// settingKey is what goes into the settings, key is what the finished file must open with. setKey
// tells a setting that was not made from one that was made with some value.
void TestMicrolectureStore::theFileOpensOnlyWithItsKey_data()
{
    QTest::addColumn<bool>("setKey");
    QTest::addColumn<QString>("settingKey");
    QTest::addColumn<QString>("key");
    const QString deployment = QString::fromLatin1(StoreFixture::DeploymentKey);
    QTest::newRow("the deployment's key") << false << QString() << deployment;
    QTest::newRow("the setting's key") << true << "bXkgb3duIGtleQ==" << "bXkgb3duIGtleQ==";
    // The expected key is the whole text, quotes and semicolons included. If the first quote ended
    // the key, the file would be encrypted with a shorter one and would not open with this text.
    QTest::newRow("a quote cannot end the key") << true << "a';PRAGMA key='';--" << "a';PRAGMA key='';--";
    // Never a file in the clear: an empty setting means the deployment's key.
    QTest::newRow("an empty setting: the deployment's key") << true << "" << deployment;
    QTest::newRow("the tests' own raw key") << true << QString::fromLatin1(StoreFixture::TestKey)
                                            << QString::fromLatin1(StoreFixture::TestKey);
}

// Lets the store write one draft, closes it, and then examines the file from outside through
// execDirect(), so the result does not depend on the store's own idea of its key.
void TestMicrolectureStore::theFileOpensOnlyWithItsKey()
{
    QFETCH(bool, setKey);
    QFETCH(QString, settingKey);
    QFETCH(QString, key);
    // The setting is settled before the store is made, so the first time the file is opened the
    // key is already the intended one.
    if (setKey)
        KivSettings::instance()->setSetting(MicrolectureManager::DbKeySetting, settingKey);
    else
        KivSettings::instance()->clear();
    m_store = newStore();
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d"), 5));
    // Closing the last connection moves the pages of the write-ahead log into the main file. The
    // header check and the direct opens below then see the finished file.
    m_store.reset();

    const QString path = StoreFixture::databasePath();
    QVERIFY(QFile::exists(path));
    QVERIFY(!QFile::exists(StoreFixture::databasePath(false)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A database in the clear begins with these 15 characters and a zero byte. An encrypted one
    // has its salt in that place.
    QVERIFY(file.read(15) != "SQLite format 3");

    // Setting a key does not test it: a wrong one shows only when a page is read. Counting rows
    // forces that read.
    const std::string count = "SELECT COUNT(*) FROM MicrolectureDrafts";
    QString error;
    QVERIFY2(StoreFixture::execDirect(path, key.toUtf8(), count, &error), qPrintable(error));
    // Raw bytes for the other key: a pass phrase would be stretched first, which is slow.
    QVERIFY(!StoreFixture::execDirect(
        path, "x'0000000000000000000000000000000000000000000000000000000000000000'", count, &error));
    QVERIFY(!StoreFixture::execDirect(path, QByteArray(), count, &error));
    // SQLite has no error of its own for a wrong key. The first page simply does not decode into a
    // database header, and this is the message for that.
    QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));

    // A file written with the deployment's key, as every store so far, opens again.
    if (key == QString::fromLatin1(StoreFixture::DeploymentKey)) {
        m_store = newStore();
        // A count of 1 is the draft written before the close, so the second store opened the same
        // file and did not start a new one.
        int drafts = 0;
        m_store->queryDraftsNumber(drafts);
        QCOMPARE(drafts, 1);
    }
}

// Checks the permissions twice: on a file the store creates itself, and on one that was opened up
// to others between two runs.
void TestMicrolectureStore::theFileAndItsFolderAreTheUsersAlone()
{
    // As a user's session usually is: what it makes, others may read, unless told otherwise.
    const mode_t previous = ::umask(022);
    // Under umask 022 a file created with the usual 0666 ends up as 0644 and a folder made with
    // 0777 as 0755, both readable by others. The narrower modes expected below therefore cannot
    // come from the umask.
    m_store = newStore();
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d"), 5));
    const QString path = StoreFixture::databasePath();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The mask leaves out the separate "User" bits, which Qt also reports for whoever runs the
    // test. Without it the comparison would fail even for a file of mode 0600.
    QCOMPARE(QFile::permissions(path) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    // Must be checked while the store is open, because closing the last connection normally
    // deletes the write-ahead log. The log holds pages of the database, so it has to be as closed
    // to others as the main file.
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    QCOMPARE(QFile::permissions(path + QStringLiteral("-wal")) & others, QFile::Permissions());
    const QString folder = QFileInfo(path).absolutePath();
    QCOMPARE(QFile::permissions(folder) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_store.reset();

    // A file an earlier version left open to others is the user's alone once opened again.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther));
    m_store = newStore();
    int count = 0;
    m_store->queryDraftsNumber(count);
    QCOMPARE(count, 1);
    QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(folder) & others, QFile::Permissions());
    ::umask(previous);
}

// Builds a clear database by hand at the path used without encryption, then opens a store as
// usual. The rows must turn up in the encrypted file under their old ids, and the clear file must
// be gone afterwards.
void TestMicrolectureStore::aStoreLeftInTheClearIsTakenOver()
{
    // What an empty key wrote before: the same tables, in the clear, without the "S".
    const QString plain = StoreFixture::databasePath(false);
    QVERIFY(QDir().mkpath(QFileInfo(plain).absolutePath()));
    {
        m_store = newStore(); // the tables' own statements, on an encrypted file
        m_store.reset();
        QVERIFY(QFile::remove(StoreFixture::databasePath()));
        // Results are ignored here because closing the store normally removes both files already.
        // One left behind would belong to a database that no longer exists.
        QFile::remove(StoreFixture::databasePath() + QStringLiteral("-wal"));
        QFile::remove(StoreFixture::databasePath() + QStringLiteral("-shm"));
        // The surrounding block ends this connection before the store is made, so the store does
        // not meet a clear file that is still in use.
        SQLite::Database db(plain, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The rows are inserted with explicit ids. With AUTOINCREMENT that also moves the table's
        // counter, so after draft 4 the next one is numbered 5, and a takeover has to carry this
        // on.
        db.exec("CREATE TABLE MicrolectureRelease(id INTEGER PRIMARY KEY AUTOINCREMENT,microlecture_id "
                "INTEGER,collection_id INTEGER,my_admin INTEGER,task_id TEXT,name TEXT,brief TEXT,duration "
                "INTEGER,create_time INTEGER,is_public INTEGER,upload_status INTEGER,upload_progress REAL,play_url "
                "TEXT,fail_reason TEXT,video_path TEXT,cover_img BLOB,reserverd_1 TEXT,reserverd_2 TEXT,reserverd_3 "
                "TEXT,reserverd_4 TEXT,reserverd_5 TEXT);"
                "CREATE TABLE MicrolectureDrafts(id INTEGER PRIMARY KEY AUTOINCREMENT,collection_id "
                "INTEGER,collection_name TEXT,name TEXT,brief TEXT,duration INTEGER,create_time INTEGER,is_public "
                "INTEGER,kivdb_path TEXT,video_path TEXT,cover_img BLOB,reserverd_1 TEXT,reserverd_2 TEXT,reserverd_3 "
                "TEXT,reserverd_4 TEXT,reserverd_5 TEXT);"
                "INSERT INTO MicrolectureDrafts(id,name,duration,create_time) VALUES(4,'kept draft',60,100);"
                "INSERT INTO MicrolectureRelease(id,name,task_id,upload_status,create_time) "
                "VALUES(9,'kept release','t-9',3,200);");
    }

    m_store = newStore();
    Record draft;
    m_store->queryDraftMicrolecture(4, draft);
    QVERIFY(draft);
    QCOMPARE(draft->name, QStringLiteral("kept draft"));
    Record release;
    m_store->queryReleaseMicrolecture(9, release);
    QVERIFY(release);
    QCOMPARE(release->taskId, QStringLiteral("t-9"));
    // New rows follow the ids taken over.
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("new"), 300));
    // Id 0 asks for the draft last inserted on this thread's connection, here the one just
    // written.
    m_store->queryDraftMicrolecture(0, draft);
    QCOMPARE(draft->id, 5);
    m_store.reset();

    QVERIFY(!QFile::exists(plain));
    QFile file(StoreFixture::databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(15) != "SQLite format 3");
    // The file has to open with the tests' key as well: an unreadable header alone would not show
    // which key it was written with.
    QVERIFY(StoreFixture::execDirect(StoreFixture::databasePath(), StoreFixture::TestKey,
                                     "SELECT COUNT(*) FROM MicrolectureDrafts"));
}

// Drives the store through a successful write, a failing statement and an open with the wrong key
// while LogCapture collects the messages, then searches all of them for the key.
void TestMicrolectureStore::theKeyIsInNoLogLine()
{
    const QString key = QStringLiteral("c2VjcmV0LWtleS1mb3ItbG9ncy10ZXN0LTAxMjM0NTY=");
    KivSettings::instance()->setSetting(MicrolectureManager::DbKeySetting, key);
    LogCapture logs;
    m_store = newStore();
    m_store->updateReleaseMicrolecture(fullRelease());
    // A failing statement logs its error.
    QVERIFY(StoreFixture::execDirect(StoreFixture::databasePath(true), key.toUtf8(), "DROP TABLE MicrolectureDrafts"));
    // The table was dropped through another connection while the store stayed open, so this count
    // fails inside the store and takes its error path.
    int count = 0;
    m_store->queryDraftsNumber(count);
    m_store.reset();
    // And a file opened with another key.
    KivSettings::instance()->setSetting(MicrolectureManager::DbKeySetting, key.left(20));
    m_store = newStore();
    m_store->queryReleaseNumber(count);

    // Proves that errors really were logged. Without this check the loop below would also pass on
    // an empty log.
    QVERIFY(!logs.containing(QStringLiteral("sql error:")).isEmpty());
    for (const LogCapture::Record &record : logs.records()) {
        // These 20 characters are the whole second key and the start of the first, so one search
        // covers both keys and also a first key that was cut short in the message.
        QVERIFY2(!record.message.contains(key.left(20)), qPrintable(record.message));
        QVERIFY2(!record.message.contains(QStringLiteral("PRAGMA key")), qPrintable(record.message));
    }
}

void TestMicrolectureStore::everyReleaseColumnRoundTrips()
{
    m_store = newStore();
    const Record written = fullRelease();
    m_store->updateReleaseMicrolecture(written);
    // Has to be asked on the thread that did the insert and before anything else is inserted,
    // since it reports the connection's latest insert.
    const int id = m_store->queryLastInsertId();
    QVERIFY(id > 0);

    Record read;
    m_store->queryReleaseMicrolecture(id, read);
    QVERIFY(read);
    // The const applies to the shared pointer, not to the record behind it, so the id can still be
    // filled in. With it set, the two texts can match in their first field as well.
    written->id = id;
    QCOMPARE(releaseColumns(*read), releaseColumns(*written));
    // Images that differ in pixel format compare as unequal even when they look the same.
    // Converting both to one format leaves the pixels to decide, so the cover must also be stored
    // without loss.
    QCOMPARE(read->cover.toImage().convertToFormat(QImage::Format_RGB32),
             written->cover.toImage().convertToFormat(QImage::Format_RGB32));
    // What the release table has no column for keeps its default.
    QCOMPARE(read->collectionName, QString());
    QCOMPARE(read->isNewRecord, 0);

    // No cover stays none.
    written->id = 0;
    // With the id back at 0 the record goes in as a second row and does not replace the first.
    written->cover = QPixmap();
    m_store->updateReleaseMicrolecture(written);
    m_store->queryReleaseMicrolecture(m_store->queryLastInsertId(), read);
    QVERIFY(read->cover.isNull());
}

void TestMicrolectureStore::everyDraftColumnRoundTrips()
{
    m_store = newStore();
    const Record written = fullDraft();
    m_store->updateDraftMicrolecture(written);
    Record read;
    // Reads the draft through id 0, the last insert of this connection. That is also how the test
    // learns the new row's id.
    m_store->queryDraftMicrolecture(0, read);
    QVERIFY(read);
    QVERIFY(read->id > 0);
    written->id = read->id;
    QCOMPARE(draftColumns(*read), draftColumns(*written));
    QCOMPARE(read->cover.toImage().convertToFormat(QImage::Format_RGB32),
             written->cover.toImage().convertToFormat(QImage::Format_RGB32));
    // Drafts have no upload columns: their defaults stay.
    QCOMPARE(read->myAdmin, 1);
    QCOMPARE(read->uploadStatus, int(MicrolectureInfo::Uploading));

    // The first read relied on the last insert, this one names the row by its id. Both ways must
    // return the same columns.
    Record byId;
    m_store->queryDraftMicrolecture(read->id, byId);
    QVERIFY(byId);
    QCOMPARE(draftColumns(*byId), draftColumns(*written));
}

// Id 0 means insert and any other id here means overwrite that row, which the test shows by
// counting rows after the write as well as reading them back.
void TestMicrolectureStore::idZeroInsertsAnIdReplaces()
{
    m_store = newStore();
    m_store->updateReleaseMicrolecture(release(0, 10));
    m_store->updateReleaseMicrolecture(release(0, 20));
    QCOMPARE(m_store->queryLastInsertId(), 2);

    Record changed = release(3, 30);
    // Row 1 exists, so this write must change it in place: the count stays at 2 and the new name
    // and collection are found under the old id.
    changed->id = 1;
    changed->name = QStringLiteral("renamed");
    m_store->updateReleaseMicrolecture(changed);
    int count = 0;
    m_store->queryReleaseNumber(count);
    QCOMPARE(count, 2);
    Record read;
    m_store->queryReleaseMicrolecture(1, read);
    QCOMPARE(read->name, QStringLiteral("renamed"));
    QCOMPARE(read->collectionId, 3ull);

    // Drafts alike.
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("a"), 1));
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("b"), 2));
    Record second = StoreFixture::draft(QStringLiteral("b2"), 2);
    second->id = 2;
    m_store->updateDraftMicrolecture(second);
    m_store->queryDraftsNumber(count);
    QCOMPARE(count, 2);
    Records drafts;
    m_store->queryDraftMicrolectures(drafts);
    // Drafts are listed newest first: row 2 has time 2 and row 1 has time 1. Replacing row 2 kept
    // both its id and its place.
    QCOMPARE(ids(drafts), QStringLiteral("2,1"));
    QCOMPARE(drafts.front()->name, QStringLiteral("b2"));
}

void TestMicrolectureStore::releaseQueriesFindTheirRows_data()
{
    // Rows: 1 (collection 0, t 10), 2 (collection 7, t 30), 3 (collection 7, t 20, not mine),
    // 4 (collection 0, t 40, not mine), 5 (collection 8, t 50).
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // By time the rows run 50, 40, 30, 20, 10, which gives ids 5, 4, 2, 3, 1.
    QTest::newRow("all, newest first") << "all" << "5,4,2,3,1";
    // Row 3 is included although it is not mine: with a collection given, ownership does not
    // filter.
    QTest::newRow("by collection") << "collection 7" << "2,3";
    // Here 0 does not select rows whose collection is 0. It selects rows with myAdmin 1 in
    // whatever collection, so 5 and 2 are listed while row 4, in collection 0 but not mine, is
    // missing.
    QTest::newRow("collection 0: my own rows") << "collection 0" << "5,2,1";
    QTest::newRow("a collection's rows by id 0") << "collection 7, id 0" << "2,3";
    // Row 4 belongs to collection 0 and is still found, so a non-zero id decides alone and the
    // collection passed with it is ignored.
    QTest::newRow("one row by id") << "collection 7, id 4" << "4";
    QTest::newRow("an unknown id") << "collection 7, id 99" << "";
    // In the map, key 0 does mean collection 0, so row 4 appears there. Keys come out ascending
    // because it is a std::map, and each group is newest first.
    QTest::newRow("grouped by collection") << "map" << "0:4,1 7:2,3 8:5";
}

void TestMicrolectureStore::releaseQueriesFindTheirRows()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    m_store = newStore();
    // The order of these five writes gives the ids 1 to 5 that the data rows refer to.
    m_store->updateReleaseMicrolecture(release(0, 10));
    m_store->updateReleaseMicrolecture(release(7, 30));
    m_store->updateReleaseMicrolecture(release(7, 20, 0));
    m_store->updateReleaseMicrolecture(release(0, 40, 0));
    m_store->updateReleaseMicrolecture(release(8, 50));

    Records records;
    if (query == QLatin1String("all")) {
        m_store->queryReleaseMicrolectures(records);
    } else if (query == QLatin1String("collection 7")) {
        m_store->queryReleaseMicrolectures(7, records);
    } else if (query == QLatin1String("collection 0")) {
        m_store->queryReleaseMicrolectures(0, records);
    } else if (query == QLatin1String("collection 7, id 0")) {
        m_store->queryReleaseMicrolectures(7, 0, records);
    } else if (query == QLatin1String("collection 7, id 4")) {
        m_store->queryReleaseMicrolectures(7, 4, records);
    } else if (query == QLatin1String("collection 7, id 99")) {
        m_store->queryReleaseMicrolectures(7, 99, records);
    } else {
        // Reached by the "map" row alone. The groups are flattened into text such as "7:2,3",
        // collection before the colon and ids after it, and the test returns early because no flat
        // list was filled.
        std::map<int, Records> grouped;
        m_store->queryReleaseMicrolectures(grouped);
        QStringList keys;
        for (const auto &entry : grouped)
            keys << QStringLiteral("%1:%2").arg(entry.first).arg(ids(entry.second));
        QCOMPARE(keys.join(QLatin1Char(' ')), expected);
        return;
    }
    QCOMPARE(ids(records), expected);
}

void TestMicrolectureStore::releaseDeletesRemoveTheirRows_data()
{
    // Rows: 1 (collection 7, uploading), 2 (collection 7, uploaded), 3 (collection 0, failed).
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("left");
    // What is left is read back newest first: removing row 2 leaves times 30 and 10, hence "3,1"
    // and not "1,3".
    QTest::newRow("the uploaded ones") << "uploaded" << "3,1";
    QTest::newRow("a failed one by id") << "failed 3" << "2,1";
    QTest::newRow("by task") << "task task-20" << "3,1";
    // Passing id 0 to the delete removes the whole collection, rows 1 and 2. With id 1, in the
    // next row, only that one goes and row 2 of the same collection stays.
    QTest::newRow("a collection's rows") << "collection 7" << "3";
    QTest::newRow("one row of a collection") << "collection 7, id 1" << "3,2";
}

void TestMicrolectureStore::releaseDeletesRemoveTheirRows()
{
    QFETCH(QString, operation);
    QFETCH(QString, left);
    m_store = newStore();
    // The three writes become rows 1, 2 and 3 and carry the tasks task-10, task-20 and task-30,
    // each with a different status, so an operation that matches too much leaves a different list.
    m_store->updateReleaseMicrolecture(release(7, 10, 1, MicrolectureInfo::Uploading));
    m_store->updateReleaseMicrolecture(release(7, 20, 1, MicrolectureInfo::Uploaded));
    m_store->updateReleaseMicrolecture(release(0, 30, 1, MicrolectureInfo::UploadFailed));

    if (operation == QLatin1String("uploaded"))
        m_store->deleteUploadedMicrolecture();
    else if (operation == QLatin1String("failed 3"))
        m_store->deleteUploadFailed(3);
    else if (operation == QLatin1String("task task-20"))
        m_store->deleteReleaseMicrolecture(QStringLiteral("task-20"));
    else if (operation == QLatin1String("collection 7"))
        m_store->deleteReleaseMicrolecture(7, 0);
    else
        m_store->deleteReleaseMicrolecture(7, 1);
    Records records;
    m_store->queryReleaseMicrolectures(records);
    QCOMPARE(ids(records), left);
}

void TestMicrolectureStore::taskIdsAndStatusesUpdateByTask()
{
    m_store = newStore();
    m_store->updateReleaseMicrolecture(release(0, 10));
    // Replaces the task-10 that release() gave the row. The status update further down finds its
    // row by task id, so it has to use the new one.
    m_store->updateTaskId(1, QStringLiteral("upload-9"));
    QString taskId = QStringLiteral("unchanged");
    m_store->queryUploadTaskId(1, taskId);
    QCOMPARE(taskId, QStringLiteral("upload-9"));
    // There is no row 2. The query must leave the caller's string as it was, so the marker is set
    // again before asking.
    taskId = QStringLiteral("unchanged");
    m_store->queryUploadTaskId(2, taskId);
    QCOMPARE(taskId, QStringLiteral("unchanged"));

    m_store->updateUploadStatus(QStringLiteral("upload-9"), MicrolectureInfo::UploadFailed, QStringLiteral("why"));
    Record read;
    m_store->queryReleaseMicrolecture(QStringLiteral("upload-9"), read);
    QVERIFY(read);
    QCOMPARE(read->uploadStatus, int(MicrolectureInfo::UploadFailed));
    QCOMPARE(read->failReason, QStringLiteral("why"));
}

void TestMicrolectureStore::anInterruptedUploadLoadsFailed()
{
    m_store = newStore();
    m_store->updateReleaseMicrolecture(release(0, 10, 1, MicrolectureInfo::Uploading));
    m_store->updateReleaseMicrolecture(release(5, 20, 1, MicrolectureInfo::UploadFailed));
    // Row 2 failed for a reason of its own, which the next start must not overwrite with the one
    // for interrupted uploads.
    m_store->updateUploadStatus(QStringLiteral("task-20"), MicrolectureInfo::UploadFailed, QStringLiteral("why"));
    m_store.reset();

    // The next run.
    m_store = std::make_unique<TestStore>();
    // The spy has to be connected before initMicrolecture() starts the load, or the signal could
    // be missed.
    QSignalSpy reloaded(m_store.get(), &MicrolectureManager::reloadDraftList);
    m_store->initMicrolecture();
    // The load finishes later than the call that starts it. QTRY_COMPARE keeps the event loop
    // running while it waits, so queued results can still arrive in this thread.
    QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, StoreFixture::LoadTimeoutMs);
    Record read;
    m_store->queryReleaseMicrolecture(1, read);
    QCOMPARE(read->uploadStatus, int(MicrolectureInfo::UploadFailed));
    QCOMPARE(read->failReason, QStringLiteral("ID_MicrolectureManager_UploadInterrupted"));
    m_store->queryReleaseMicrolecture(2, read);
    QCOMPARE(read->failReason, QStringLiteral("why"));
    const QJsonObject entry = StoreFixture::uploadEntry(m_store->uploadListText(), 1);
    // The list text carries the status as a string. It is checked in addition to the row above
    // because the table and the list in memory must both show the failure.
    QCOMPARE(entry.value("uploadStatus").toString(), QStringLiteral("3"));
    QCOMPARE(entry.value("failReason").toString(), QStringLiteral("ID_MicrolectureManager_UploadInterrupted"));
    // The text reads collection:id, so row 1 stands under collection 0 and row 2 under collection
    // 5.
    QCOMPARE(StoreFixture::uploadIds(m_store->uploadListText()), QStringLiteral("0:1 5:2"));
    QCOMPARE(m_store->getErrorInfo(4009), QStringLiteral("ID_MicrolectureManager_MicrolecturesHasReachedUpperLimit"));
    QCOMPARE(m_store->getErrorInfo(4004), QString());
}

void TestMicrolectureStore::eachThreadHasItsOwnConnection()
{
    // A connection's last insert is its own: a shared one would answer the other thread's.
    m_store = newStore();
    WorkerThread first;
    WorkerThread second;
    // Runs the insert and the question in the worker's thread while the caller blocks until both
    // are done. The blocking is what makes it valid to capture found by reference. It also means
    // the worker's object must live in another thread, since a blocking call to one's own thread
    // would deadlock.
    const auto insertAndAsk = [this](WorkerThread &worker, const QString &name) {
        QString found;
        QMetaObject::invokeMethod(
            worker.object,
            [this, name, &found]() {
                m_store->updateDraftMicrolecture(StoreFixture::draft(name, 1));
                Record last;
                m_store->queryDraftMicrolecture(0, last);
                found = last ? last->name : QString();
            },
            Qt::BlockingQueuedConnection);
        return found;
    };
    // Asks without inserting first, so the answer shows what the thread's connection remembers
    // from earlier.
    const auto askLast = [this](WorkerThread &worker) {
        QString found;
        QMetaObject::invokeMethod(
            worker.object,
            [this, &found]() {
                Record last;
                m_store->queryDraftMicrolecture(0, last);
                found = last ? last->name : QString();
            },
            Qt::BlockingQueuedConnection);
        return found;
    };
    QCOMPARE(insertAndAsk(first, QStringLiteral("first's")), QStringLiteral("first's"));
    QCOMPARE(insertAndAsk(second, QStringLiteral("second's")), QStringLiteral("second's"));
    // The same thread always gets its same connection back.
    QCOMPARE(askLast(first), QStringLiteral("first's"));
    // By now the second thread has inserted after the first. With one shared connection the check
    // above would already have answered "second's".
    QCOMPARE(askLast(second), QStringLiteral("second's"));
    QCOMPARE(askLast(first), QStringLiteral("first's"));
    // The GUI thread inserted nothing on its own connection.
    Record mine;
    m_store->queryDraftMicrolecture(0, mine);
    QVERIFY(!mine);
    int count = 0;
    // Separate connections still share one file: the GUI thread sees both drafts although it
    // inserted neither.
    m_store->queryDraftsNumber(count);
    QCOMPARE(count, 2);
}

void TestMicrolectureStore::aFailedStatementLeavesTheOutputs_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("task id") << "taskId";
    QTest::newRow("one release") << "release";
    QTest::newRow("releases") << "releases";
    QTest::newRow("counts") << "count";
    QTest::newRow("one draft") << "draft";
}

// Drops both tables through an outside connection while the store stays open, so its next
// statement fails. Outputs start with recognisable values and must come back untouched.
void TestMicrolectureStore::aFailedStatementLeavesTheOutputs()
{
    QFETCH(QString, operation);
    m_store = newStore();
    m_store->updateReleaseMicrolecture(release(0, 10));
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d"), 1));
    QVERIFY(StoreFixture::execDirect(StoreFixture::databasePath(), StoreFixture::TestKey,
                                     "DROP TABLE MicrolectureRelease; DROP TABLE MicrolectureDrafts;"));

    LogCapture logs;
    const Record kept = fullRelease();
    if (operation == QLatin1String("taskId")) {
        QString taskId = QStringLiteral("kept");
        m_store->queryUploadTaskId(1, taskId);
        QCOMPARE(taskId, QStringLiteral("kept"));
    } else if (operation == QLatin1String("release")) {
        Record record = kept;
        m_store->queryReleaseMicrolecture(1, record);
        // Compares the shared pointers, not the fields, so even an equal record put in its place
        // would fail.
        QCOMPARE(record, kept);
    } else if (operation == QLatin1String("releases")) {
        Records records{kept};
        m_store->queryReleaseMicrolectures(records);
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records.front(), kept);
    } else if (operation == QLatin1String("count")) {
        int count = -7;
        // Both counts write to the same variable, so -7 survives only if neither query touches it.
        m_store->queryReleaseNumber(count);
        m_store->queryDraftsNumber(count);
        QCOMPARE(count, -7);
    } else {
        Record record = kept;
        m_store->queryDraftMicrolecture(0, record);
        QCOMPARE(record, kept);
    }
    const QList<LogCapture::Record> errors = logs.containing(QStringLiteral("sql error:"));
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.first().type, QtWarningMsg);
    QVERIFY2(errors.first().message.contains(QStringLiteral("no such table")), qPrintable(errors.first().message));
}

// Without a database, writes must do nothing, queries must leave their outputs alone, and the
// lists must still produce text that parses.
void TestMicrolectureStore::withoutAConnectionNothingIsWritten()
{
    // The history folder cannot be made: no file opens.
    QVERIFY(QDir().mkpath(KivUtils::getServer2path()));
    // A regular file takes the name the folder needs, which makes creating the folder fail
    // whatever the user's rights are. Removed permissions would not stop root.
    QFile blocker(KivUtils::getServer2path() + QStringLiteral("/history"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogCapture logs;
    m_store = newStore();
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d"), 1));
    int count = -1;
    m_store->queryDraftsNumber(count);
    QCOMPARE(count, -1);
    // Two different messages are expected: one for the open that failed, one for a statement that
    // then found no connection.
    QVERIFY(!logs.containing(QStringLiteral("open micro-lecture database failed")).isEmpty());
    QVERIFY(!logs.containing(QStringLiteral("no database connection")).isEmpty());
    // An empty list is still complete JSON, so whoever reads the text needs no special case for a
    // missing database.
    QCOMPARE(m_store->draftListText(), QStringLiteral("{\"list\":[]}"));
}

void TestMicrolectureStore::deleteFileRemovesRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a file") << "file" << true;
    QTest::newRow("a directory with its files") << "directory" << false;
    QTest::newRow("a link to a directory") << "link to directory" << false;
    // Counts as removed because the link itself goes. The file it points to must remain, which the
    // last check of the test covers.
    QTest::newRow("a link to a file: the link alone") << "link to file" << true;
    QTest::newRow("a missing path") << "missing" << false;
    QTest::newRow("an empty path") << "empty" << false;
}

void TestMicrolectureStore::deleteFileRemovesRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("lesson.mp4"));
    const QString folder = dir.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder));
    QFile inner(folder + QStringLiteral("/keep.txt"));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.close();
    QFile video(file);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.close();

    // The two link cases assign path inside the call that creates the link, so the store is handed
    // the link and not its target. The "empty" row matches no branch and leaves path empty.
    QString path;
    if (kind == QLatin1String("file"))
        path = file;
    else if (kind == QLatin1String("directory"))
        path = folder;
    else if (kind == QLatin1String("link to directory"))
        QVERIFY(QFile::link(folder, path = dir.filePath(QStringLiteral("folder-link"))));
    else if (kind == QLatin1String("link to file"))
        QVERIFY(QFile::link(file, path = dir.filePath(QStringLiteral("file-link"))));
    else if (kind == QLatin1String("missing"))
        path = dir.filePath(QStringLiteral("gone.mp4"));

    // Made without createTable(), as deleting a file needs none of the tables.
    m_store = std::make_unique<TestStore>();
    m_store->deleteFile(path);
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked
    // too before a path counts as removed. The "missing" row expects no removal, yet its path is
    // absent afterwards as well, hence the extra condition.
    if (!path.isEmpty())
        QCOMPARE(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed || kind == "missing");
    // Nothing a link or a directory holds is ever removed.
    QVERIFY(QFile::exists(folder + QStringLiteral("/keep.txt")));
    // The video disappears in the "file" row alone. In the "link to file" row it must outlive its
    // link.
    QCOMPARE(QFile::exists(file), kind != QLatin1String("file"));
}

// The covers are QPixmaps, which need a GUI application object. QTEST_MAIN creates one when the
// test is built with Qt's GUI modules. The moc file is included below because the Q_OBJECT class
// is declared in this .cpp and not in a header.
QTEST_MAIN(TestMicrolectureStore)
#include "tst_microlecturestore.moc"
