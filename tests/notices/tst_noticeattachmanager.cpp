// The attachments of a class notice: the list and its signals, the "files" text written and
// read back, the publish check, and the cloud files' infos and conversion asked of the service
// (the loopback service's catalogue of cloud files plays it).
#include "EngineFixture.h"
#include "SignalLog.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackCloudFiles.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <memory>

using Data = QSharedPointer<ClusterNoticAttachData>;
using KivChat::NembrixFileType;

namespace {

constexpr int Answered = 5000; // ms a loopback answer may take on a loaded machine

// Every call makes a new record, even for an id used before; the tests count on this for two
// records of one file. The last argument marks the file as one the service may convert.
Data cloudFile(quint64 id, const QString &name = QStringLiteral("Plan.docx"))
{
    return ClusterNoticAttachData::createCloudFileData(id, name, 4, true);
}

// The service's side of a file. Its values differ from those of cloudFile(), such as 12.5 against
// 4 for the size and "Plan" against "Plan.docx", so a test can tell that an answer reached the
// record.
LoopbackCloudFiles::File catalogued(quint64 id, int transition = LoopbackCloudFiles::Converted,
                                    bool supportTransform = true)
{
    LoopbackCloudFiles::File file;
    file.originId = id;
    file.fileName = QStringLiteral("Plan");
    file.sizeKiB = 12.5;
    file.path = QStringLiteral("/files/%1").arg(id);
    file.transition = transition;
    file.supportTransform = supportTransform;
    return file;
}

// Text that is not a JSON object gives an empty object, so a bad text shows up as missing keys in
// the comparisons that follow.
QJsonObject parsed(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

// Each test has its own loopback server, catalogue of cloud files and manager. Tests of the list
// and of the "files" text use the manager alone; the later ones ask for infos, change what the
// catalogue answers, and read both the records' statuses and the requests the server has seen.
class TestNoticeAttachManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after each test and after each row of a test with data, so no request count carries
    // over to the next.
    void cleanup();

    void listAndItsSignals();
    void randomSequenceKeepsEveryRecordOnce();
    void emptyListWritesFourEmptyArrays();
    void fileSizeRoundTrip_data();
    void fileSizeRoundTrip();
    void idsComeBackAsTheyWent_data();
    void idsComeBackAsTheyWent();
    void arraysDecideTheKinds();
    void readOnlyOrForEditing_data();
    void readOnlyOrForEditing();
    void malformedFilesAddNothing_data();
    void malformedFilesAddNothing();
    void publishCheck_data();
    void publishCheck();
    void kindsIgnoreCase();
    void previewOfAConversion_data();
    void previewOfAConversion();
    void oneRequestForTwoRecordsOfOneFile();
    void callsWithinOneBatchMakeOneRequest();
    void fileInfosByTransition_data();
    void fileInfosByTransition();
    void conversionPollAtOnceAndAfterFiveSeconds();
    void conversionPollEndsConverted();
    void failedFileInfosAreAskedAgain();
    void fileInfosAreAskedAtMostThreeTimesMore();
    void settledAndRemovedRecordsAreLeftAlone();

private:
    // Waits for the number of requests to the path.
    bool waitForRequests(const QString &path, int count, int timeout = Answered);

    // The catalogue is built on this server, and the engine's base URLs point at it while a test
    // runs.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackCloudFiles> m_cloud;
    std::unique_ptr<ClusterNoticAttachManager> m_manager;
};

void TestNoticeAttachManager::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    // A failure here in init() makes QtTest skip the test function, so no test runs against a
    // server that does not listen.
    QVERIFY(m_server->isListening());
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web",
                                                   m_server->baseUrl().toString());
    m_cloud = std::make_unique<LoopbackCloudFiles>(m_server.get());
    // Made after the base URLs are set, so its requests go to this test's server.
    m_manager = std::make_unique<ClusterNoticAttachManager>();
}

void TestNoticeAttachManager::cleanup()
{
    // The manager goes first, so it does not outlive the server that it asks.
    m_manager.reset();
    m_server.reset();
    m_cloud.reset();
}

// True only for exactly this number: the loop ends at count or more, or at the timeout, and the
// last line then refuses a surplus. Waiting for 2 with 3 requests seen gives false.
bool TestNoticeAttachManager::waitForRequests(const QString &path, int count, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    // qWait() keeps the event loop running, which the manager's timers and the network traffic
    // need to get on.
    while (m_server->requestsTo(path).size() < count && clock.elapsed() < timeout)
        QTest::qWait(20);
    return m_server->requestsTo(path).size() == count;
}

// Two records of one file, a and b, are separate entries: a search by origin id finds both, while
// a removal takes just the record it is given.
void TestNoticeAttachManager::listAndItsSignals()
{
    SignalLog log(m_manager.get());
    const Data a = cloudFile(1);
    const Data b = cloudFile(1);
    const Data c = ClusterNoticAttachData::createLinkData(QStringLiteral("Rules"), QStringLiteral("https://x.y"));
    m_manager->addAttachData(a);
    m_manager->addAttachData(b);
    m_manager->addAttachData(c);
    QCOMPARE(log.fired(), QStringLiteral("attachDataAdded x3"));
    QCOMPARE(m_manager->getAllAttachData(), (QList<Data>{a, b, c}));
    QCOMPARE(m_manager->getAttachDataByOriginId(1), (QList<Data>{a, b}));

    // By the record itself, not by its fields.
    log.clear();
    m_manager->removeAttachData(cloudFile(1));
    QCOMPARE(log.fired(), QString());
    m_manager->removeAttachData(b);
    QCOMPARE(log.fired(), QStringLiteral("attachDataRemoved"));
    // The signal carries the removed record itself, which is b and not its twin a.
    QCOMPARE(log.spy(QStringLiteral("attachDataRemoved"))->first().first().value<Data>(), b);
    QCOMPARE(m_manager->getAllAttachData(), (QList<Data>{a, c}));

    log.clear();
    m_manager->clearAttachs();
    // Clearing a list that is already empty is announced as well, hence two signals.
    m_manager->clearAttachs();
    QCOMPARE(log.fired(), QStringLiteral("clearedAll x2"));
    QVERIFY(m_manager->getAllAttachData().isEmpty());
}

void TestNoticeAttachManager::randomSequenceKeepsEveryRecordOnce()
{
    // Adds, removals (of listed and of foreign records), clears and reads of "files" texts in
    // a seeded order: after each step the list is the expected one, in order, nothing lost or
    // doubled, and each change was announced once.
    QRandomGenerator random(38);
    // The model the manager is compared with. It holds the same shared pointers, so the comparison
    // sees records and not copies.
    QList<Data> expected;
    SignalLog log(m_manager.get());
    int added = 0;
    int removed = 0;
    int cleared = 0;
    quint64 nextId = 1;
    for (int step = 0; step < 400; ++step) {
        // Of ten values, five add, three remove, one reads a text and one may clear. A clear also
        // needs a 0 out of five, so it comes in about 2 of 100 steps, often enough to occur and
        // rare enough for the list to grow.
        const int op = random.bounded(10);
        if (op < 5) {
            const Data data = cloudFile(nextId++);
            m_manager->addAttachData(data);
            expected.append(data);
            ++added;
        } else if (op < 8) {
            // About one removal in four, and each one on an empty list, goes to the branch for a
            // foreign record.
            if (!expected.isEmpty() && random.bounded(4) != 0) {
                const Data data = expected.takeAt(random.bounded(expected.size()));
                m_manager->removeAttachData(data);
                ++removed;
            } else {
                // A record just made and never added: the removal must change nothing and announce
                // nothing, so the counter stays as it is.
                m_manager->removeAttachData(cloudFile(0));
            }
        } else if (op < 9) {
            const int count = random.bounded(3);
            QJsonArray docs;
            // JSON numbers are doubles; the ids made here are far below 2^53 and so stay exact.
            for (int i = 0; i < count; ++i)
                docs.append(QJsonObject{{"originId", double(nextId++)}, {"fileName", "n.pdf"}});
            // Reading adds to the list and does not replace it. With a count of 0 the text holds
            // an empty array and nothing may change.
            m_manager->loadJsonString(QString::fromUtf8(QJsonDocument(QJsonObject{{"docs", docs}}).toJson()), false);
            // The manager makes these records itself, so the model takes them from the end of the
            // list. If 5 were listed and 2 are read, the entries at 5 and 6 are new.
            const QList<Data> all = m_manager->getAllAttachData();
            for (int i = all.size() - count; i < all.size(); ++i)
                expected.append(all.at(i));
            added += count;
        } else if (random.bounded(5) == 0) {
            m_manager->clearAttachs();
            expected.clear();
            ++cleared;
        }
        // Compared after every step, so a failure shows at the step that caused it and not at the
        // end of the run.
        QCOMPARE(m_manager->getAllAttachData(), expected);
        QCOMPARE(log.spy(QStringLiteral("attachDataAdded"))->count(), added);
        QCOMPARE(log.spy(QStringLiteral("attachDataRemoved"))->count(), removed);
        QCOMPARE(log.spy(QStringLiteral("clearedAll"))->count(), cleared);
    }
    // Makes sure that the seed has really led through adding, removing and clearing; otherwise the
    // comparisons above would prove little.
    QVERIFY(added > 100 && removed > 30 && cleared > 0);
}

void TestNoticeAttachManager::emptyListWritesFourEmptyArrays()
{
    const QString json = m_manager->genJsonString();
    // The text is compact, with no spaces or line breaks between its parts.
    QVERIFY(!json.contains(QLatin1Char(' ')) && !json.contains(QLatin1Char('\n')));
    const QJsonObject files = parsed(json);
    // QJsonObject gives its keys sorted, so this proves which keys there are, not the order in
    // which they were written.
    QCOMPARE(files.keys(), (QStringList{"audio", "docs", "image", "video"}));
    for (const QString &key : files.keys())
        QVERIFY(files.value(key).isArray() && files.value(key).toArray().isEmpty());
}

// Sizes are bytes in the record and KiB with two decimals in the text, so a round trip may shift
// them a little. 12345 / 1024 is 12.056, written "12.06"; 12.06 * 1024 is 12349.44, read back as
// 12349.
void TestNoticeAttachManager::fileSizeRoundTrip_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<double>("readBack");

    QTest::newRow("12345 bytes") << 12345.0 << "12.06" << 12349.0;
    // Shows that reading rounds and does not cut off: 0.49 * 1024 is 501.76 and comes back as 502.
    QTest::newRow("under a KiB") << 500.0 << "0.49" << 502.0;
    QTest::newRow("one KiB") << 1024.0 << "1.00" << 1024.0;
    QTest::newRow("nothing") << 0.0 << "0.00" << 0.0;
    // More than a signed 32-bit number can hold, so the size must not pass through an int on its
    // way.
    QTest::newRow("3 GiB") << 3221225472.0 << "3145728.00" << 3221225472.0;
}

void TestNoticeAttachManager::fileSizeRoundTrip()
{
    QFETCH(double, bytes);
    QFETCH(QString, written);
    QFETCH(double, readBack);
    const Data data = cloudFile(5);
    data->fileSize = bytes;
    m_manager->addAttachData(data);
    const QString json = m_manager->genJsonString();
    const QJsonObject entry = parsed(json).value("docs").toArray().first().toObject();
    // The size is written as text, which keeps its two decimals: "1.00" stays "1.00".
    QCOMPARE(entry.value("baseInfo").toObject().value("fileSize").toString(), written);
    QCOMPARE(entry.value("originId").toDouble(), 5.0);
    QCOMPARE(entry.value("fileName").toString(), QStringLiteral("Plan.docx"));

    ClusterNoticAttachManager reader;
    reader.loadJsonString(json, false);
    // Checked before the next line, since first() needs a list that is not empty.
    QCOMPARE(reader.getAllAttachData().size(), 1);
    QCOMPARE(reader.getAllAttachData().first()->fileSize, readBack);
    // Written again unchanged: an edit loses no size.
    QCOMPARE(reader.genJsonString(), json);
}

// A JSON number is a double, which holds whole numbers exactly up to 2^53. The next one, 2^53 + 1,
// would be rounded back to 2^53 and name another file, so from there on the id is written as text.
void TestNoticeAttachManager::idsComeBackAsTheyWent_data()
{
    QTest::addColumn<quint64>("id");
    QTest::addColumn<bool>("asNumber");

    QTest::newRow("small") << quint64(5) << true;
    QTest::newRow("2^53, exact in a number") << (quint64(1) << 53) << true;
    QTest::newRow("2^53 + 1, as text") << (quint64(1) << 53) + 1 << false;
    QTest::newRow("largest") << std::numeric_limits<quint64>::max() << false;
}

void TestNoticeAttachManager::idsComeBackAsTheyWent()
{
    QFETCH(quint64, id);
    QFETCH(bool, asNumber);
    m_manager->addAttachData(cloudFile(id));
    const QString json = m_manager->genJsonString();
    const QJsonValue written = parsed(json).value("docs").toArray().first().toObject().value("originId");
    QCOMPARE(written.isDouble(), asNumber);
    // A second manager reads the text, so the id has to come from the JSON and not from the record
    // written.
    ClusterNoticAttachManager reader;
    reader.loadJsonString(json, true);
    QCOMPARE(reader.getAllAttachData().first()->originId, id);
}

void TestNoticeAttachManager::arraysDecideTheKinds()
{
    const QString json = QStringLiteral(
        "{\"image\":[{\"originId\":\"11\",\"fileName\":\"clip.mp4\",\"baseInfo\":{\"fileSize\":\"2.50\"}}],"
        "\"video\":[{\"originId\":12,\"fileName\":\"Talk.MOV\"}],"
        "\"audio\":[{\"originId\":13,\"fileName\":\"song.mp3\",\"baseInfo\":{\"fileSize\":3}}],"
        "\"docs\":[{\"fileName\":\"Rules\",\"linkAddress\":\"https://x.y/r\"},{},"
        "{\"originId\":14,\"fileName\":\"photo.JPG\",\"baseInfo\":{}}]}");
    SignalLog log(m_manager.get());
    m_manager->loadJsonString(json, false);
    // The arrays hold six entries; the empty object under "docs" makes no record.
    QCOMPARE(log.fired(), QStringLiteral("attachDataAdded x5"));
    const QList<Data> all = m_manager->getAllAttachData();
    QCOMPARE(all.size(), 5);

    // A video listed as an image is both, and is written back as an image.
    QVERIFY(all[0]->isImage && all[0]->isVideo);
    QCOMPARE(all[0]->fileType, NembrixFileType::Image);
    // The id was given as the text "11"; the other entries give it as a number, and both forms are
    // read.
    QCOMPARE(all[0]->originId, quint64(11));
    // The text "2.50" is in KiB: 2.5 * 1024 = 2560 bytes. The song's size below is the plain
    // number 3 and gives 3072.
    QCOMPARE(all[0]->fileSize, 2560.0);
    QVERIFY(all[0]->icon.isNull());
    QVERIFY(all[1]->isVideo && !all[1]->isImage);
    QVERIFY(all[1]->icon.isNull());
    // An entry without "baseInfo" is still taken, with a size of 0.
    QCOMPARE(all[1]->fileSize, 0.0);
    QVERIFY(!all[2]->isImage && !all[2]->isVideo);
    QCOMPARE(all[2]->fileSize, 3072.0);
    // What marks this entry as a link is its address; it has no origin id.
    QVERIFY(all[3]->isLink);
    QCOMPARE(all[3]->linkTitle, QStringLiteral("Rules"));
    // The suffix picks the factory: an image by its suffix, under "docs".
    QVERIFY(all[4]->isImage);
    for (const Data &data : all)
        QCOMPARE(data->status, int(ClusterNoticAttachData::New));

    const QJsonObject written = parsed(m_manager->genJsonString());
    // The clip listed as an image and the photo from "docs" are both written here, so the arrays
    // written need not match the arrays read.
    QCOMPARE(written.value("image").toArray().size(), 2);
    QCOMPARE(written.value("video").toArray().size(), 1);
    // The song was read from "audio" but is written under "docs", where it comes before the link;
    // that makes two entries there and none here.
    QCOMPARE(written.value("audio").toArray().size(), 0);
    QCOMPARE(written.value("docs").toArray().size(), 2);
    // A link is written with its title and address alone, without an id or a size.
    QCOMPARE(written.value("docs").toArray().at(1).toObject(),
             (QJsonObject{{"fileName", "Rules"}, {"linkAddress", "https://x.y/r"}}));
}

// The mode kept in each record tells later whether closing its item may remove it: records read
// for the details window get 1, those read for editing get 2.
void TestNoticeAttachManager::readOnlyOrForEditing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("fetchMode");

    QTest::newRow("details window") << true << 1;
    QTest::newRow("editor") << false << 2;
}

void TestNoticeAttachManager::readOnlyOrForEditing()
{
    QFETCH(bool, readOnly);
    QFETCH(int, fetchMode);
    m_manager->loadJsonString(
        QStringLiteral("{\"docs\":[{\"originId\":1,\"fileName\":\"a.pdf\"},{\"fileName\":\"L\",\"linkAddress\":\"u\"}]}"),
        readOnly);
    // The text holds a cloud file and a link, so both ways of making a record have to pass the
    // mode on.
    for (const Data &data : m_manager->getAllAttachData())
        QCOMPARE(data->fetchMode, fetchMode);
    QVERIFY(m_manager->getAllAttachData().first()->isCloud);
}

// A text that cannot be parsed, or whose top is not an object, adds nothing, and so do array
// entries that are not objects. An object with fields of the wrong type still makes a record,
// which is why the last two rows expect 1 and 2.
void TestNoticeAttachManager::malformedFilesAddNothing_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("added");

    QTest::newRow("not JSON") << "{\"image\":[" << 0;
    QTest::newRow("empty text") << "" << 0;
    QTest::newRow("an array") << "[{\"originId\":1}]" << 0;
    QTest::newRow("arrays of other things") << "{\"image\":{\"a\":1},\"docs\":[1,\"x\",null,[]]}" << 0;
    QTest::newRow("wrong field types")
        << "{\"docs\":[{\"originId\":[1],\"fileName\":7,\"baseInfo\":{\"fileSize\":\"lots\"}}]}" << 1;
    // Neither -4 nor 1e300 fits an id, and both must come out as 0. The sizes -3 and 1e300 must
    // end up within the limits checked below.
    QTest::newRow("negative and huge sizes")
        << "{\"docs\":[{\"originId\":-4,\"baseInfo\":{\"fileSize\":-3}},{\"originId\":1e300,\"baseInfo\":{\"fileSize\":1e300}}]}"
        << 2;
}

void TestNoticeAttachManager::malformedFilesAddNothing()
{
    QFETCH(QString, json);
    QFETCH(int, added);
    SignalLog log(m_manager.get());
    m_manager->loadJsonString(json, true);
    QCOMPARE(m_manager->getAllAttachData().size(), added);
    QCOMPARE(log.spy(QStringLiteral("attachDataAdded"))->count(), added);
    for (const Data &data : m_manager->getAllAttachData()) {
        QCOMPARE(data->originId, quint64(0));
        // The upper limit is 2^53, up to which a double holds whole bytes exactly.
        QVERIFY(data->fileSize >= 0 && data->fileSize <= 9007199254740992.0);
    }
}

void TestNoticeAttachManager::publishCheck_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("error"); // empty: may publish

    using D = ClusterNoticAttachData;
    QTest::newRow("nothing") << QList<int>{} << "";
    // Files still converting, or not yet asked about, do not hold up the publishing.
    QTest::newRow("converting and new") << QList<int>{D::Converting, D::New, D::Settled} << "";
    QTest::newRow("uploading") << QList<int>{D::Uploaded, D::Uploading} << "ID_Cluster_Notice_HasUploadingFile";
    // The uploading file comes first in the list, yet the failed one is reported: a failure
    // outranks an upload under way, whatever their order.
    QTest::newRow("failure named first") << QList<int>{D::Uploading, D::ConvertFailed}
                                         << "ID_Cluster_Notice_HasUploadFailFile";
    QTest::newRow("failed upload") << QList<int>{D::UploadFailed} << "ID_Cluster_Notice_HasUploadFailFile";
}

void TestNoticeAttachManager::publishCheck()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QString, error);
    m_manager->addAttachData(Data()); // a null entry is skipped
    for (const int status : statuses) {
        const Data data = cloudFile(1);
        data->status = status;
        m_manager->addAttachData(data);
    }
    // A marker that shows whether the reason was written: it must survive a passed check and be
    // replaced by a failed one.
    QString reason = QStringLiteral("untouched");
    QCOMPARE(m_manager->isCheckCreate(reason), error.isEmpty());
    QCOMPARE(reason, error.isEmpty() ? QStringLiteral("untouched") : error);
}

// The kinds overlap: "ogg" counts as video and as audio. The empty suffix is no video.
void TestNoticeAttachManager::kindsIgnoreCase()
{
    QVERIFY(ClusterNoticAttachManager::isImageType(QStringLiteral("JPG")));
    QVERIFY(ClusterNoticAttachManager::isImageType(QStringLiteral("jpe")));
    QVERIFY(!ClusterNoticAttachManager::isImageType(QStringLiteral("gif")));
    QVERIFY(ClusterNoticAttachManager::isVideoType(QStringLiteral("OGG")));
    QVERIFY(ClusterNoticAttachManager::isAudioType(QStringLiteral("ogg")));
    QVERIFY(ClusterNoticAttachManager::isAudioType(QStringLiteral("M4B")));
    QVERIFY(!ClusterNoticAttachManager::isVideoType(QString()));
    // The record's icons keep their case.
    NembrixFileType type = NembrixFileType::Image;
    // The upper-case suffix gets the default file icon here, although isImageType() accepts the
    // same text.
    QCOMPARE(ClusterNoticAttachData::suffixToImage(QStringLiteral("JPG"), type),
             QStringLiteral(":/chat/images/chat/file_default.svg"));
}

// The thumbnail is preferred, and the middle size serves only when the thumbnail key is absent. A
// thumbnail that is there but empty gives an empty address and false, whereas output without an
// image object leaves the caller's address as it was.
void TestNoticeAttachManager::previewOfAConversion_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("url");

    QTest::newRow("thumbnail") << "{\"IMAGE\":{\"thumbnail\":\"/t.png\",\"midsize\":\"/m.png\"}}" << true << "/t.png";
    QTest::newRow("midsize") << "{\"IMAGE\":{\"midsize\":\"/m.png\"}}" << true << "/m.png";
    QTest::newRow("empty thumbnail: no fall-back") << "{\"IMAGE\":{\"thumbnail\":\"\",\"midsize\":\"/m.png\"}}"
                                                   << false << "";
    QTest::newRow("no image") << "{\"PDF\":{}}" << false << "before";
    QTest::newRow("image of nothing") << "{\"IMAGE\":5}" << false << "before";
}

void TestNoticeAttachManager::previewOfAConversion()
{
    QFETCH(QString, output);
    QFETCH(bool, found);
    QFETCH(QString, url);
    // Starts with a known text, so the rows can tell an address set to empty from one not touched.
    QString found_url = QStringLiteral("before");
    QCOMPARE(ClusterNoticAttachManager::decodeOutputImage(parsed(output), found_url), found);
    QCOMPARE(found_url, url);
}

// Records of one file share one place in the request, and the answer is spread over all of them.
// The link has nothing to ask for and keeps its status.
void TestNoticeAttachManager::oneRequestForTwoRecordsOfOneFile()
{
    LoopbackCloudFiles::File file = catalogued(3301);
    file.kind = QStringLiteral("kiv-image");
    file.preview = QStringLiteral("/preview/3301.png");
    file.alias = true;
    m_cloud->addFile(file);
    // The record for 3302 is made as convertible; the service says it is not, and the service's
    // word ends up in the record.
    m_cloud->addFile(catalogued(3302, LoopbackCloudFiles::Converted, false));
    const Data first = cloudFile(3301, QStringLiteral("a.png"));
    const Data second = cloudFile(3301, QStringLiteral("b.png"));
    const Data other = cloudFile(3302);
    const Data link = ClusterNoticAttachData::createLinkData(QStringLiteral("L"), QStringLiteral("u"));
    for (const Data &data : {first, second, other, link})
        m_manager->addAttachData(data);
    SignalLog log(m_manager.get());
    m_manager->getFileInfosLater();
    // Three updates for four records: the two of file 3301 and the one of 3302.
    QTRY_COMPARE_WITH_TIMEOUT(log.spy(QStringLiteral("attachDataUpdated"))->count(), 3, Answered);

    const QList<LoopbackHttpRequest> requests = m_server->requestsTo(KivHttpManager::CloudFilesInfoPath);
    QCOMPARE(requests.size(), 1);
    // File 3301 is named once although two records want it.
    QCOMPARE(requests.first().form.value("filesIdStr"), QStringLiteral("3301,3302"));
    QCOMPARE(requests.first().form.value("UID"), QString::number(EngineFixture::MyUid));
    QCOMPARE(requests.first().form.value("appType"), QStringLiteral("1"));
    for (const Data &data : {first, second}) {
        QCOMPARE(data->status, int(ClusterNoticAttachData::InfoReceived));
        // The service gives KiB: 12.5 * 1024 = 12800 bytes.
        QCOMPARE(data->fileSize, 12800.0);
        QCOMPARE(data->baseName, QStringLiteral("Plan"));
        QCOMPARE(data->localPath, QStringLiteral("/files/3301"));
        QCOMPARE(data->previewUrl, QStringLiteral("/preview/3301.png"));
        QVERIFY(data->alias);
        QVERIFY(data->supportTransform);
    }
    QCOMPARE(other->status, int(ClusterNoticAttachData::InfoReceived));
    QVERIFY(!other->supportTransform);
    QCOMPARE(link->status, int(ClusterNoticAttachData::New));
    // Both files are already converted in the catalogue, so nothing is left to poll for.
    QVERIFY(m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).isEmpty());
}

void TestNoticeAttachManager::callsWithinOneBatchMakeOneRequest()
{
    m_cloud->addFile(catalogued(1));
    m_cloud->addFile(catalogued(2));
    const Data a = cloudFile(1);
    const Data b = cloudFile(2);
    m_manager->addAttachData(a);
    // This call opens the batch. The second one below comes before the event loop has run, so b
    // still joins the same request.
    m_manager->getFileInfosLater();
    m_manager->addAttachData(b);
    m_manager->getFileInfosLater();
    // Once b has its infos a must have them too, as one answer carries both.
    QTRY_COMPARE_WITH_TIMEOUT(b->status, int(ClusterNoticAttachData::InfoReceived), Answered);
    QCOMPARE(a->status, int(ClusterNoticAttachData::InfoReceived));
    QTest::qWait(300); // the batch's timer finds nothing more and stops
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesInfoPath).size(), 1);

    // A later call asks again, for the new file only.
    m_cloud->addFile(catalogued(3));
    const Data c = cloudFile(3);
    m_manager->addAttachData(c);
    m_manager->getFileInfosLater();
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesInfoPath, 2));
    // Files 1 and 2 already have their infos and are not asked for again.
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesInfoPath).last().form.value("filesIdStr"),
             QStringLiteral("3"));
}

// The service's transition numbers are 1 for converting, 2 for converted and 3 for failed. A file
// that supports no transformation counts as received even at 1, since no conversion will end.
void TestNoticeAttachManager::fileInfosByTransition_data()
{
    QTest::addColumn<int>("transition");
    QTest::addColumn<bool>("supportTransform");
    QTest::addColumn<int>("status");

    using D = ClusterNoticAttachData;
    QTest::newRow("converted: infos received, not Converted") << 2 << true << int(D::InfoReceived);
    QTest::newRow("failed") << 3 << true << int(D::ConvertFailed);
    QTest::newRow("converting") << 1 << true << int(D::Converting);
    QTest::newRow("not converted at all") << 1 << false << int(D::InfoReceived);
}

void TestNoticeAttachManager::fileInfosByTransition()
{
    QFETCH(int, transition);
    QFETCH(bool, supportTransform);
    QFETCH(int, status);
    m_cloud->addFile(catalogued(77, transition, supportTransform));
    const Data data = cloudFile(77);
    m_manager->addAttachData(data);
    m_manager->getFileInfosLater();
    // Both early statuses are waited out: the record is New until the batch is sent and
    // InfoRequested until the answer is read.
    QTRY_VERIFY_WITH_TIMEOUT(data->status != ClusterNoticAttachData::InfoRequested
                                 && data->status != ClusterNoticAttachData::New,
                             Answered);
    QCOMPARE(data->status, status);
    // Only a converting file is polled, at once.
    if (status == ClusterNoticAttachData::Converting) {
        QVERIFY(waitForRequests(KivHttpManager::CloudFilesTransitionStatePath, 1));
    } else {
        // A poll would start at once after the infos, so a short wait is enough to see that none
        // comes.
        QTest::qWait(300);
        QVERIFY(m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).isEmpty());
    }
}

// Checks the timing of the first two polls: one as soon as the infos say converting, the next five
// seconds later.
void TestNoticeAttachManager::conversionPollAtOnceAndAfterFiveSeconds()
{
    // The usual interval, 30 s, is far off: the polls seen are the first two.
    m_cloud->addFile(catalogued(95, LoopbackCloudFiles::Converting));
    const Data data = cloudFile(95);
    m_manager->addAttachData(data);
    m_manager->getFileInfosLater();
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesTransitionStatePath, 1));
    // Well short of the five seconds, so a second request by now would be too early.
    QTest::qWait(3500);
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).size(), 1);
    m_cloud->finishConversion(95, QStringLiteral("/converted/95.png"));
    // After 3.5 s of waiting, about 1.5 s remain until the second poll; the rest of the timeout is
    // for a slow machine.
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesTransitionStatePath, 2, 1500 + Answered));
    QTRY_COMPARE_WITH_TIMEOUT(data->status, int(ClusterNoticAttachData::Converted), Answered);
}

void TestNoticeAttachManager::conversionPollEndsConverted()
{
    // Shortens the poll interval to 300 ms so that the test can watch several rounds. It is set
    // before the infos are asked for, as the first poll follows directly on their answer.
    KivSettings::instance()->setBackgroundConfig(QStringLiteral("CloudeSpacePollFileStatusTime"), 300);
    m_cloud->addFile(catalogued(90, LoopbackCloudFiles::Converting));
    const Data data = cloudFile(90);
    const Data twin = cloudFile(90);
    m_manager->addAttachData(data);
    m_manager->addAttachData(twin);
    m_manager->getFileInfosLater();
    // The first poll, at once, finds it still converting.
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesTransitionStatePath, 1));
    // Two records of file 90 are converting, yet the poll names the file once.
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).first().form.value("filesIdStr"),
             QStringLiteral("90"));
    // Leaves time for the first poll's answer to be read; an answer of "still converting" must not
    // move the record.
    QTest::qWait(50);
    QCOMPARE(data->status, int(ClusterNoticAttachData::Converting));

    m_cloud->finishConversion(90, QStringLiteral("/converted/90.png"));
    QTRY_COMPARE_WITH_TIMEOUT(data->status, int(ClusterNoticAttachData::Converted), Answered);
    // Not waited for: the answer that converts the first record has to convert its twin in the
    // same go.
    QCOMPARE(twin->status, int(ClusterNoticAttachData::Converted));
    QCOMPARE(data->previewImgUrl, QStringLiteral("/converted/90.png"));

    // Nothing converts any more: the poll stops.
    const int asked = m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).size();
    // Three intervals of 300 ms, in which a poll still running would show.
    QTest::qWait(900);
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesTransitionStatePath).size(), asked);

    // A failed conversion of a file further on keeps a preview already loading.
    m_cloud->addFile(catalogued(91, LoopbackCloudFiles::Converting));
    const Data failing = cloudFile(91);
    const Data loading = cloudFile(91);
    m_manager->addAttachData(failing);
    m_manager->addAttachData(loading);
    m_manager->getFileInfosLater();
    QTRY_COMPARE_WITH_TIMEOUT(loading->status, int(ClusterNoticAttachData::Converting), Answered);
    // Set by hand, as if this record had moved on to loading its preview while the file was still
    // converting for the other one.
    loading->status = ClusterNoticAttachData::LoadingPreview;
    m_cloud->failConversion(91);
    QTRY_COMPARE_WITH_TIMEOUT(failing->status, int(ClusterNoticAttachData::ConvertFailed), Answered);
    QCOMPARE(loading->status, int(ClusterNoticAttachData::LoadingPreview));
}

void TestNoticeAttachManager::failedFileInfosAreAskedAgain()
{
    m_cloud->addFile(catalogued(5));
    const Data data = cloudFile(5);
    m_manager->addAttachData(data);
    // The request itself fails with HTTP status 503, unlike in
    // fileInfosAreAskedAtMostThreeTimesMore(), where an answer arrives that carries an error
    // number.
    m_server->failPath(KivHttpManager::CloudFilesInfoPath, 503);
    m_manager->getFileInfosLater();
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesInfoPath, 1));

    // The service is back before the next try, 5 s later; meanwhile the file stays asked for.
    m_cloud = std::make_unique<LoopbackCloudFiles>(m_server.get());
    // The new catalogue starts without files, so file 5 has to be entered again.
    m_cloud->addFile(catalogued(5));
    QTest::qWait(3000);
    // Three of the five seconds have passed: no second request yet, and the record is not put back
    // to New.
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesInfoPath).size(), 1);
    QCOMPARE(data->status, int(ClusterNoticAttachData::InfoRequested));
    // Two seconds remain until the next try, plus the time for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(data->status, int(ClusterNoticAttachData::InfoReceived), 2000 + Answered);
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesInfoPath).size(), 2);
}

// The first request and three repeats make four; then the manager gives up, and the record stays
// InfoRequested instead of turning into a failure.
void TestNoticeAttachManager::fileInfosAreAskedAtMostThreeTimesMore()
{
    const Data data = cloudFile(6);
    m_manager->addAttachData(data);
    // The service refuses: an error number that is not success.
    m_server->setReply(KivHttpManager::CloudFilesInfoPath,
                       QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 500}, {"error", "busy"}}}}));
    m_manager->getFileInfosLater();
    // The limit covers three pauses of 5 s and four slow answers: 15 s + 20 s = 35 s.
    QVERIFY(waitForRequests(KivHttpManager::CloudFilesInfoPath, 4, 3 * 5000 + 4 * Answered));
    QTRY_COMPARE_WITH_TIMEOUT(data->status, int(ClusterNoticAttachData::InfoRequested), Answered);
    // Longer than the 5 s pause, so a fifth request would be seen.
    QTest::qWait(5500);
    QCOMPARE(m_server->requestsTo(KivHttpManager::CloudFilesInfoPath).size(), 4);
    QCOMPARE(data->status, int(ClusterNoticAttachData::InfoRequested));
}

// An answer may find the list changed since the request was sent. It must fill only records that
// are still listed and still waiting, so of three records of file 8 just one is updated.
void TestNoticeAttachManager::settledAndRemovedRecordsAreLeftAlone()
{
    m_cloud->addFile(catalogued(8));
    const Data settled = cloudFile(8);
    const Data removed = cloudFile(8);
    const Data kept = cloudFile(8);
    for (const Data &data : {settled, removed, kept})
        m_manager->addAttachData(data);
    // While the request is under way (the service has it, the reply is not read yet), one
    // record settles and one leaves the list.
    connect(m_server.get(), &LoopbackHttpServer::requestReceived, m_manager.get(), [&]() {
        settled->status = ClusterNoticAttachData::Settled;
        m_manager->removeAttachData(removed);
    });
    // Made after the records are added, so the log holds only what happens from the request on.
    SignalLog log(m_manager.get());
    m_manager->getFileInfosLater();
    QTRY_COMPARE_WITH_TIMEOUT(kept->status, int(ClusterNoticAttachData::InfoReceived), Answered);
    // The order matters too: the removal happens while the request is under way, the update once
    // the answer is read.
    QCOMPARE(log.fired(), QStringLiteral("attachDataRemoved, attachDataUpdated"));
    QCOMPARE(log.spy(QStringLiteral("attachDataUpdated"))->first().first().value<Data>(), kept);
    QCOMPARE(settled->status, int(ClusterNoticAttachData::Settled));
    // InfoRequested shows that the record was part of the request; having left the list, it gets
    // nothing from the answer.
    QCOMPARE(removed->status, int(ClusterNoticAttachData::InfoRequested));
    QCOMPARE(removed->localPath, QString());
}

QTEST_MAIN(TestNoticeAttachManager)
#include "tst_noticeattachmanager.moc"
