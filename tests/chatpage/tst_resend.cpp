// Resending failed messages: the path each row kind and transfer state takes, through the row's
// resend icon and the message menu.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatpage/MessageResender.h>
#include <KivChat/common/ChatPictureFolder.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using T = FileTransferStatus;

namespace {

// The resend tests count only calls with these names. A route that ends in an engine call not
// listed here would look as if nothing had been resent, so a new route needs its name added.
const QStringList ResendCalls = {"resendChatMsg",    "resendImage", "resendClusterNotice", "reuploadFile",
                                 "reshareFile",      "reshareHomework", "reshareExam",     "reshareTestPaper"};

// Filters the engine's log by ResendCalls, so other engine calls, such as the sendText() of one
// test, do not disturb the comparison. Repeats are kept, which lets a test check the number of
// resends as well as their kind.
QStringList resendCalls()
{
    QStringList out;
    // In the order of the calls.
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls()) {
        if (ResendCalls.contains(call.name))
            out << call.name;
    }
    return out;
}

// Returns the bytes of a real PNG. The image routes look at what a file holds, so placeholder
// bytes would take the route of a file that is no picture.
QByteArray png()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named: a buffer has no file name whose suffix could tell it.
    picture.save(&buffer, "PNG");
    return bytes;
}

// Works on its own copy and returns it, so a built message can be passed straight on to store().
// The sender is set to the user as well, because text() is called without one.
ChatMsg failed(ChatMsg msg)
{
    msg.setTalkerUID(EngineFixture::MyUid);
    msg.setSentStatus(ChatMsg::SendFailed);
    return msg;
}

// Gives a state as a plain int, so that several can be or-ed together and kept in an int column or
// in the message's transferState.
int bits(T bit)
{
    return int(bit);
}

// The path is the third argument of a recorded reuploadFile call. value() gives an empty variant
// for a missing argument, so a shorter call yields an empty path and fails the comparison instead
// of reading past the list.
QString localPathOf(const EngineCall &call)
{
    return call.args.value(2).toString();
}

} // namespace

class TestResend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each function, so
    // every row of routes() has its own page and folder.
    void init();
    void cleanup();

    void routes_data();
    void routes();
    void pictureCopyTakesItsContentsSuffix_data();
    void pictureCopyTakesItsContentsSuffix();
    void twoImageResendsInOneSecond();
    void mutedIsToldAndStillCounted();
    void menuEntryChecksTheRowAndTheConversation();
    void resentMessageIsSentOrFailsAgain_data();
    void resentMessageIsSentOrFailsAgain();
    void oneBlockRowWhateverTheAttempts();

private:
    std::unique_ptr<ChatPage> m_page;
    // Replaced only by the next init(), so the folder is still there while cleanup() takes the
    // page down.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestResend::init()
{
    addSchool();
    m_dir = std::make_unique<QTemporaryDir>();
    // A new data folder for each row. Rows that expect a missing thumbnail or picture depend on no
    // file being left over from the row before.
    ChatEngine::instance()->setDataDir(m_dir->filePath(QStringLiteral("engine")));
    m_page = std::make_unique<ChatPage>();
}

void TestResend::cleanup()
{
    // The page goes before the events are run, so that whatever it left queued is dealt with here
    // and not in the next test.
    m_page.reset();
    settle();
}

void TestResend::routes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("files"); // what is on disk: "local", "thumbnail", "picture", "text"
    QTest::addColumn<QString>("call");  // the engine's, or ""
    // Text of the one dialog expected, or "" when none may open.
    QTest::addColumn<QString>("box");
    const int file = int(ChatMsgType::File);
    const int image = int(ChatMsgType::Image);
    const int shared = bits(T::Shared);
    const int shareFailed = bits(T::ShareFailed);
    // The first three rows set no transfer state and write no file: the kind of message alone
    // picks the call.
    QTest::newRow("text") << int(ChatMsgType::Text) << 0 << "" << "resendChatMsg" << "";
    QTest::newRow("sticker") << int(ChatMsgType::Emotion) << 0 << "" << "resendChatMsg" << "";
    QTest::newRow("class notice") << int(ChatMsgType::ClusterNotice) << 0 << "" << "resendClusterNotice" << "";
    // Both marks are set, and the shared one wins: the file is already there for the others, so
    // only the message goes out again. With the failed mark alone, as in the next row, the file is
    // shared again.
    QTest::newRow("file shared before share failed")
        << file << (shared | shareFailed) << "local" << "resendChatMsg" << "";
    QTest::newRow("file share failed") << file << shareFailed << "local" << "reshareFile" << "";
    QTest::newRow("file uploaded again") << file << bits(T::UploadFailed) << "local" << "reuploadFile" << "";
    // Same kind and state as the row above. Only the missing local file turns the upload into a
    // dialog.
    QTest::newRow("file gone") << file << bits(T::UploadFailed) << "" << ""
                               << "ID_NewChat_FilesHaveBeenCleanedUp";
    // This row and the next differ only in the thumbnail: with it the message is resent as it is,
    // without it the engine's image resend is used.
    QTest::newRow("image shared, thumbnail kept") << image << shared << "thumbnail" << "resendChatMsg" << "";
    QTest::newRow("image shared, no thumbnail") << image << shared << "" << "resendImage" << "";
    QTest::newRow("image share failed") << image << shareFailed << "picture" << "reshareFile" << "";
    QTest::newRow("image from its picture") << image << bits(T::UploadFailed) << "picture" << "reuploadFile" << "";
    // The file exists but cannot be read as a picture, so nothing is sent. Unlike a file that is
    // gone, this opens no dialog.
    QTest::newRow("image whose file holds no picture") << image << 0 << "text" << "" << "";
    QTest::newRow("homework shared") << int(ChatMsgType::Homework) << shared << "" << "resendChatMsg" << "";
    QTest::newRow("homework share failed") << int(ChatMsgType::Homework) << shareFailed << "" << "reshareHomework"
                                           << "";
    // A failed upload is a route for files and images only. Homework that is neither shared nor
    // failed in sharing has none, so nothing is called.
    QTest::newRow("homework neither") << int(ChatMsgType::Homework) << bits(T::UploadFailed) << "" << "" << "";
    QTest::newRow("exam share failed") << int(ChatMsgType::Exam) << shareFailed << "" << "reshareExam" << "";
    QTest::newRow("test paper share failed") << int(ChatMsgType::TestPaper) << shareFailed << "" << "reshareTestPaper"
                                             << "";
}

// Builds one failed message in the row's state, resends it through the row's icon role and
// compares the engine calls, the dialogs and the logged operation.
void TestResend::routes()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, files);
    QFETCH(QString, call);
    QFETCH(QString, box);
    auto *chat = ChatEngine::instance();
    // The message names this path in every row that is not an image, but the file is written only
    // for "local". That is how "file gone" gets a path with nothing behind it.
    const QString local = m_dir->filePath(QStringLiteral("mine/plan.pdf"));
    ChatMsg msg;
    if (type == int(ChatMsgType::Image)) {
        msg = imageMsg(Group, 10001, EngineFixture::MyUid, QStringLiteral("pic1"));
        msg.encodeToExtra(QStringLiteral("transferState"), state);
        if (files == QLatin1String("thumbnail"))
            QVERIFY(writeFile(chat->thumbnailPath(QStringLiteral("pic1")), png()));
        if (files == QLatin1String("picture"))
            QVERIFY(writeFile(chat->imagePath(QStringLiteral("pic1")), png()));
        if (files == QLatin1String("text"))
            QVERIFY(writeFile(chat->imagePath(QStringLiteral("pic1")), "no picture at all"));
    } else {
        // Text, stickers and notices are built by the file helper too; only the type differs, and
        // the route has to follow it.
        msg = fileMsg(Group, 10001, ChatMsgType(type), QStringLiteral("plan.pdf"), 5001, state, local);
        if (files == QLatin1String("local"))
            QVERIFY(writeFile(local, "plan"));
    }
    store(failed(msg));
    m_page->open(Group);
    // Has to exist before the request, as it records the dialogs that the resend opens.
    ModalAnswerer answers;
    m_page->ask(10001, ChatItemModelRole::ResendRole);
    // The whole list is compared, so a second call made after the right one would fail the row
    // too.
    QCOMPARE(resendCalls(), call.isEmpty() ? QStringList() : QStringList{call});
    QStringList texts;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        texts << asked.text;
    QCOMPARE(texts, box.isEmpty() ? QStringList() : QStringList{box});
    // Expected in every row, including those that send nothing: the operation logs the request,
    // not its outcome.
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("消息重新发送")});
}

void TestResend::pictureCopyTakesItsContentsSuffix_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("suffix");
    // The one row where name and contents disagree: the id ends in .jpg, the bytes are PNG, and
    // the copy has to end in .png.
    QTest::newRow("a PNG named .jpg") << "pic1.jpg" << "png";
    QTest::newRow("a PNG named .png") << "pic2.png" << "png";
    QTest::newRow("no suffix") << "pic3" << "png";
}

void TestResend::pictureCopyTakesItsContentsSuffix()
{
    QFETCH(QString, fileId);
    QFETCH(QString, suffix);
    auto *chat = ChatEngine::instance();
    QVERIFY(writeFile(chat->imagePath(fileId), png()));
    ChatMsg msg = imageMsg(Group, 10001, EngineFixture::MyUid, fileId);
    msg.encodeToExtra(QStringLiteral("transferState"), bits(T::UploadFailed));
    store(failed(msg));
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::ResendRole);
    const QList<EngineCall> calls = chat->recorder().calls(QStringLiteral("reuploadFile"));
    // A failed QCOMPARE leaves the test, so calls[0] below is read only when there is a call.
    QCOMPARE(calls.size(), 1);
    const QFileInfo copy(localPathOf(calls[0]));
    QCOMPARE(copy.suffix(), suffix);
    // In the run's private folder, never the shared temporary one.
    QCOMPARE(copy.absolutePath(), QFileInfo(ChatPictureFolder::path()).absoluteFilePath());
    // The copy holds the cached bytes unchanged; only its name is chosen anew.
    QCOMPARE(readFile(copy.absoluteFilePath()), png());
}

// The two requests follow each other with no wait between them, so a copy named only by the time
// in seconds would get the same path twice and the second picture would replace the first.
void TestResend::twoImageResendsInOneSecond()
{
    auto *chat = ChatEngine::instance();
    QVERIFY(writeFile(chat->imagePath(QStringLiteral("a.png")), png()));
    QVERIFY(writeFile(chat->imagePath(QStringLiteral("b.png")), png()));
    for (quint64 id : {10001, 10002}) {
        ChatMsg msg = imageMsg(Group, id, EngineFixture::MyUid, id == 10001 ? QStringLiteral("a.png")
                                                                           : QStringLiteral("b.png"));
        msg.encodeToExtra(QStringLiteral("transferState"), bits(T::UploadFailed));
        store(failed(msg));
    }
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::ResendRole);
    m_page->ask(10002, ChatItemModelRole::ResendRole);
    const QList<EngineCall> calls = chat->recorder().calls(QStringLiteral("reuploadFile"));
    QCOMPARE(calls.size(), 2);
    QVERIFY(localPathOf(calls[0]) != localPathOf(calls[1]));
    // Checked after both resends: the second must not remove the first copy, which its upload
    // still needs.
    QVERIFY(QFileInfo::exists(localPathOf(calls[0])));
    QVERIFY(QFileInfo::exists(localPathOf(calls[1])));
}

// A muted class stops the resend before the engine is called: one dialog, no resend, and the
// operation is still logged.
void TestResend::mutedIsToldAndStillCounted()
{
    store(failed(text(Group, 10001)));
    ContactsEngine::instance()->setClusterMute(Group, true);
    m_page->open(Group);
    ModalAnswerer answers;
    m_page->ask(10001, ChatItemModelRole::ResendRole);
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("ID_NewChat_PleaseUnmuteRetry"));
    QVERIFY(resendCalls().isEmpty());
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("消息重新发送")});
}

// Three right-clicks share one log. Only the first may add a call, so the later comparisons expect
// the same single entry again.
void TestResend::menuEntryChecksTheRowAndTheConversation()
{
    auto *chat = ChatEngine::instance();
    // With this thumbnail on disk and the Shared state, row 10001 takes the resendChatMsg route.
    QVERIFY(writeFile(chat->thumbnailPath(QStringLiteral("pic1")), png()));
    ChatMsg msg = imageMsg(Group, 10001, EngineFixture::MyUid, QStringLiteral("pic1"));
    msg.encodeToExtra(QStringLiteral("transferState"), bits(T::Shared));
    store(failed(msg));
    store(failed(imageMsg(Group, 10002, EngineFixture::MyUid, QStringLiteral("pic1"))));
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_NewChat_Resend"));
    m_page->rightClick(10001);
    QCOMPARE(resendCalls(), QStringList{QStringLiteral("resendChatMsg")});

    // The row goes while the menu is open: nothing is resent.
    const quint64 localID = m_page->item(10002)->constChatMessage()->localID();
    // The function stands in for the user while the menu is open. It changes the conversation
    // first and only then returns the Resend action, so the check has to be made after the choice,
    // not when the menu is built.
    KivModal::setMenuAnswer([localID](QMenu *menu, const QPoint &) -> QAction * {
        ChatEngine::instance()->deleteUnsentMessage(Group, localID);
        // Lets the page take the row out before the choice is returned; otherwise the row would
        // still be there.
        settle();
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("ID_NewChat_Resend"))
                return action;
        }
        return nullptr;
    });
    m_page->rightClick(10002);
    QCOMPARE(resendCalls(), QStringList{QStringLiteral("resendChatMsg")});

    // The user left the class while the menu was open.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        ContactsEngine::instance()->removeMember(Group, EngineFixture::MyUid);
        settle();
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("ID_NewChat_Resend"))
                return action;
        }
        return nullptr;
    });
    // Row 10001 again, since 10002 was deleted in the step before.
    m_page->rightClick(10001);
    QCOMPARE(resendCalls(), QStringList{QStringLiteral("resendChatMsg")});
}

void TestResend::resentMessageIsSentOrFailsAgain_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("row");
    // A "!" marks a failed row. Once sent, the message loses the mark and has the next id, 10002;
    // when refused it stays at 10001.
    QTest::newRow("sent") << true << "Text 10002";
    QTest::newRow("fails again") << false << "Text 10001!";
}

void TestResend::resentMessageIsSentOrFailsAgain()
{
    QFETCH(bool, succeeds);
    QFETCH(QString, row);
    auto *chat = ChatEngine::instance();
    store(text(Group, 10001));
    store(failed(text(Group, 10001)));
    m_page->open(Group);
    chat->setSendAnswer(succeeds ? ChatEngine::SendAnswer::Succeed : ChatEngine::SendAnswer::Fail);
    // Shows only that id 10001 is on the page. The sent and the failed message both carry it, so
    // the row to resend is found by its status below.
    const QModelIndex failedRow = m_page->rowOf(10001);
    QVERIFY(failedRow.isValid());
    int failedAt = -1;
    for (int i = 0; i < m_page->model()->rowCount(); ++i) {
        // Rows such as the time rows need not hold a message, so both pointers are tested before
        // the status is read.
        const auto *item = m_page->model()->index(i).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->sentStatus() == ChatMsg::SendFailed)
            failedAt = i;
    }
    QVERIFY(failedAt >= 0);
    m_page->model()->setData(m_page->model()->index(failedAt), QVariant(), ChatItemModelRole::ResendRole);
    QTRY_VERIFY(rows(m_page->model()).contains(row));
}

void TestResend::oneBlockRowWhateverTheAttempts()
{
    auto *chat = ChatEngine::instance();
    store(text(Friend, 10001));
    m_page->open(Friend);
    // The other side has blocked the user: every attempt is refused, the last one as the user's
    // own account is banned.
    chat->setSendAnswer(ChatEngine::SendAnswer::Fail, 0x3060017);
    chat->sendText(Friend, QStringLiteral("hello"));
    settle();
    // Fixes the positions used below: index 3 is the failed message, index 4 the block row.
    const QStringList once{"Time", "Text 10001", "Time", "Text 10001!", "Block"};
    QCOMPARE(rows(m_page->model()), once);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Attempts 0 and 1 get the same code as the first send; attempt 2 gets the other one,
        // which decides the text checked at the end.
        chat->setSendAnswer(ChatEngine::SendAnswer::Fail, attempt == 2 ? 0x3060016 : 0x3060017);
        const int failedAt = 3;
        m_page->model()->setData(m_page->model()->index(failedAt), QVariant(), ChatItemModelRole::ResendRole);
        // The call is logged within setData(), before events run. The count goes 1, 2, 3, as the
        // first sendText() is not a resend.
        QCOMPARE(resendCalls().size(), attempt + 1);
        settle();
        // The failed message stays at index 3, which the next attempt relies on.
        QCOMPARE(rows(m_page->model()), once);
    }
    const auto *block = m_page->model()->index(4).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    // The single row shows the latest refusal, not the one it was made for.
    QCOMPARE(qobject_cast<const ChatMessageBlockItem *>(block)->text(), QStringLiteral("ID_AccountBanned"));
}

QTEST_MAIN(TestResend)
#include "tst_resend.moc"
