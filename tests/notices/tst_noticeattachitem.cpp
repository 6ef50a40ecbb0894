// One attachment of a class notice driving its record: uploads (the reply from the transfer
// library's thread), conversion, file infos, preview pictures, the first frame of a video,
// clicks and retries. The loopback service serves the preview pictures.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"
#include "UrlCapture.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/notices/ClusterNoticAttachFileItem.h>
#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryCoursewareMgr.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Data = QSharedPointer<ClusterNoticAttachData>;
using Status = ClusterNoticAttachData::Status;

// Makes Status known to Qt's meta-type system; the tables pass it as a column type through
// addColumn<Status>, and QFETCH reads it back out by that type.
Q_DECLARE_METATYPE(Status)

namespace {

constexpr int Answered = 5000; // ms a loopback answer may take on a loaded machine

// Paints one flat colour, so a test can tell which picture reached a record by reading a single
// pixel, and PNG keeps that colour exactly. The default 40 by 30 is not square, so the square icon
// checked in convertedImageDownloadsItsPreview cannot come from the picture's own shape.
QByteArray png(const QColor &colour, const QSize &size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the data part of a successful upload answer. The id travels as text because a JSON number
// is a double, which no longer holds every quint64 beyond 2^53; the record must turn "77" back
// into 77.
QJsonObject uploaded(quint64 originId, bool supportTransform)
{
    return {{QStringLiteral("originId"), QString::number(originId)},
            {QStringLiteral("supportTransform"), supportTransform}};
}

FileUploadManager *uploads()
{
    return FileUploadManager::instance();
}

} // namespace

// Each test gives a record to a card with setFileData and then plays the other parties itself: the
// transfer through uploads(), the manager by writing the next status into the record and calling
// processItemData, the user by emitting the click signals. Qt Test runs the private slots as
// tests, and a slot ending in _data fills the table of the test with the same name.
class TestNoticeAttachItem : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, while init and cleanup run around every row of a table, so
    // no row sees the server of the row before it.
    void initTestCase();
    void init();
    void cleanup();

    void localFileUploads_data();
    void localFileUploads();
    void replyFromAnotherThreadIsHandledOnTheGuiThread();
    void largeImageUploadsItsCompressedCopy();
    void aRetriedLargeImageUploadsAFreshCompressedCopy_data();
    void aRetriedLargeImageUploadsAFreshCompressedCopy();
    void videoShowsItsFirstFrame();
    void convertedImageDownloadsItsPreview();
    void cloudPick_data();
    void cloudPick();
    void recordFromANotice_data();
    void recordFromANotice();
    void previewFailure_data();
    void previewFailure();
    void finishedStatusesAreLeftAlone_data();
    void finishedStatusesAreLeftAlone();
    void failedUploadRetriesWithANewTask();
    void reportsOfOtherTasksAreIgnored();
    void progress_data();
    void progress();
    void uploadThatCannotStartFails();
    void refusedClicks_data();
    void refusedClicks();
    void linkClicks_data();
    void linkClicks();
    void imageClickAsksForTheViewer();
    void otherFilesOpenInTheCoursewareViewer();
    void sourceFileIsSaved_data();
    void sourceFileIsSaved();
    void sourceFileRequestsThatFailShowNothing_data();
    void sourceFileRequestsThatFailShowNothing();
    void saveFolderIsMadeWhenMissing();

private:
    QString writeImage(const QString &name, const QSize &size);
    // A record in Uploading, its task answered with errno and data.
    void answer(const QString &taskId, int errorNo, const QJsonObject &data, int networkError = 0);
    // A settled card of fileName in the cloud as originId 64, its download icon clicked once the
    // service answers the source-file request with errno and data.
    void clickDownload(ClusterNoticAttachFileItem &card, const QString &fileName, int errorNo,
                       const QJsonObject &data);

    // Installed for the whole run, so the expected captions and messages in the tables are text
    // ids such as ID_SaveFile and do not depend on a language.
    IdTexts m_texts;
    // Shared by all tests of the run and removed with its content at the end. Names such as
    // plan.docx, mine.docx and trip.mp4 are only paths in here: no test writes those files, while
    // pictures are really written by writeImage.
    QTemporaryDir m_dir;
    // Made anew by init and dropped by cleanup, so prepared replies and the list of requests start
    // empty; the tests that expect exactly one request rely on that.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// A failure here makes Qt Test skip all the tests, which is right for the folder, as nearly every
// test builds its paths from it.
void TestNoticeAttachItem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::installTranslator(&m_texts);
}

// The engine is reset before the addresses are set, and they must be set each time because each
// row has a new server. The two bases differ: pictures are looked up below "/web", so
// "previews/3.png" becomes "/web/previews/3.png", while the source-file request goes to a path
// without that prefix.
void TestNoticeAttachItem::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web",
                                                   m_server->baseUrl().toString());
}

// Qt Test calls this after a failed test too, so a server does not outlive its row.
void TestNoticeAttachItem::cleanup()
{
    m_server.reset();
}

// The suffix of the name selects the file format. A failed save gives an empty path, which then
// shows up as a failure in the test using it. Files stay in m_dir for the rest of the run, and a
// second call with the same name overwrites the first picture.
QString TestNoticeAttachItem::writeImage(const QString &name, const QSize &size)
{
    const QString path = m_dir.filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path) ? path : QString();
}

// The reply is delivered from another thread, so the record has not changed yet when this returns;
// callers wait with QTRY_COMPARE. A failing QVERIFY marks the test as failed but leaves only this
// helper, not the calling test.
void TestNoticeAttachItem::answer(const QString &taskId, int errorNo, const QJsonObject &data, int networkError)
{
    QVERIFY(uploads()->answerNoticAttachUpload(taskId, errorNo, data, networkError));
}

// An errno of 1 is success and 40001 a refusal. A network error outweighs the errno: the row
// "transport failure" carries errno 1 and complete data, yet 500 makes it UploadFailed. After a
// success supportTransform decides between Converting and Settled, for images and documents alike.
void TestNoticeAttachItem::localFileUploads_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("networkError");
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("looped");

    QTest::newRow("image, no conversion") << true << 1 << uploaded(77, false) << 0 << Status::Settled << false;
    QTest::newRow("image, conversion") << true << 1 << uploaded(77, true) << 0 << Status::Converting << true;
    QTest::newRow("document, conversion") << false << 1 << uploaded(77, true) << 0 << Status::Converting << true;
    QTest::newRow("document, no conversion") << false << 1 << uploaded(77, false) << 0 << Status::Settled << false;
    QTest::newRow("refused") << false << 40001 << QJsonObject() << 0 << Status::UploadFailed << false;
    QTest::newRow("transport failure") << true << 1 << uploaded(77, true) << 500 << Status::UploadFailed << false;
    // A success without the file's id would keep the notice from being published for ever.
    QTest::newRow("success without data") << true << 1 << QJsonObject() << 0 << Status::UploadFailed << false;
}

void TestNoticeAttachItem::localFileUploads()
{
    QFETCH(bool, image);
    QFETCH(int, errorNo);
    QFETCH(QJsonObject, data);
    QFETCH(int, networkError);
    QFETCH(Status, status);
    QFETCH(bool, looped);

    // The image has to exist as a file and is small enough to be sent as it is, which the
    // comparison with the unchanged path below shows. For the document the path alone is enough.
    const QString path = image ? writeImage(QStringLiteral("small.png"), QSize(50, 40)) : m_dir.filePath("plan.docx");
    const Data record = image ? ClusterNoticAttachData::createLocalImageData(path, false)
                              : ClusterNoticAttachData::createLocalFileData(path);
    ClusterNoticAttachItemBase item;
    // Both spies are in place before setFileData, because the card may emit while it is still
    // inside that call and a later spy would miss it.
    QSignalSpy loop(&item, &ClusterNoticAttachItemBase::needLoopFileTransformStatus);
    QSignalSpy infos(&item, &ClusterNoticAttachItemBase::needGetFileInfos);
    item.setFileData(record);
    // The upload starts within setFileData itself: the status, the single task and the recorded
    // call are checked without running the event loop.
    QCOMPARE(record->status, int(Status::Uploading));
    QCOMPARE(uploads()->tasks(), QStringList{item.uploadTask()});
    const QList<EngineCall> calls = uploads()->recorder().calls(QStringLiteral("requestUploadNoticAttachFile"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args, (QVariantList{path, QStringLiteral("01"), 6}));

    answer(item.uploadTask(), errorNo, data, networkError);
    // Waits, since the worker's reply has to pass through the event loop first. The signal count
    // and the animation below need no wait of their own, as they belong to the same handling.
    QTRY_COMPARE(record->status, int(status));
    QCOMPARE(loop.count(), looped ? 1 : 0);
    QCOMPARE(item.isTransAnimating(), looped);
    // A local file is described by its upload answer, so the manager is not asked for its infos in
    // any row.
    QCOMPARE(infos.count(), 0);
    // The failed rows are left out because no usable id arrived with them.
    if (status != Status::UploadFailed)
        QCOMPARE(record->originId, quint64(77));
}

void TestNoticeAttachItem::replyFromAnotherThreadIsHandledOnTheGuiThread()
{
    const Data record = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("plan.docx"));
    ClusterNoticAttachItemBase item;
    QThread *handledIn = nullptr;
    // The direct connection runs the lambda in whichever thread emits the signal, so it records
    // where the reply was handled. An automatic connection would be queued to this object's thread
    // when emitted elsewhere and would hide handling in the wrong thread.
    connect(&item, &ClusterNoticAttachItemBase::needLoopFileTransformStatus, this,
            [&handledIn]() { handledIn = QThread::currentThread(); }, Qt::DirectConnection);
    item.setFileData(record);
    answer(item.uploadTask(), 1, uploaded(5, true));
    QCOMPARE(record->status, int(Status::Uploading)); // not touched from the worker
    // From here the event loop runs and delivers the waiting reply. If the signal were not
    // emitted, handledIn would stay null and the last comparison would fail.
    QTRY_COMPARE(record->status, int(Status::Converting));
    QCOMPARE(handledIn, QCoreApplication::instance()->thread());
}

void TestNoticeAttachItem::largeImageUploadsItsCompressedCopy()
{
    // 2400 by 2000 pixels is large enough for the record to set needCompress, unlike the 50 by 40
    // picture in localFileUploads.
    const QString path = writeImage(QStringLiteral("large.png"), QSize(2400, 2000));
    const Data record = ClusterNoticAttachData::createLocalImageData(path, false);
    QVERIFY(record->needCompress);
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    // The path the transfer was really given. It must differ from the original and exist while the
    // upload runs, because the transfer still has to read it.
    const QString sent = uploads()->path(item.uploadTask());
    QVERIFY(!sent.isEmpty());
    QVERIFY(sent != path);
    QVERIFY(QFileInfo::exists(sent));

    answer(item.uploadTask(), 1, uploaded(9, false));
    QTRY_COMPARE(record->status, int(Status::Settled));
    QVERIFY(!QFileInfo::exists(sent)); // the copy goes once it was sent
}

// The four ways an upload can end badly reach the card by different routes: a failure signal, an
// answer with an errno, an answer with a network error, and a start that yields no task. Each has
// to delete the compressed copy and still leave the record able to retry.
void TestNoticeAttachItem::aRetriedLargeImageUploadsAFreshCompressedCopy_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the transfer reports a failure") << "status";
    QTest::newRow("the service refuses it") << "refused";
    QTest::newRow("the transfer fails") << "transport";
    QTest::newRow("the transfer refuses to start it") << "refused start";
}

void TestNoticeAttachItem::aRetriedLargeImageUploadsAFreshCompressedCopy()
{
    QFETCH(QString, failure);
    const QString path = writeImage(QStringLiteral("retried.png"), QSize(2400, 2000));
    const Data record = ClusterNoticAttachData::createLocalImageData(path, false);
    QVERIFY(record->needCompress);
    ClusterNoticAttachItemBase item;
    // Both must be arranged before setFileData, which starts the upload at once. ignoreMessage
    // also demands the message: the test fails if the warning is not written.
    if (failure == QLatin1String("refused start")) {
        uploads()->refuseNextStart();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("upload not started")));
    }
    item.setFileData(record);
    // The first path is taken from the recorded call and not from uploads()->path, because a
    // refused start leaves no task id to look it up with.
    const QList<EngineCall> starts = uploads()->recorder().calls(QStringLiteral("requestUploadNoticAttachFile"));
    QCOMPARE(starts.size(), 1);
    const QString first = starts.first().args.value(0).toString();
    QVERIFY(first != path);
    if (failure == QLatin1String("refused start"))
        QVERIFY(item.uploadTask().isEmpty());
    else if (failure == QLatin1String("status"))
        QVERIFY(uploads()->failUpload(item.uploadTask(), QStringLiteral("network down")));
    else if (failure == QLatin1String("refused"))
        answer(item.uploadTask(), 40001, QJsonObject());
    else
        answer(item.uploadTask(), 1, uploaded(9, false), 500);
    // The refused start and the reported failure may already have taken effect here, while the two
    // answers still wait in the event loop; waiting covers all four.
    QTRY_COMPARE(record->status, int(Status::UploadFailed));
    // The first copy is gone after the failure, so a retry that kept its path would send a file
    // that no longer exists. The card has to go back to the original and compress again.
    QVERIFY(!QFileInfo::exists(first));

    emit item.clickedReupload();
    QCOMPARE(record->status, int(Status::Uploading));
    // The retry sends a compressed copy again, never the large original.
    const QString second = uploads()->path(item.uploadTask());
    QCOMPARE(uploads()->recorder().calls(QStringLiteral("requestUploadNoticAttachFile")).last().args.value(0).toString(),
             second);
    QVERIFY2(second != path, qPrintable(second));
    QVERIFY(QFileInfo::exists(second));
    // The longer side counts, whichever it is: the 2400 by 2000 original must have shrunk to at
    // most 1920 in both directions.
    QVERIFY(qMax(QImage(second).width(), QImage(second).height()) <= 1920);

    answer(item.uploadTask(), 1, uploaded(9, false));
    QTRY_COMPARE(record->status, int(Status::Settled));
    QVERIFY(!QFileInfo::exists(second));
}

void TestNoticeAttachItem::videoShowsItsFirstFrame()
{
    // No such file is written. The player knows the video by this path from addMedia: 5000 ms
    // long, with a red frame at 0 ms and a blue one at 40 ms.
    const QString path = m_dir.filePath("trip.mp4");
    QImage first(64, 36, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(64, 36, QImage::Format_RGB32);
    second.fill(Qt::blue);
    KivAVPlayer::addMedia(path, 5000, {{0, first}, {40, second}});
    const Data record = ClusterNoticAttachData::createLocalImageData(path, true);
    QVERIFY(record->icon.isNull());
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    // A video goes up under its own path, without a compressed copy.
    QCOMPARE(uploads()->path(item.uploadTask()), path);
    QTRY_VERIFY(!record->icon.isNull());
    // 1000 ms is well past the blue frame at 40 ms. If the card let the player run on, the icon
    // would now be blue; red shows that it stopped at the first frame.
    KivAVPlayer::advanceClock(1000);
    // The middle pixel is read because it lies inside the frame even if the icon is scaled or has
    // margins around a wide picture.
    QCOMPARE(record->icon.toImage().pixelColor(record->icon.width() / 2, record->icon.height() / 2),
             QColor(Qt::red));

    answer(item.uploadTask(), 1, uploaded(3, false));
    QTRY_COMPARE(record->status, int(Status::Settled));
    QCOMPARE(record->icon.toImage().pixelColor(record->icon.width() / 2, record->icon.height() / 2),
             QColor(Qt::red)); // without conversion the first frame stays
}

void TestNoticeAttachItem::convertedImageDownloadsItsPreview()
{
    // The reply must be known before the card asks for it. Its green differs from the dark cyan of
    // writeImage, so the icon at the end can be told from the uploaded picture.
    m_server->setReply(QStringLiteral("/web/previews/3.png"), png(Qt::green), 200, "image/png");
    const Data record = ClusterNoticAttachData::createLocalImageData(
        writeImage(QStringLiteral("photo.png"), QSize(60, 60)), false);
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    answer(item.uploadTask(), 1, uploaded(3, true));
    QTRY_COMPARE(record->status, int(Status::Converting));

    // The manager saw the conversion end.
    record->status = Status::Converted;
    // The address has to be in the record before processItemData, which starts the download at
    // once. A finished conversion brings it in previewImgUrl, whereas received file infos bring
    // theirs in previewUrl.
    record->previewImgUrl = QStringLiteral("previews/3.png");
    item.processItemData();
    // The animation ends as soon as the card sees Converted, not when the picture arrives.
    QVERIFY(!item.isTransAnimating());
    QCOMPARE(record->status, int(Status::LoadingPreview));
    QTRY_COMPARE_WITH_TIMEOUT(record->status, int(Status::Settled), Answered);
    const QImage icon = record->icon.toImage();
    // The picture served is 40 by 30, so equal sides show that the card made the icon square
    // itself.
    QCOMPARE(icon.width(), icon.height());
    QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::green));
}

void TestNoticeAttachItem::cloudPick_data()
{
    QTest::addColumn<bool>("supportTransform");
    QTest::addColumn<Status>("status");
    QTest::newRow("converts") << true << Status::Converting;
    QTest::newRow("nothing to convert") << false << Status::Settled;
}

// A file picked from the cloud already has its id and skips the upload: setFileData takes the
// record straight to Converting, with one request to the manager to follow the conversion, or to
// Settled when there is nothing to convert.
void TestNoticeAttachItem::cloudPick()
{
    QFETCH(bool, supportTransform);
    QFETCH(Status, status);
    const Data record = ClusterNoticAttachData::createCloudFileData(41, QStringLiteral("Plan.pdf"), 12, supportTransform);
    ClusterNoticAttachItemBase item;
    QSignalSpy loop(&item, &ClusterNoticAttachItemBase::needLoopFileTransformStatus);
    item.setFileData(record);
    QCOMPARE(record->status, int(status));
    QCOMPARE(loop.count(), supportTransform ? 1 : 0);
    QVERIFY(uploads()->tasks().isEmpty());

    if (supportTransform) {
        record->status = Status::Converted;
        item.processItemData();
        QCOMPARE(record->status, int(Status::Settled)); // a document has no preview picture
    }
}

// The picture is fetched only in the first row. The others each take away one condition: an
// address, permission, existence, or being an image. The document has a preview address as well,
// so its kind alone keeps it from loading.
void TestNoticeAttachItem::recordFromANotice_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("moderated");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("previewUrl");
    QTest::addColumn<bool>("downloads");

    QTest::newRow("image") << true << false << false << QStringLiteral("/thumb.png") << true;
    QTest::newRow("image without preview") << true << false << false << QString() << false;
    QTest::newRow("moderated image") << true << true << false << QStringLiteral("/thumb.png") << false;
    QTest::newRow("deleted image") << true << false << true << QStringLiteral("/thumb.png") << false;
    QTest::newRow("document") << false << false << false << QStringLiteral("/thumb.png") << false;
}

void TestNoticeAttachItem::recordFromANotice()
{
    QFETCH(bool, image);
    QFETCH(bool, moderated);
    QFETCH(bool, deleted);
    QFETCH(QString, previewUrl);
    QFETCH(bool, downloads);
    m_server->setReply(QStringLiteral("/web/files/8/thumb.png"), png(Qt::magenta), 200, "image/png");

    const Data record = image ? ClusterNoticAttachData::createCloudImageData(8, QStringLiteral("Map.png"), 3)
                              : ClusterNoticAttachData::createCloudFileData(8, QStringLiteral("Map.docx"), 3, true);
    // With this mode the card does not start on the file itself; it asks for the file's infos and
    // leaves the record at New.
    record->fetchMode = 1;
    ClusterNoticAttachItemBase item;
    QSignalSpy infos(&item, &ClusterNoticAttachItemBase::needGetFileInfos);
    item.setFileData(record);
    QCOMPARE(infos.count(), 1);
    QCOMPARE(record->status, int(Status::New)); // the manager asks and moves it on

    // The test now plays the manager and fills in the infos. localPath and previewUrl are joined
    // below the web base: "files/8" and "/thumb.png" give "/web/files/8/thumb.png", the path the
    // server answers. All fields must be set before processItemData reads them.
    record->status = Status::InfoReceived;
    record->localPath = QStringLiteral("files/8");
    record->previewUrl = previewUrl;
    record->moderationState = moderated;
    record->isDel = deleted;
    item.processItemData();
    if (!downloads) {
        // Without a download the record settles inside processItemData, so there is nothing to
        // wait for.
        QCOMPARE(record->status, int(Status::Settled));
        return;
    }
    QCOMPARE(record->status, int(Status::LoadingPreview));
    QTRY_COMPARE_WITH_TIMEOUT(record->status, int(Status::Settled), Answered);
    // Exactly one request: passing through LoadingPreview must not start the download a second
    // time.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/web/files/8/thumb.png")).size(), 1);
    QCOMPARE(record->icon.toImage().pixelColor(5, 5), QColor(Qt::magenta));
}

// A failed picture is an error for a plain record, which ends in PreviewFailed. An alias instead
// settles, drops its address and takes its default icon.
void TestNoticeAttachItem::previewFailure_data()
{
    QTest::addColumn<bool>("alias");
    QTest::addColumn<Status>("status");
    QTest::newRow("plain") << false << Status::PreviewFailed;
    QTest::newRow("alias") << true << Status::Settled;
}

void TestNoticeAttachItem::previewFailure()
{
    QFETCH(bool, alias);
    QFETCH(Status, status);
    m_server->failPath(QStringLiteral("/web/gone.png"), 404);
    const Data record = ClusterNoticAttachData::createCloudImageData(8, QStringLiteral("Map.png"), 3);
    record->fetchMode = 2;
    record->alias = alias;
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    record->status = Status::InfoReceived;
    record->previewUrl = QStringLiteral("gone.png");
    // Announced before processItemData because the message comes while the answer is handled, and
    // the row fails if it does not come.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("preview failed, error")));
    item.processItemData();
    QTRY_COMPARE_WITH_TIMEOUT(record->status, int(status), Answered);
    // Comparing with alias lets one line serve both rows: the address must be gone for the alias
    // and still be there for the plain record.
    QCOMPARE(record->previewUrl.isEmpty(), alias);
    QCOMPARE(!record->icon.isNull(), alias); // an alias shows its default icon
}

// The column is an int and not a Status so that -1, which is none of the named statuses, can be a
// row too.
void TestNoticeAttachItem::finishedStatusesAreLeftAlone_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("loading preview") << int(Status::LoadingPreview);
    QTest::newRow("preview failed") << int(Status::PreviewFailed);
    QTest::newRow("settled") << int(Status::Settled);
    QTest::newRow("negative") << -1;
}

// The record is a local file, which in status New would be uploaded by setFileData. That no task
// appears shows that the status decides, on the first call as well as on the repeated one.
void TestNoticeAttachItem::finishedStatusesAreLeftAlone()
{
    QFETCH(int, status);
    const Data record = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("plan.docx"));
    record->status = status;
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    item.processItemData();
    QCOMPARE(record->status, status);
    QVERIFY(uploads()->tasks().isEmpty());
}

void TestNoticeAttachItem::failedUploadRetriesWithANewTask()
{
    const Data record = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("plan.docx"));
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    const QString first = item.uploadTask();
    // failUpload takes effect at once, so the status is compared without waiting, unlike after
    // answer.
    QVERIFY(uploads()->failUpload(first, QStringLiteral("network down")));
    QCOMPARE(record->status, int(Status::UploadFailed));

    // Signals are public in Qt, so the test can emit the card's own click signal. The card is
    // connected to it itself and starts the retry before emit returns.
    emit item.clickedReupload();
    QCOMPARE(record->status, int(Status::Uploading));
    const QString second = item.uploadTask();
    QVERIFY(second != first);

    // Late news of the failed task changes nothing.
    QVERIFY(uploads()->reportProgress(first, 90, 100));
    QCOMPARE(item.uploadProgress(), 0);
    QVERIFY(uploads()->failUpload(first, QStringLiteral("again")));
    QCOMPARE(record->status, int(Status::Uploading));

    answer(second, 1, uploaded(12, false));
    QTRY_COMPARE(record->status, int(Status::Settled));
    QCOMPARE(record->originId, quint64(12));
}

// Both cards listen to the same upload manager, so every report reaches both of them. Each has to
// pick out its own task: 50 of 100 shows on one card and leaves the other at 0, and the failure
// ends only one upload.
void TestNoticeAttachItem::reportsOfOtherTasksAreIgnored()
{
    const Data mine = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("mine.docx"));
    const Data other = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("other.docx"));
    ClusterNoticAttachItemBase item;
    ClusterNoticAttachItemBase otherItem;
    item.setFileData(mine);
    otherItem.setFileData(other);
    QVERIFY(uploads()->reportProgress(otherItem.uploadTask(), 50, 100));
    QCOMPARE(item.uploadProgress(), 0);
    QCOMPARE(otherItem.uploadProgress(), 50);
    QVERIFY(uploads()->failUpload(otherItem.uploadTask(), QStringLiteral("x")));
    QCOMPARE(mine->status, int(Status::Uploading));
    QCOMPARE(other->status, int(Status::UploadFailed));
}

// The percentage is cut to a whole number and kept between 0 and 100: 1 of 3 gives 33, 300 of 100
// stops at 100 and -5 of 100 at 0. A total of 0 must give 0 and not lead to a division by zero.
void TestNoticeAttachItem::progress_data()
{
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("a third") << qint64(1) << qint64(3) << 33;
    QTest::newRow("all") << qint64(3) << qint64(3) << 100;
    QTest::newRow("no total yet") << qint64(10) << qint64(0) << 0;
    QTest::newRow("past the total") << qint64(300) << qint64(100) << 100;
    QTest::newRow("negative") << qint64(-5) << qint64(100) << 0;
}

void TestNoticeAttachItem::progress()
{
    QFETCH(qint64, sent);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    ClusterNoticAttachItemBase item;
    item.setFileData(ClusterNoticAttachData::createLocalFileData(m_dir.filePath("plan.docx")));
    QVERIFY(uploads()->reportProgress(item.uploadTask(), sent, total));
    QCOMPARE(item.uploadProgress(), percent);
}

void TestNoticeAttachItem::uploadThatCannotStartFails()
{
    const Data record = ClusterNoticAttachData::createLocalFileData(m_dir.filePath("plan.docx"));
    // Without a path the transfer has nothing to start on. The failure must show at once, as no
    // answer will ever come for a task that does not exist, and the record would otherwise stay in
    // Uploading.
    record->localPath.clear();
    ClusterNoticAttachItemBase item;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("upload not started")));
    item.setFileData(record);
    QCOMPARE(record->status, int(Status::UploadFailed));
}

// Several reasons can apply at once, and the rows fix which one the user is told: first the
// status, then moderation, then deletion, then an unknown kind. The first row has all of them set
// and still reports the upload. Moderation is the one reason not shown as a toast.
void TestNoticeAttachItem::refusedClicks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("moderated");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("unknownKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isToast");

    // Qt Test insists that a value has exactly the type of its column, so the enum is turned into
    // an int here and in the rows.
    const int settled = Status::Settled;
    QTest::newRow("uploading wins over moderation")
        << int(Status::Uploading) << true << true << true << "ID_Cluster_Notice_FileUploadingPleaseWait" << true;
    QTest::newRow("converting") << int(Status::Converting) << true << false << false
                                << "ID_Cluster_Notice_FileTransitionPleaseWait" << true;
    QTest::newRow("conversion failed") << int(Status::ConvertFailed) << false << false << false
                                       << "ID_WebProxyError_FileConversionFailed" << true;
    QTest::newRow("moderated, deleted too") << settled << true << true << true
                                            << "ID_WebProxyError_ProhibitDisseminationAndDownload" << false;
    QTest::newRow("deleted") << settled << false << true << true << "ID_File_NotExist" << true;
    QTest::newRow("unknown kind") << settled << false << false << true << "ID_datamgr_FileFormatNotSupport" << true;
}

void TestNoticeAttachItem::refusedClicks()
{
    QFETCH(int, status);
    QFETCH(bool, moderated);
    QFETCH(bool, deleted);
    QFETCH(bool, unknownKind);
    QFETCH(QString, text);
    QFETCH(bool, isToast);
    // A viewer is in the pool, so an empty call list below means that the click was refused and
    // not merely that nobody could show the file.
    MemoryCoursewareMgr courseware;
    Extension::instance()->addObject(&courseware);
    const Data record = ClusterNoticAttachData::createCloudVideoData(6, QStringLiteral("Trip.mp4"), 100);
    // A settled record passes through setFileData untouched. The status of the row is written
    // afterwards and processItemData is not called, so the click meets exactly that status and no
    // upload or conversion is set off.
    record->status = Status::Settled;
    ClusterNoticAttachItemBase item;
    QSignalSpy refused(&item, &ClusterNoticAttachItemBase::previewItemError);
    QSignalSpy previews(&item, &ClusterNoticAttachItemBase::previewItem);
    item.setFileData(record);
    record->status = status;
    record->moderationState = moderated;
    record->isDel = deleted;
    if (unknownKind)
        record->fileType = KivChat::NembrixFileType::Unknown;
    emit item.clickedItem(record);
    QCOMPARE(refused.count(), 1);
    // Arguments 1 and 2 of the signal are the text and whether it is shown as a toast.
    QCOMPARE(refused.first().at(1).toString(), text);
    QCOMPARE(refused.first().at(2).toBool(), isToast);
    QCOMPARE(previews.count(), 0);
    QVERIFY(courseware.recorder().calls().isEmpty());
}

void TestNoticeAttachItem::linkClicks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << " https://school.example/trip " << "https://school.example/trip";
    QTest::newRow("bare host") << "school.example/plan" << "http://school.example/plan";
    QTest::newRow("bare path") << "/usr/bin/xterm" << QString();
    QTest::newRow("file address") << "file:///etc/passwd" << QString();
    QTest::newRow("other scheme") << "ftp://school.example/x" << QString();
}

void TestNoticeAttachItem::linkClicks()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    // file and ftp are captured too, so a card that opened such an address would put it in the
    // list and fail the comparison.
    UrlCapture urls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp")});
    const Data record = ClusterNoticAttachData::createLinkData(QStringLiteral("Trip"), address);
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    QCOMPARE(record->status, int(Status::New)); // links are never processed
    // Only the refused rows may announce the warning; in the others it would not come, and the
    // missing message would fail them.
    if (opened.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("notice link not opened")));
    emit item.clickedItem(record);
    QCOMPARE(urls.opened(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}

// The card does not show pictures itself but passes the record on with previewItem. Comparing the
// shared pointers checks that it is the very same record and not a copy with equal fields.
void TestNoticeAttachItem::imageClickAsksForTheViewer()
{
    const Data record = ClusterNoticAttachData::createCloudImageData(8, QStringLiteral("Map.png"), 3);
    record->status = Status::Settled;
    ClusterNoticAttachItemBase item;
    QSignalSpy previews(&item, &ClusterNoticAttachItemBase::previewItem);
    item.setFileData(record);
    emit item.clickedItem(record);
    QCOMPARE(previews.count(), 1);
    QCOMPARE(previews.first().first().value<Data>(), record);
}

void TestNoticeAttachItem::otherFilesOpenInTheCoursewareViewer()
{
    const Data record = ClusterNoticAttachData::createCloudFileData(31, QStringLiteral("Plan.pdf"), 3, false);
    ClusterNoticAttachItemBase item;
    item.setFileData(record);
    QCOMPARE(record->status, int(Status::Settled));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no courseware viewer")));
    // The missing viewer is tried first, before the object enters the pool. The single call
    // counted further down also shows that this click was not kept and carried out later.
    emit item.clickedItem(record); // no viewer in the pool: nothing happens

    MemoryCoursewareMgr courseware;
    Extension::instance()->addObject(&courseware);
    emit item.clickedItem(record);
    const QList<EngineCall> calls = courseware.recorder().calls(QStringLiteral("previewNoticeAttachment"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args, (QVariantList{quint64(31), QStringLiteral("Plan.pdf"), true}));
}

// Lies directly below the second base address set in init, without the "/web" of the pictures.
const QString SourceFilePath = QStringLiteral("/cloudspace/api/appendix/downloadSourceFile");

// Brings a card to the moment its source-file request has reached the server. The request has
// arrived by then, but its answer may not have been handled, so callers must still wait for what
// follows from it. Failed checks in here return to the caller, which carries on.
void TestNoticeAttachItem::clickDownload(ClusterNoticAttachFileItem &card, const QString &fileName, int errorNo,
                                         const QJsonObject &data)
{
    m_server->setReply(SourceFilePath,
                       QJsonDocument(QJsonObject{{QStringLiteral("error_info"),
                                                  QJsonObject{{QStringLiteral("errno"), errorNo},
                                                              {QStringLiteral("error"), QString()}}},
                                                 {QStringLiteral("data"), data}}));
    // Without conversion the record settles within setFileData, and the card accepts the download
    // click straight away.
    const Data record = ClusterNoticAttachData::createCloudFileData(64, fileName, 3, false);
    card.setFileData(record);
    QCOMPARE(record->status, int(Status::Settled));
    // A real mouse event at the middle of the icon, so the card's own hit area is tested along
    // with the request.
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, card.downloadArea().center());
    QTRY_COMPARE(m_server->requestsTo(SourceFilePath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(SourceFilePath).first();
    QCOMPARE(request.form.value(QStringLiteral("originId")), QStringLiteral("64"));
    QCOMPARE(request.form.value(QStringLiteral("UID")),
             QString::number(KivEngine::CoreEngine::instance()->myUid()));
}

// Each row follows a name through the save dialog: the name from the notice, files already in the
// folder, the name and filter proposed, what the user enters, and the file finally written. An
// empty chosen name stands for a cancelled dialog.
void TestNoticeAttachItem::sourceFileIsSaved_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    const QString pdf = QStringLiteral("ID_XFiles(pdf) (*.pdf);;ID_AllFiles (*)");
    // The entered "report" has no suffix and gets the one of the original, giving "report.pdf".
    QTest::newRow("report.pdf under the name report")
        << "report.pdf" << QStringList() << "report.pdf" << pdf << "report" << "report.pdf";
    // "2024" does not count as a suffix, so the filter names no type and nothing is added to the
    // entered name.
    QTest::newRow("a suffix of digits is no suffix")
        << "archive.2024" << QStringList() << "archive.2024" << "ID_XFiles() (*);;ID_AllFiles (*)" << "archive.2024"
        << "archive.2024";
    QTest::newRow("a name already there is proposed beside it")
        << "report.pdf" << QStringList{"report.pdf"} << "report(1).pdf" << pdf << "report(1).pdf" << "report(1).pdf";
    // The user agreed to replace "report", not the report.pdf the suffix names.
    QTest::newRow("the suffix added never replaces a file")
        << "report.pdf" << QStringList{"report.pdf"} << "report(1).pdf" << pdf << "report" << "report(1).pdf";
    // Each slash becomes an underscore, which leaves one plain file name. Kept as they are, the
    // two ".." steps would lead out of the chosen folder.
    QTest::newRow("a name with folders stays in the folder")
        << "../../outside/plan.pdf" << QStringList() << ".._.._outside_plan.pdf" << pdf << ".._.._outside_plan.pdf"
        << ".._.._outside_plan.pdf";
    // The tab and the character 0x7f are each replaced by an underscore.
    QTest::newRow("control characters") << QString("plan\tB\x7f.pdf") << QStringList() << "plan_B_.pdf" << pdf
                                        << "plan_B_.pdf" << "plan_B_.pdf";
    // Windows reserves CON as a device even when a suffix follows, so an underscore is put in
    // front.
    QTest::newRow("a device's name") << "CON.pdf" << QStringList() << "_CON.pdf" << pdf << "_CON.pdf" << "_CON.pdf";
    // On NTFS a colon would name a stream inside report.pdf. Replaced by an underscore it becomes
    // part of the suffix, which is why the filter reads pdf_zone.
    QTest::newRow("a stream") << "report.pdf:zone" << QStringList() << "report.pdf_zone"
                              << "ID_XFiles(pdf_zone) (*.pdf_zone);;ID_AllFiles (*)" << "report.pdf_zone"
                              << "report.pdf_zone";
    // The name of 304 characters is cut to 255, the usual limit of file systems, by shortening the
    // part before the suffix: 251 letters and the 4 of ".pdf".
    QTest::newRow("too long for a name") << QString(300, 'a') + ".pdf" << QStringList() << QString(251, 'a') + ".pdf"
                                         << pdf << "report.pdf" << "report.pdf";
    QTest::newRow("cancelled") << "report.pdf" << QStringList() << "report.pdf" << pdf << QString() << QString();
}

void TestNoticeAttachItem::sourceFileIsSaved()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, existing);
    QFETCH(QString, proposed);
    QFETCH(QString, filter);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);

    // A folder for each row, because the files made for one row would change the names proposed in
    // the next.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KivSettings::instance()->setSaveAsFilesPath(folder.path());
    for (const QString &name : existing) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ModalAnswerer modal;
    // The answer is laid ready before the click, since the dialog opens from the event loop while
    // the test is waiting. An empty list is a cancelled dialog.
    modal.answerFiles(chosen.isEmpty() ? QStringList() : QStringList{folder.filePath(chosen)});
    QWidget page;
    // Declared after its parent, so it is destroyed first and leaves the page's list of children.
    // In the other order the page would delete an object that lives on the stack.
    ClusterNoticAttachFileItem card(&page);
    clickDownload(card, fileName, 1, {{QStringLiteral("filePath"), QStringLiteral("files/source/64.bin")}});
    QTRY_COMPARE(modal.fileRequests().size(), 1);
    const KivModal::FileRequest request = modal.fileRequests().first();
    QCOMPARE(request.kind, KivModal::FileKind::SaveFile);
    // The dialog belongs to the page around the card and not to the card itself.
    QCOMPARE(request.parent, &page);
    QCOMPARE(request.caption, QStringLiteral("ID_SaveFile"));
    QCOMPARE(request.dir, folder.filePath(proposed));
    QCOMPARE(request.filter, filter);

    const QList<EngineCall> downloads = FileTransferState::instance()->recorder().calls(
        QStringLiteral("signalAddDownloadFile"));
    if (saved.isEmpty()) {
        QVERIFY(downloads.isEmpty());
        return;
    }
    QCOMPARE(downloads.size(), 1);
    const QVariantList args = downloads.first().args;
    // The service returns a path without an address, so the web base and a slash are put before
    // it.
    QCOMPARE(args.at(0).toString(), KivEngine::CoreEngine::instance()->webBaseUrl() + "/files/source/64.bin");
    QCOMPARE(args.at(1).toString(), folder.filePath(saved));
    QVERIFY(!args.at(2).toString().isEmpty()); // the transfer's own id
    QCOMPARE(args.mid(3), (QVariantList{0, QString(), QString()}));
    // After saving, the folder is remembered and not the whole path of the file.
    QCOMPARE(KivSettings::instance()->getSaveAsFilesPath(), folder.path());
}

// The first row has a usable path, yet its errno refuses it. In the last one the path is the
// number 12, which must not be turned into a file name "12".
void TestNoticeAttachItem::sourceFileRequestsThatFailShowNothing_data()
{
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QJsonObject>("data");
    QTest::newRow("refused") << 40001 << QJsonObject{{QStringLiteral("filePath"), QStringLiteral("files/x.pdf")}};
    QTest::newRow("no path") << 1 << QJsonObject();
    QTest::newRow("a path that is no text") << 1 << QJsonObject{{QStringLiteral("filePath"), 12}};
}

void TestNoticeAttachItem::sourceFileRequestsThatFailShowNothing()
{
    QFETCH(int, errorNo);
    QFETCH(QJsonObject, data);
    ModalAnswerer modal;
    // An answer is laid ready although no dialog is expected. It must still be pending at the end,
    // so a dialog opened by mistake would use it up and be noticed.
    modal.answerFiles({m_dir.filePath(QStringLiteral("never.pdf"))});
    LogCapture log(false);
    ClusterNoticAttachFileItem card;
    clickDownload(card, QStringLiteral("plan.pdf"), errorNo, data);
    // Handled once its line is written.
    QTRY_VERIFY_WITH_TIMEOUT(!log.containing(QStringLiteral("notice attachment source file")).isEmpty(), Answered);
    // Checked only after the log line has appeared; before that, these checks would pass simply
    // because the reply had not been handled.
    QCOMPARE(modal.pendingAnswers(), 1);
    QVERIFY(modal.fileRequests().isEmpty());
    QVERIFY(FileTransferState::instance()->recorder().calls(QStringLiteral("signalAddDownloadFile")).isEmpty());
}

void TestNoticeAttachItem::saveFolderIsMadeWhenMissing()
{
    // Only the root exists; both "saved" and "notices" below it are missing and have to be made.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("saved/notices"));
    // The remembered folder is the chosen file's.
    KivSettings::instance()->setSaveAsFilesPath(folder + QStringLiteral("/last.pdf"));
    QCOMPARE(KivSettings::instance()->getSaveAsFilesPath(), folder);
    // No answer is laid ready here, as the test looks at the request for the dialog; no file is
    // chosen, and so no download may start.
    ModalAnswerer modal;
    ClusterNoticAttachFileItem card;
    clickDownload(card, QStringLiteral("plan.pdf"), 1, {{QStringLiteral("filePath"), QStringLiteral("files/p.pdf")}});
    QTRY_COMPARE(modal.fileRequests().size(), 1);
    // The folder must be there by the time the dialog is asked for, because the dialog starts in
    // it.
    QVERIFY(QDir(folder).exists());
    QCOMPARE(modal.fileRequests().first().dir, folder + QStringLiteral("/plan.pdf"));
    QVERIFY(FileTransferState::instance()->recorder().calls(QStringLiteral("signalAddDownloadFile")).isEmpty());
}

// Provides the main function with the application object and the event loop that the widgets and
// the queued replies need. The moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestNoticeAttachItem)
#include "tst_noticeattachitem.moc"
