// Finished and failed uploads: the micro-lecture created on the service and reported, its files
// and row removed; the limit turning it back into a draft; failures kept for another try.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "StoreFixture.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivNetworkUtil.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using Record = MicrolectureManager::Record;
using Records = MicrolectureManager::Records;

namespace {

using UploadInfo = void (MicrolectureManager::*)(int, QString, bool, qulonglong);
// Writing the signal's parameter types out settles which signature is meant, so the connections
// and spies below can share this pointer.
constexpr UploadInfo UpdateUploadInfo = &MicrolectureManager::updateUploadInfo;

// Both requests go to the same script and differ only in their action, so the query is part of the
// path that replies are registered under.
const QString CreatePath = QStringLiteral("/api/microlecture.api.php?action=createLecture");
const QString ReportPath = QStringLiteral("/api/microlecture.api.php?action=syncUploadStatus");

// An errno of 1 means success and any other number a refusal. Without data the reply carries an
// empty object, so a success built this way names no lectureId.
QJsonDocument serviceReply(int errorNo, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{
        {"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
        {"data", data},
    });
}

// Text of a multipart field. An absent field gives "<missing>", so a check can tell it from a
// field sent empty.
QString fieldText(const LoopbackHttpRequest &request, const QString &name)
{
    for (const LoopbackHttpPart &part : request.parts) {
        if (part.name == name)
            return QString::fromUtf8(part.body);
    }
    return QStringLiteral("<missing>");
}

} // namespace

// Server, store and files are new for each test, but FileUploadManager::instance() is shared by
// all of them. Reports go to it under a task id, and the store takes up those of the tasks it
// knows.
class TestMicrolectureUploads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFinishedUploadIsCreatedReportedAndCleanedUp();
    void theLimitMakesItADraftAgain();
    void aFailedCreateKeepsAFailedRow_data();
    void aFailedCreateKeepsAFailedRow();
    void aFailedReportIsOnlyLogged();
    void aFailedUploadKeepsItsReason();
    void anUnknownTaskChangesNothing_data();
    void anUnknownTaskChangesNothing();
    void aSecondReportDuringTheCreateIsIgnored();
    void theLoaderAndProgressRunAtOnce();

private:
    // A release being uploaded, with a video and a lesson file on disk.
    Record startUpload(quint64 collectionId = 7);
    int releaseCount();
    int draftCount();

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestMicrolectureUploads::init()
{
    // Runs before the new store is made, so that the store starts from the reset state.
    StoreFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The server's address is known only once it listens, and each test has a server of its own,
    // so the base address is set again every time.
    KivNetworkUtil::instance()->setBaseUrl(m_server->baseUrl());
    m_store = std::make_unique<TestStore>();
    // The table has to exist before a test writes or counts rows.
    m_store->createTable();
    m_files = std::make_unique<QTemporaryDir>();
}

void TestMicrolectureUploads::cleanup()
{
    // The store goes first, so that it does not outlive the server that answers its requests.
    m_store.reset();
    m_server.reset();
    m_files.reset();
}

Record TestMicrolectureUploads::startUpload(quint64 collectionId)
{
    Record record = StoreFixture::upload(collectionId, QStringLiteral("Fractions"));
    // The size is recognised again in the create request, where the cover arrives as a PNG of 64
    // by 36.
    record->cover = StoreFixture::cover(64, 36, Qt::blue);
    record->isPublic = 0;
    record->videoPath = m_files->filePath(QStringLiteral("lesson.mp4"));
    record->kivdbFilePath = m_files->filePath(QStringLiteral("lesson.kivdb"));
    // Real files, because the tests tell a finished upload from a failed one by whether these two
    // still exist.
    for (const QString &path : {record->videoPath, record->kivdbFilePath}) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("recording");
    }
    // The record handed back carries the task id and row id that the tests report and query with.
    return StoreFixture::start(*m_store, record);
}

int TestMicrolectureUploads::releaseCount()
{
    // Starts at -1, so a query that sets nothing is not mistaken for an empty table.
    int count = -1;
    m_store->queryReleaseNumber(count);
    return count;
}

int TestMicrolectureUploads::draftCount()
{
    // As in releaseCount(), -1 shows a query that gave no answer.
    int count = -1;
    m_store->queryDraftsNumber(count);
    return count;
}

void TestMicrolectureUploads::aFinishedUploadIsCreatedReportedAndCleanedUp()
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would become 9007199254740992.
    // Sent as text, it must reach the report digit for digit.
    m_server->setReply(CreatePath, serviceReply(1, QJsonObject{{"lectureId", "9007199254740993"}}));
    m_server->setReply(ReportPath, serviceReply(1));
    const Record record = startUpload();
    auto *uploads = FileUploadManager::instance();

    // What had happened when the page was told.
    QStringList seen;
    // Notes the state at the moment of the signal, not after it. The page may drop its entry on
    // status 2, so by then both requests must be made, both files deleted and the row removed. The
    // two exists() results add up to 0, 1 or 2.
    connect(m_store.get(), UpdateUploadInfo, this, [&](int status, const QString &list, bool, qulonglong) {
        seen << QStringLiteral("status %1").arg(status)
             << QStringLiteral("requests %1").arg(m_server->requests().size())
             << QStringLiteral("files %1").arg(QFile::exists(record->videoPath) + QFile::exists(record->kivdbFilePath))
             << QStringLiteral("rows %1").arg(releaseCount()) << list;
    });
    QVERIFY(uploads->finishUpload(record->taskId, QStringLiteral("https://cdn.example/v/1.mp4")));

    // Compared right after finishUpload() returns, without a wait: the requests, the clean-up and
    // the signal all happen within that call.
    QCOMPARE(seen, (QStringList{"status 2", "requests 2", "files 0", "rows 0", "{}"}));
    const QList<LoopbackHttpRequest> requests = m_server->requests();
    QCOMPARE(requests.at(0).query, QStringLiteral("action=createLecture"));
    QCOMPARE(requests.at(1).query, QStringLiteral("action=syncUploadStatus"));
    const LoopbackHttpRequest create = requests.at(0);
    QCOMPARE(fieldText(create, "UID"), QString::number(EngineFixture::MyUid));
    QCOMPARE(fieldText(create, "name"), QStringLiteral("Fractions"));
    QCOMPARE(fieldText(create, "intro"), QStringLiteral("Fractions brief"));
    QCOMPARE(fieldText(create, "collectionId"), QStringLiteral("7"));
    QCOMPARE(fieldText(create, "isOpen"), QStringLiteral("0"));
    QCOMPARE(fieldText(create, "playUrl"), QStringLiteral("https://cdn.example/v/1.mp4"));
    QCOMPARE(fieldText(create, "duration"), QStringLiteral("90"));
    // The cover is expected as the second part of the form, so the order of the parts matters
    // here.
    QCOMPARE(create.parts.at(1).name, QStringLiteral("coverImg"));
    QCOMPARE(create.parts.at(1).contentType, QByteArray("image/png"));
    QCOMPARE(QImage::fromData(create.parts.at(1).body).size(), QSize(64, 36));
    // The report is an ordinary form and not multipart, so its values are read from form and not
    // through fieldText().
    const LoopbackHttpRequest report = requests.at(1);
    QCOMPARE(report.form.value("UID"), QString::number(EngineFixture::MyUid));
    QCOMPARE(report.form.value("lectureId"), QStringLiteral("9007199254740993"));
    QCOMPARE(report.form.value("playUrl"), QStringLiteral("https://cdn.example/v/1.mp4"));
    QCOMPARE(report.form.value("status"), QStringLiteral("2"));
    // Looking up a missing key also gives an empty text, so only this check proves that the empty
    // reason was really sent.
    QVERIFY(report.form.contains("reason"));
    QCOMPARE(report.form.value("reason"), QString());

    // The finished task is taken off the transfer service exactly once, under its own id.
    QCOMPARE(uploads->recorder().calls("removeUploadTask").size(), 1);
    QCOMPARE(uploads->recorder().calls("removeUploadTask").at(0).args.at(0).toString(), record->taskId);
    QCOMPARE(draftCount(), 0);
}

void TestMicrolectureUploads::theLimitMakesItADraftAgain()
{
    // 4009 is the service's answer for a full quota. Unlike the other refusals it does not leave a
    // failed row.
    m_server->setReply(CreatePath, serviceReply(4009));
    // A fixed clock lets the new draft's createTime be compared exactly.
    KivEngine::CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(1772500000));
    // Takes draft id 1, so the draft made from the upload gets id 2 and has an older one to stand
    // before.
    m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("older"), 5));
    const Record record = startUpload();
    ModalAnswerer answers;
    // The message box is modal; its answer must be arranged before finishUpload(), which does not
    // return until the box is closed.
    answers.answerDialog(KivMessageBox::Ok);
    LogCapture logs;

    QVERIFY(FileUploadManager::instance()->finishUpload(record->taskId, QStringLiteral("https://cdn/v.mp4")));

    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).at(0).text, QStringLiteral("ID_Microlecture_Uplimit"));
    // Nothing was created, so there is nothing to report.
    QCOMPARE(m_server->requestsTo(ReportPath).size(), 0);
    QCOMPARE(releaseCount(), 0);
    QCOMPARE(m_store->uploadListText(), QStringLiteral("{}"));
    // A new draft, first in the list, dated by the server's clock; the recording is kept.
    QCOMPARE(StoreFixture::draftIds(m_store->draftListText()), QStringLiteral("2,1"));
    Record draft;
    // Looked up by the id 2 seen in the list, to show that the draft is stored and not only
    // listed.
    m_store->queryDraftMicrolecture(2, draft);
    QVERIFY(draft);
    QCOMPARE(draft->name, QStringLiteral("Fractions"));
    QCOMPARE(draft->createTime, 1772500000ull);
    // The draft refers to the same files as the upload did, which is why they must not be deleted
    // here.
    QCOMPARE(draft->kivdbFilePath, record->kivdbFilePath);
    QVERIFY(QFile::exists(record->videoPath));
    QVERIFY(QFile::exists(record->kivdbFilePath));
    // The limit is told to the user in the box and is not logged as a failed create.
    QVERIFY(logs.containing(QStringLiteral("create microlecture fail errorNo:")).isEmpty());
}

// Each row gives the HTTP status, the body, the reason kept in the row and a piece of text that
// the log must contain. The body matters only for status 200.
void TestMicrolectureUploads::aFailedCreateKeepsAFailedRow_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logged");
    const auto refused = [](int errorNo) { return serviceReply(errorNo).toJson(QJsonDocument::Compact); };
    const auto created = [](const QJsonObject &data) { return serviceReply(1, data).toJson(QJsonDocument::Compact); };
    QTest::newRow("a code of the table") << 200 << refused(4005) << "ID_MicrolectureManager_CollectionUIDNotExist"
                                         << "create microlecture fail errorNo: 4005";
    // A code without a text of its own falls back to the general one; the log still names the
    // number 4999.
    QTest::newRow("a code the table lacks") << 200 << refused(4999) << "ID_WebProxyError_General"
                                            << "create microlecture fail errorNo: 4999";
    QTest::newRow("the transfer failed") << 502 << QByteArray() << "ID_WebProxyError_Network" << "networkError=";
    // A success that names no micro-lecture created nothing the files could be given up for.
    QTest::newRow("a success without lectureId")
        << 200 << created(QJsonObject{{"name", "Fractions"}}) << "ID_WebProxyError_General"
        << "keys {data,error_info}, data {name}";
    // 0 is not accepted as an id. The key is present, so the log lists it, where the row above
    // lists only name.
    QTest::newRow("a success with lectureId 0") << 200 << created(QJsonObject{{"lectureId", 0}})
                                                << "ID_WebProxyError_General" << "data {lectureId}";
    QTest::newRow("a success whose lectureId is no number")
        << 200 << created(QJsonObject{{"lectureId", "twelve"}}) << "ID_WebProxyError_General" << "data {lectureId}";
    // Written out as raw text because serviceReply() can only build an object as data. The 5
    // inside the list must not be taken for an id.
    QTest::newRow("a success whose data is a list")
        << 200 << QByteArray(R"({"error_info":{"errno":1,"error":""},"data":[{"lectureId":5}]})")
        << "ID_WebProxyError_General" << "data array of 1";
}

void TestMicrolectureUploads::aFailedCreateKeepsAFailedRow()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QFETCH(QString, logged);
    // The store's load is started and ended before the upload begins, so it cannot mix with the
    // steps below.
    m_store->initMicrolecture();
    m_store->release();
    if (httpStatus == 200)
        m_server->setReply(CreatePath, body);
    else
        m_server->failPath(CreatePath, httpStatus);
    const Record record = startUpload();
    LogCapture logs;

    QVERIFY(FileUploadManager::instance()->finishUpload(record->taskId, QStringLiteral("https://cdn/v.mp4")));

    Record row;
    // Read back from the table by id, to show that the failure was stored and would survive a
    // restart.
    m_store->queryReleaseMicrolecture(record->id, row);
    QVERIFY(row);
    QCOMPARE(row->uploadStatus, int(MicrolectureInfo::UploadFailed));
    QCOMPARE(row->uploadProgress, 0.0);
    QCOMPARE(row->failReason, reason);
    QCOMPARE(row->videoPath, record->videoPath);
    const QJsonObject entry = StoreFixture::uploadEntry(m_store->uploadListText(), record->id);
    // The list carries the status as text: "3" is the failed state that the row holds as a number.
    QCOMPARE(entry.value("uploadStatus").toString(), QStringLiteral("3"));
    QCOMPARE(entry.value("failReason").toString(), reason);
    QVERIFY(QFile::exists(record->videoPath));
    QVERIFY(QFile::exists(record->kivdbFilePath));
    // Without a created micro-lecture there is no id to report.
    QCOMPARE(m_server->requestsTo(ReportPath).size(), 0);
    QCOMPARE(draftCount(), 0);
    QVERIFY2(!logs.containing(logged).isEmpty(), qPrintable(logged));
    // The reply's shape is logged, never what the user named the micro-lecture.
    for (const LogCapture::Record &line : logs.records())
        QVERIFY2(!line.message.contains(QStringLiteral("Fractions")), qPrintable(line.message));

    // The upload can be started again, and this time the service names what it made.
    m_server->setReply(CreatePath, serviceReply(1, QJsonObject{{"lectureId", 31}}));
    m_server->setReply(ReportPath, serviceReply(1));
    // Starting the upload again writes a new task id into row->taskId, so this comes before the
    // row is saved and listed. finishUpload() below would otherwise report a task the store does
    // not know.
    QVERIFY(FileUploadManager::instance()->uploadMicrolectureVideo(row->taskId, row->videoPath));
    row->uploadStatus = MicrolectureInfo::Uploading;
    m_store->updateReleaseMicrolecture(row);
    // Makes the store follow the new task; saving the row alone does not start that.
    m_store->newUploadTask(row);
    QVERIFY(FileUploadManager::instance()->finishUpload(row->taskId, QStringLiteral("https://cdn/v.mp4")));
    Record gone;
    m_store->queryReleaseMicrolecture(record->id, gone);
    // The query leaves the record null when the row is gone. Row and files are given up only now
    // that the service has named an id.
    QVERIFY(!gone);
    QVERIFY(!QFile::exists(record->videoPath));
    // One report in all, from the second try, since none had been sent after the first.
    QCOMPARE(m_server->requestsTo(ReportPath).size(), 1);
}

void TestMicrolectureUploads::aFailedReportIsOnlyLogged()
{
    m_server->setReply(CreatePath, serviceReply(1, QJsonObject{{"lectureId", 123}}));
    // The create request succeeds and only the report fails, so the micro-lecture exists on the
    // service.
    m_server->failPath(ReportPath, 500);
    const Record record = startUpload();
    LogCapture logs;
    QVERIFY(FileUploadManager::instance()->finishUpload(record->taskId, QStringLiteral("https://cdn/v.mp4")));
    QCOMPARE(m_server->requestsTo(ReportPath).size(), 1);
    QCOMPARE(m_server->requestsTo(ReportPath).at(0).form.value("lectureId"), QStringLiteral("123"));
    // The clean-up goes ahead in spite of the failed report: files, row and list entry are gone,
    // and only the log tells of it.
    QVERIFY(!QFile::exists(record->videoPath));
    QCOMPARE(releaseCount(), 0);
    QCOMPARE(m_store->uploadListText(), QStringLiteral("{}"));
    QVERIFY(!logs.containing(QStringLiteral("networkError=500")).isEmpty());
}

void TestMicrolectureUploads::aFailedUploadKeepsItsReason()
{
    const Record record = startUpload();
    // Brings the progress to 50 percent first, so that the 0 checked below is a real reset.
    FileUploadManager::instance()->reportProgress(record->taskId, 50, 100);
    // Created after the progress report, so the only signal it counts is that of the failure.
    QSignalSpy info(m_store.get(), UpdateUploadInfo);
    QVERIFY(FileUploadManager::instance()->failUpload(record->taskId, QStringLiteral("storage refused")));
    Record row;
    m_store->queryReleaseMicrolecture(record->id, row);
    QCOMPARE(row->uploadStatus, int(MicrolectureInfo::UploadFailed));
    QCOMPARE(row->uploadProgress, 0.0);
    QCOMPARE(row->failReason, QStringLiteral("storage refused"));
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(0).toInt(), 3);
    const QJsonObject entry = StoreFixture::uploadEntry(m_store->uploadListText(), record->id);
    QCOMPARE(entry.value("uploadProgress").toString(), QStringLiteral("0"));
    QCOMPARE(entry.value("failReason").toString(), QStringLiteral("storage refused"));
    // The file never arrived, so the service is not asked to create anything.
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(FileUploadManager::instance()->recorder().count("removeUploadTask"), 1);
    // The task is over: later reports of it change nothing.
    info.clear();
    // The id no longer belongs to a running upload, so 90 of 100 must not bring the failed entry
    // back to life.
    FileUploadManager::instance()->reportProgress(record->taskId, 90, 100);
    QCOMPARE(info.count(), 0);
}

void TestMicrolectureUploads::anUnknownTaskChangesNothing_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("uploaded") << "uploaded";
    QTest::newRow("failed") << "failed";
    QTest::newRow("progress") << "progress";
}

void TestMicrolectureUploads::anUnknownTaskChangesNothing()
{
    QFETCH(QString, report);
    // A good reply is ready, so a report wrongly taken for this store's upload would go all the
    // way through and be noticed.
    m_server->setReply(CreatePath, serviceReply(1, QJsonObject{{"lectureId", 5}}));
    const Record record = startUpload();
    // Another plug-in's upload.
    QString other;
    auto *uploads = FileUploadManager::instance();
    // Fills other with a task id that the store was never told about.
    uploads->uploadMicrolectureVideo(other, QStringLiteral("/elsewhere/file.mp4"));
    const QString before = m_store->uploadListText();
    QSignalSpy info(m_store.get(), UpdateUploadInfo);
    // Forgets the calls made by starting both uploads, so that only what follows the report is
    // counted.
    uploads->recorder().clear();

    if (report == QLatin1String("uploaded"))
        uploads->finishUpload(other, QStringLiteral("https://cdn/x.mp4"));
    else if (report == QLatin1String("failed"))
        uploads->failUpload(other, QStringLiteral("x"));
    else
        uploads->reportProgress(other, 99, 100);

    QCOMPARE(info.count(), 0);
    QCOMPARE(m_store->uploadListText(), before);
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(uploads->recorder().count("removeUploadTask"), 0);
    // The store's own upload is still there, with its row and its file untouched.
    QCOMPARE(releaseCount(), 1);
    QVERIFY(QFile::exists(record->videoPath));
}

void TestMicrolectureUploads::aSecondReportDuringTheCreateIsIgnored()
{
    m_server->setReply(CreatePath, serviceReply(1, QJsonObject{{"lectureId", 77}}));
    m_server->setReply(ReportPath, serviceReply(1));
    const Record record = startUpload();
    auto *uploads = FileUploadManager::instance();
    // The transfer service repeats itself while the create request is out.
    bool repeated = false;
    // The signal comes while the first finishUpload() is still waiting for its reply, so the
    // repeated reports arrive nested inside that call. The flag is set before the second report,
    // so that a second create request would not start another round.
    connect(m_server.get(), &LoopbackHttpServer::requestReceived, this, [&](const LoopbackHttpRequest &request) {
        if (request.query == QLatin1String("action=createLecture") && !repeated) {
            repeated = true;
            uploads->finishUpload(record->taskId, QStringLiteral("https://cdn/v.mp4"));
            uploads->reportProgress(record->taskId, 10, 100);
        }
    });
    QVERIFY(uploads->finishUpload(record->taskId, QStringLiteral("https://cdn/v.mp4")));
    // Makes sure the repetition took place; otherwise the counts of 1 below would prove nothing.
    QVERIFY(repeated);
    QCOMPARE(m_server->requestsTo(CreatePath).size(), 1);
    QCOMPARE(m_server->requestsTo(ReportPath).size(), 1);
    QCOMPARE(m_store->uploadListText(), QStringLiteral("{}"));
}

void TestMicrolectureUploads::theLoaderAndProgressRunAtOnce()
{
    // Failed uploads of an earlier run, loaded while this run's upload moves on.
    for (int i = 0; i < 40; ++i) {
        // i % 4 spreads the 40 uploads over the collections 0 to 3, ten in each, so the loader has
        // several groups to fill.
        Record old = StoreFixture::upload(quint64(i % 4), QStringLiteral("old%1").arg(i));
        old->uploadStatus = MicrolectureInfo::UploadFailed;
        old->cover = StoreFixture::cover(64, 36, Qt::gray);
        m_store->updateReleaseMicrolecture(old);
    }
    for (int i = 0; i < 20; ++i)
        m_store->updateDraftMicrolecture(StoreFixture::draft(QStringLiteral("d%1").arg(i), quint64(i)));
    // Started after the rows were written: the loader does not meet it.
    Record running = StoreFixture::upload(0, QStringLiteral("now"));
    FileUploadManager::instance()->uploadMicrolectureVideo(running->taskId, QStringLiteral("/nowhere/now.mp4"));
    // Set by hand, because this upload gets no row and so no id from the table. 1000 keeps it
    // clear of the ids of the 40 rows.
    running->id = 1000;
    m_store->newUploadTask(running);
    QSignalSpy reloaded(m_store.get(), &MicrolectureManager::reloadDraftList);

    // The load runs on while the loop below reports progress and saves drafts, so both sides
    // change the lists at the same time.
    m_store->initMicrolecture();
    auto *uploads = FileUploadManager::instance();
    for (int sent = 1; sent <= 100; ++sent) {
        uploads->reportProgress(running->taskId, sent, 100);
        Record draft = StoreFixture::draft(QStringLiteral("n%1").arg(sent), 1000);
        // Every tenth step saves a draft, which makes 10 in all beside the 20 already in the
        // table.
        if (sent % 10 == 0)
            m_store->updateDraftMicrolecture(draft);
    }
    // The load tells of its end exactly once, through the event loop, so the count is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, StoreFixture::LoadTimeoutMs);
    m_store->release();

    // Every upload listed once; the running one shows its last step; every draft once.
    const QString list = m_store->uploadListText();
    QStringList ids;
    // The ids come as "collection:id,id" groups with spaces between them. The part after each
    // colon is split at the commas into one flat list.
    for (const QString &key : StoreFixture::uploadIds(list).split(' '))
        ids << key.section(':', 1).split(',');
    // 40 old uploads and the running one. Counting before and after removeDuplicates() shows both
    // that none is lost and that none is listed twice.
    QCOMPARE(ids.size(), 41);
    ids.removeDuplicates();
    QCOMPARE(ids.size(), 41);
    QCOMPARE(StoreFixture::uploadEntry(list, running->id).value("uploadProgress").toString(), QStringLiteral("100"));
    QStringList drafts = StoreFixture::draftIds(m_store->draftListText()).split(',');
    // 20 drafts loaded and 10 saved meanwhile. A draft that was saved during the load and also
    // read by the loader must still appear once.
    QCOMPARE(drafts.size(), 30);
    drafts.removeDuplicates();
    QCOMPARE(drafts.size(), 30);
    // Bringing the text into compact form changes nothing, so the lists stayed well formed
    // although two sides added to them.
    QCOMPARE(StoreFixture::compactForm(m_store->draftListText()), m_store->draftListText());
    QCOMPARE(StoreFixture::compactForm(list), list);
}

QTEST_MAIN(TestMicrolectureUploads)
#include "tst_microlectureuploads.moc"
