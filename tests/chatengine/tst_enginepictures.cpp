// What the file rows keep in the chat engine stand-in: single content keys, the picture cache
// and thumbnail downloads, each stored and read back.
#include "EngineFixture.h"

#include <KivChatEngine/ChatEngine.h>

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace KivEngine;

namespace {

const ClusterID Group(501, ClusterType::Group);

// Stores one File message with msgID 10001 and localID 7 and returns the pointer addMessage gives
// back. The content starts with the single key fileName, so a test can check that adding another
// key leaves this one alone.
ChatMsgPtr storedFile()
{
    ChatMsg msg;
    msg.setClusterID(Group);
    msg.setMsgID(10001);
    msg.setLocalID(7);
    msg.setType(ChatMsgType::File);
    msg.setContent(QStringLiteral("{\"fileName\":\"a.pdf\"}"));
    return ChatEngine::instance()->addMessage(msg);
}

// Fetches the message from the engine by msgID, while saveChatMsgContent addresses it by localID.
// Going back through the engine means the checks look at what was stored, not at the pointer
// storedFile returned.
ChatMsgPtr readBack()
{
    ChatMsgPtr out;
    ChatEngine::instance()->getChatMsg(Group, 10001, out);
    return out;
}

} // namespace

class TestEnginePictures : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void contentKeyIsStored();
    void contentKeyOfAnUnknownMessageChangesNothing();
    void cachedPictureIsFoundByItsId();
    void cacheRefusesWhatItCannotKeep_data();
    void cacheRefusesWhatItCannotKeep();
    void savedPictureReadsBack();
    void thumbnailDownloadIsRecorded_data();
    void thumbnailDownloadIsRecorded();
    void sentPictureIsKeptUnderItsFileId();

private:
    // Created with the test object and deleted with it, so the test functions share one directory.
    // Picture ids and file names must therefore differ between tests that check whether a file
    // exists.
    QTemporaryDir m_dir;
};

// Qt Test runs this before each test function and again before each data row. The expected
// recorder counts of exactly 1 depend on the reset here.
void TestEnginePictures::init()
{
    EngineFixture::reset();
    QVERIFY(m_dir.isValid());
    ChatEngine::instance()->setDataDir(m_dir.filePath(QStringLiteral("chat")));
}

void TestEnginePictures::contentKeyIsStored()
{
    const ChatMsgPtr msg = storedFile();
    ChatEngine::instance()->saveChatMsgContent(Group, msg->localID(), QStringLiteral("readCount"), 3);
    const ChatMsgPtr stored = readBack();
    QVERIFY(stored);
    QCOMPARE(stored->decodeFromContent(QStringLiteral("readCount")).toInt(), 3);
    // The other keys stay.
    QCOMPARE(stored->decodeFromContent(QStringLiteral("fileName")).toString(), QStringLiteral("a.pdf"));
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("saveChatMsgContent")), 1);
}

void TestEnginePictures::contentKeyOfAnUnknownMessageChangesNothing()
{
    storedFile();
    // ignoreMessage also sets an expectation: the test fails if no matching warning appears. It
    // has to come before the call that warns.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not hold")));
    ChatEngine::instance()->saveChatMsgContent(Group, 999, QStringLiteral("readCount"), 3);
    // An invalid QVariant means the key is absent. Comparing with 0 would not show that, because a
    // missing key also converts to 0.
    QVERIFY(!readBack()->decodeFromContent(QStringLiteral("readCount")).isValid());
}

void TestEnginePictures::cachedPictureIsFoundByItsId()
{
    ChatEngine *engine = ChatEngine::instance();
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Without this check, a file left by an earlier test could make the lookup below pass even if
    // cacheImage wrote nothing.
    QVERIFY(!QFileInfo::exists(engine->thumbnailPath(QStringLiteral("cover-9"))));
    QVERIFY(engine->cacheImage(QStringLiteral("cover-9"), picture));
    // Loading from the path tests the file on disk. An unreadable file would give a null image of
    // size 0x0 and fail the size check.
    const QImage found(engine->thumbnailPath(QStringLiteral("cover-9")));
    QCOMPARE(found.size(), QSize(30, 20));
    QCOMPARE(found.pixelColor(5, 5), QColor(Qt::red));
}

void TestEnginePictures::cacheRefusesWhatItCannotKeep_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("picture");

    QTest::newRow("no id") << QString() << true;
    QTest::newRow("no picture") << QStringLiteral("cover-1") << false;
}

void TestEnginePictures::cacheRefusesWhatItCannotKeep()
{
    QFETCH(QString, id);
    QFETCH(bool, picture);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The pattern matches any non-empty warning, so both rows require a warning without fixing its
    // wording.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QVERIFY(!ChatEngine::instance()->cacheImage(id, picture ? image : QImage()));
}

void TestEnginePictures::savedPictureReadsBack()
{
    // The test creates neither deep nor deep/folder, so saveImage has to make the missing folders
    // itself.
    const QString path = m_dir.filePath(QStringLiteral("deep/folder/p.png"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(ChatEngine::instance()->saveImage(path, image, -1));
    QCOMPARE(QImage(path).size(), QSize(8, 6));
}

void TestEnginePictures::thumbnailDownloadIsRecorded_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << true;
    QTest::newRow("network error") << false;
}

void TestEnginePictures::thumbnailDownloadIsRecorded()
{
    QFETCH(bool, saved);
    const ChatMsgPtr msg = storedFile();
    // The spy is attached before the call, so an update emitted directly from inside
    // finishThumbnailDownload would be caught by the zero check below.
    QSignalSpy updates(ChatEngine::instance(), &ChatEngine::updateChatMsgs);
    ChatEngine::instance()->finishThumbnailDownload(msg, saved);
    QCOMPARE(readBack()->decodeFromExtra(QStringLiteral("thumbnailSaved")).toBool(), saved);
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("finishThumbnailDownload")), 1);
    // A stored thumbnail comes back as the message's update, on a later turn.
    QCOMPARE(updates.size(), 0);
    // qWait runs the event loop, which lets the delayed update arrive. For the network error row,
    // the same wait gives an unwanted update time to show up.
    QTest::qWait(20);
    QCOMPARE(updates.size(), saved ? 1 : 0);
    if (saved) {
        const auto msgs = updates.first().first().value<std::vector<ChatMsgPtr>>();
        QCOMPARE(int(msgs.size()), 1);
        QCOMPARE(msgs.front()->localID(), msg->localID());
        QVERIFY(msgs.front()->decodeFromExtra(QStringLiteral("thumbnailSaved")).toBool());
    }
}

void TestEnginePictures::sentPictureIsKeptUnderItsFileId()
{
    const QString path = m_dir.filePath(QStringLiteral("garden.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(path, "PNG"));
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    const ChatMsgPtr first = chat->sendImage(Group, QUrl::fromLocalFile(path));
    const ChatMsgPtr second = chat->sendObjectImage(Group, QUrl::fromLocalFile(path), 1, 2);
    const QString firstId = first->decodeFromContent(QStringLiteral("fileId")).toString();
    const QString secondId = second->decodeFromContent(QStringLiteral("fileId")).toString();
    QVERIFY(!firstId.isEmpty());
    QVERIFY(firstId != secondId);
    // The same source file was sent twice under two ids, and both ids must have their own
    // thumbnail and image. The thumbnail is expected at the full 40x30, so a picture this small is
    // not scaled down.
    for (const QString &id : {firstId, secondId}) {
        QCOMPARE(QImage(chat->thumbnailPath(id)).size(), QSize(40, 30));
        QCOMPARE(QImage(chat->imagePath(id)).size(), QSize(40, 30));
    }
    // The file stays where it was.
    QVERIFY(QFileInfo::exists(path));
}

QTEST_MAIN(TestEnginePictures)
#include "tst_enginepictures.moc"
