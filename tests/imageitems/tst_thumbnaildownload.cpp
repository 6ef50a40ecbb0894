// The thumbnails that picture rows of the cloud disk fetch from the web server: what is asked,
// the redirections followed, what is stored and reported, counted on the loopback service; and
// picture rows on a conversation page, where the model brings a stored thumbnail and the view
// hands clicks and drags to the row.
#include "EngineFixture.h"
#include "MessageItemsFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KivEngine;

namespace {

// The message holds the path relative to the web base. prepareEngines() sets that base to the
// service's address plus "/web", which gives the path in Served; the three have to change
// together.
const QString ThumbnailPath = QStringLiteral("thumbs/lab.png");
const QString Served = QStringLiteral("/web/thumbs/lab.png");

// One plain colour is enough, as the tests recognise this picture by its size alone.
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture message sent from the cloud disk (or not), whose thumbnail the server keeps at path.
ChatMsgPtr cloudImage(const KivEngine::ClusterID &id, quint64 msgID, bool cloud, const QString &path,
                      ChatMsg::SentStatus status = ChatMsg::Sent)
{
    // The file id is the same for each message, so they all share one thumbnail file. A message
    // that was sent comes from the student, any other from the user. With an empty path the
    // thumbnail key is left out altogether.
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(id);
    msg->setMsgID(msgID);
    msg->setTalkerUID(status == ChatMsg::Sent ? MessageItemsFixture::Student : EngineFixture::MyUid);
    msg->setType(ChatMsgType::Image);
    msg->setOriginnalType(ChatMsgType::Image);
    msg->setTime(MessageModelFixture::timeOf(msgID));
    msg->setSentStatus(status);
    msg->setContent(QStringLiteral("{\"fileId\":\"cloud-lab\",\"shareId\":\"5501\"}"));
    msg->encodeToExtra(QStringLiteral("isCloudImage"), cloud);
    if (!path.isEmpty())
        msg->encodeToExtra(QStringLiteral("thumbnail"), path);
    return msg;
}

// Counts the engine's recorded reports of finished thumbnail downloads by their third argument,
// which tells whether the picture was saved.
int reports(bool saved)
{
    int n = 0;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls(QStringLiteral("finishThumbnailDownload")))
        n += call.args.value(2).toBool() == saved ? 1 : 0;
    return n;
}

} // namespace

// Runs picture rows against a real HTTP service on this machine. downloads() builds a row alone
// and counts requests and reports; the other two tests open a whole conversation page to see the
// model and the view play their part.
class TestThumbnailDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloads_data();
    void downloads();
    void storedThumbnailReachesTheRowThroughTheModel();
    void pageClicksAndDrags();

private:
    // Engines afresh, the pictures in the test's folder, the web base on the service.
    void prepareEngines();

    QTemporaryDir m_dir;
    // New for each test and data row, so its list of requests starts empty.
    std::unique_ptr<LoopbackHttpServer> m_server;
    MessageItemsFixture::Rows m_rows;
};

void TestThumbnailDownload::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The order matters: prepareEngines() comes last, as it needs the address of the running service
// and sets up the engines that m_rows.start() leaves behind.
void TestThumbnailDownload::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    m_rows.start();
    prepareEngines();
}

// The service goes last, after the rows have stopped and pending deletions are done, so it
// outlives the objects that may still be talking to it.
void TestThumbnailDownload::cleanup()
{
    m_rows.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_server.reset();
}

void TestThumbnailDownload::prepareEngines()
{
    // A folder for each data row, named by its tag, keeps a thumbnail stored by one row from being
    // found by the next, which counts on it missing. The two tests without data rows have no tag
    // and share a folder, so the one that needs a missing file runs first.
    ChatEngine::instance()->setDataDir(m_dir.filePath(QStringLiteral("chat-%1").arg(QTest::currentDataTag())));
    const QString base = m_server->baseUrl().toString();
    CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
}

// A missing file and an empty one take different ways. After a missing one the engine gets a
// report and this lone row stays a placeholder; after an empty one the row loads the picture
// itself and nothing is reported, not even a failure.
void TestThumbnailDownload::downloads_data()
{
    QTest::addColumn<bool>("emptyFile"); // the thumbnail file exists with 0 bytes; else it is missing
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("savedReports");
    QTest::addColumn<int>("failedReports");
    QTest::addColumn<bool>("shown"); // the row shows the fetched picture itself

    const int sent = ChatMsg::Sent;
    QTest::newRow("missing: fetched, stored and reported")
        << false << true << ThumbnailPath << sent << "picture" << 1 << 1 << 0 << false;
    QTest::newRow("empty: fetched and reloaded without a report")
        << true << true << ThumbnailPath << sent << "picture" << 1 << 0 << 0 << true;
    QTest::newRow("failed send: nothing asked")
        << false << true << ThumbnailPath << int(ChatMsg::SendFailed) << "picture" << 0 << 0 << 0 << false;
    QTest::newRow("not from the cloud: nothing asked")
        << false << false << ThumbnailPath << sent << "picture" << 0 << 0 << 0 << false;
    QTest::newRow("no server path: nothing asked")
        << false << true << QString() << sent << "picture" << 0 << 0 << 0 << false;
    QTest::newRow("one redirection followed")
        << false << true << ThumbnailPath << sent << "redirect 1" << 2 << 1 << 0 << false;
    // Six requests: the first one and five hops. The picture waits at the fifth.
    QTest::newRow("five redirections followed")
        << false << true << ThumbnailPath << sent << "redirect 5" << 6 << 1 << 0 << false;
    // Again six requests: the answer to the sixth names one hop too many, which is never asked
    // for, and the download is reported as failed.
    QTest::newRow("the sixth redirection refused")
        << false << true << ThumbnailPath << sent << "redirect 6" << 6 << 0 << 1 << false;
    QTest::newRow("a redirection away from the web refused")
        << false << true << ThumbnailPath << sent << "ftp" << 1 << 0 << 1 << false;
    QTest::newRow("not found: reported as failed")
        << false << true << ThumbnailPath << sent << "404" << 1 << 0 << 1 << false;
    // Bytes that are no picture must not set off another fetch, although the file on disk is still
    // empty afterwards.
    QTest::newRow("empty, undecodable answer: fetched once, no report")
        << true << true << ThumbnailPath << sent << "undecodable" << 1 << 0 << 0 << false;
    QTest::newRow("empty, not found: no report")
        << true << true << ThumbnailPath << sent << "404" << 1 << 0 << 0 << false;
}

void TestThumbnailDownload::downloads()
{
    QFETCH(bool, emptyFile);
    QFETCH(bool, cloud);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(int, requests);
    QFETCH(int, savedReports);
    QFETCH(int, failedReports);
    QFETCH(bool, shown);

    const QByteArray picture = png(QSize(64, 48));
    if (answer == QLatin1String("picture")) {
        m_server->setReply(Served, picture, 200, "image/png");
    } else if (answer.startsWith(QLatin1String("redirect"))) {
        // The number after the blank: "redirect 5" gives 5.
        const int hops = answer.section(QLatin1Char(' '), 1).toInt();
        QString from = Served;
        // Builds a chain with the picture at its end. Two hops give /web/thumbs/lab.png to
        // /cdn/hop1 with 302, then /cdn/hop1 to /cdn/hop2 with 307, so both kinds of redirection
        // are followed, and also out of the web base's own path.
        for (int i = 1; i <= hops; ++i) {
            const QString to = QStringLiteral("/cdn/hop%1").arg(i);
            m_server->redirectPath(from, to, i % 2 ? 302 : 307);
            from = to;
        }
        m_server->setReply(from, picture, 200, "image/png");
    } else if (answer == QLatin1String("ftp")) {
        m_server->redirectPath(Served, QStringLiteral("ftp://127.0.0.1/lab.png"));
    } else if (answer == QLatin1String("undecodable")) {
        m_server->setReply(Served, QByteArray("\x89PNG\r\n\x1a\n truncated"), 200, "image/png");
    } else {
        m_server->failPath(Served, 404);
    }
    const QString stored = ChatEngine::instance()->thumbnailPath(QStringLiteral("cloud-lab"));
    // Opening for writing creates the file, and the end of the block closes it with 0 bytes.
    if (emptyFile) {
        QDir().mkpath(QFileInfo(stored).absolutePath());
        QFile file(stored);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ChatMsgPtr msg = cloudImage(MessageItemsFixture::Group, 20001, cloud, path, ChatMsg::SentStatus(status));
    // The row is neither shown nor painted here, so the fetch cannot depend on a view.
    ChatMessageImageItem row(msg, m_rows.model());
    QVERIFY(row.isPlaceholder());
    // Rows that expect no request skip the wait; for them the pause further down is the time in
    // which a stray request would show up.
    if (requests > 0) {
        QCOMPARE(row.placeholderPicture(), QStringLiteral(":/chat/images/chat/thumbnail_download.svg"));
        QTRY_COMPARE(m_server->requests().size(), requests);
    }
    if (savedReports + failedReports > 0)
        QTRY_COMPARE(reports(true) + reports(false), savedReports + failedReports);
    if (shown)
        QTRY_VERIFY(!row.isPlaceholder());
    // Nothing more comes.
    QTest::qWait(150);
    // The waits above end as soon as a count is reached and would miss a surplus. After the pause
    // the counts must still be exact.
    QCOMPARE(m_server->requests().size(), requests);
    QCOMPARE(reports(true), savedReports);
    QCOMPARE(reports(false), failedReports);
    QCOMPARE(row.isPlaceholder(), !shown);
    if (shown)
        QCOMPARE(row.picture().size(), QSize(64, 48));
    if (savedReports > 0)
        QCOMPARE(QImage(stored).size(), QSize(64, 48));
    // A failed or undecodable answer leaves the empty file as it was.
    if (emptyFile && !shown)
        QCOMPARE(QFileInfo(stored).size(), qint64(0));
    // Holds for the hops as well: a redirection does not change the method.
    for (const LoopbackHttpRequest &request : m_server->requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

void TestThumbnailDownload::storedThumbnailReachesTheRowThroughTheModel()
{
    MessageModelFixture::addSchool();
    // Called a second time, after the school is set up, so that the picture folder and the web
    // base are certain to be in force when the page opens.
    prepareEngines();
    m_server->setReply(Served, png(QSize(64, 48)), 200, "image/png");
    MessageModelFixture::storeRun(MessageModelFixture::Group, 10001, 10002);
    MessageModelFixture::store(*cloudImage(MessageModelFixture::Group, 10003, true, ThumbnailPath));

    MessageModelFixture::Page page;
    page.open(MessageModelFixture::Group);
    const QStringList rows = MessageModelFixture::rows(page.model());
    // The position is -1 if the picture is not on the page; the check below then prints the rows
    // that are.
    const int row = int(rows.indexOf(QStringLiteral("Image 10003")));
    QVERIFY2(row >= 0, qPrintable(rows.join(QLatin1Char(','))));
    auto *image = qobject_cast<ChatMessageImageItem *>(page.item(row));
    QVERIFY(image);
    // The report comes first, and the row changes only after it. From here on the item is looked
    // up anew at each try, since the update may put another one in its place.
    QTRY_COMPARE(reports(true), 1);
    // The engine's update of the message brings the stored thumbnail into the row.
    QTRY_VERIFY(!qobject_cast<ChatMessageImageItem *>(page.item(row))->isPlaceholder());
    // A single request in all: once the thumbnail is stored, the updated row uses the file and
    // does not fetch again.
    QCOMPARE(m_server->requestsTo(Served).size(), 1);
}

void TestThumbnailDownload::pageClicksAndDrags()
{
    MessageModelFixture::addSchool();
    prepareEngines();
    MessageModelFixture::storeRun(MessageModelFixture::Group, 10001, 10002);
    // Neither from the cloud nor with a server path, so nothing is fetched and the row relies on
    // the file written below.
    auto msg = cloudImage(MessageModelFixture::Group, 10003, false, QString());
    QVERIFY(
        QDir().mkpath(QFileInfo(ChatEngine::instance()->thumbnailPath(QStringLiteral("cloud-lab"))).absolutePath()));
    QFile file(ChatEngine::instance()->thumbnailPath(QStringLiteral("cloud-lab")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png(QSize(200, 100)));
    // Closed before the message is stored, so the bytes are on disk by the time a row reads them.
    file.close();
    MessageModelFixture::store(*msg);
    MessageModelFixture::Page page;
    page.show();
    page.open(MessageModelFixture::Group);
    const int row = int(MessageModelFixture::rows(page.model()).indexOf(QStringLiteral("Image 10003")));
    QVERIFY(row >= 0);
    // A click on the picture previews it; a press there and a move beyond the drag distance
    // drags it out.
    auto *image = qobject_cast<ChatMessageImageItem *>(page.item(row));
    const QModelIndex index = page.model()->index(row);
    // The rectangle is in viewport coordinates, the same that the mouse events below use, so the
    // box computed from it can be clicked directly.
    const QRect rect = page.view()->visualRect(index);
    const QPoint at = image->getItemSize(rect, index).center();
    QSignalSpy previews(page.model(), &ChatMsgViewModel::previewImage);
    QTest::mousePress(page.view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(previews.size(), 1);
    // In place before the press, so that it meets the drag when the move starts one.
    ModalAnswerer answers;
    QTest::mousePress(page.view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Built by hand to state that the left button is held during the move. sendEvent() delivers it
    // at once, so the drag has been asked for by the next line.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.view()->viewport(), &move);
    QCOMPARE(answers.asked(KivModal::Kind::Drag).size(), 1);
}

QTEST_MAIN(TestThumbnailDownload)
#include "tst_thumbnaildownload.moc"
