// The host's share and screenshot tools as a user meets them in the demo: a message forwarded
// from the chat page goes, through the tool's chooser and the chat engine, into the
// conversations chosen; the screenshot button hands the composer a picture of the screen.
#include "ChatPageFixture.h"
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/common/ChatObjects.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivCommon/ShareChooserDialog.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using ChatPageFixture::ChatPage;

namespace {

// The messages of a conversation the chat engine holds, oldest first, as "type content".
QStringList held(const ClusterID &id)
{
    // The engine fills the list passed in; the bounds span the whole quint64 range so that no
    // message is left out.
    ChatMsgs messages;
    ChatEngine::instance()->queryChatMsgs(id, messages, 0, std::numeric_limits<quint64>::max());
    QStringList out;
    // The content goes in with the last arg(), so a "%1" inside it is not taken for a place to
    // fill.
    for (const ChatMsgPtr &msg : messages)
        out << QStringLiteral("%1 %2").arg(int(msg->type())).arg(msg->content());
    return out;
}

// The buffer has to be open for writing before save(). The result is a complete PNG file in
// memory, which a case can write out as a thumbnail.
QByteArray png(const QColor &colour)
{
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The pictures in a composer's editor, as saved for sending.
QList<QImage> pictures(const ChatTextEdit *editor)
{
    QList<QImage> found;
    KivChat::readDocument(*editor->document(), [&found](const KivChat::DocumentPiece &piece) {
        // Of the document's pieces, just images whose kind is 1 are taken; text and other images
        // are passed over.
        if (piece.what != KivChat::DocumentPiece::Image || piece.kind != 1)
            return;
        // The name may be a file address or a plain path, and QImage wants a path. A file that
        // cannot be read still adds a null image, so the count alone does not prove that a picture
        // was loaded.
        const QUrl name(piece.image.name());
        found << QImage(name.isLocalFile() ? name.toLocalFile() : piece.image.name());
    });
    return found;
}

} // namespace

// Each case drives a tool as the page or composer would, then reads the outcome from the engine
// through held() or from the editor through pictures(). The share cases follow one path: a share
// opens the chooser, choose() ticks conversations, and clickSend() or clickCancel() ends it. Both
// tools are single instances that live across the cases, so cleanup closes a chooser left open
// before the page beneath it goes.
class TestHostTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aForwardedMessageArrivesInTheChosenConversations_data();
    void aForwardedMessageArrivesInTheChosenConversations();
    void theChooserListsTheConversationsAndWaitsForAChoice();
    void aCancelledChooserSendsNothing();
    void severalMessagesWaitForTheChooser();
    void theScreenshotReachesTheComposer();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatPage> m_page;
};

// These switches are static and cleanup does not take them back, so they hold for all cases.
// Without the first, a share would have no chooser for the cases to work with.
void TestHostTools::initTestCase()
{
    // As the demo host has its tools.
    ShareToChatTool::setChooserShown(true);
    PrScrnHelper::setGrabsScreen(true);
}

void TestHostTools::init()
{
    addSchool();
    // A new directory for each data row, named to the engine before any message is stored. The
    // send answer is set anew as well, so the copies count as delivered.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ChatEngine::instance()->setDataDir(m_dir->filePath(QStringLiteral("engine")));
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Succeed);
}

void TestHostTools::cleanup()
{
    // The order matters: the chooser has the page's widget as its parent and is closed first, then
    // the page goes, settle() lets pending work finish, and the directory is removed last, when
    // nothing should need its files any more.
    ShareToChatTool::instance()->clickCancel();
    m_page.reset();
    settle();
    m_dir.reset();
}

void TestHostTools::aForwardedMessageArrivesInTheChosenConversations_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::newRow("a text") << int(ChatMsgType::Text) << "See you at the gate at eight.";
    QTest::newRow("a picture") << int(ChatMsgType::Image) << "{\"fileId\":\"gate-photo\"}";
    QTest::newRow("a file") << int(ChatMsgType::File) << "{\"fileName\":\"plan.pdf\",\"shareId\":\"5003\"}";
}

void TestHostTools::aForwardedMessageArrivesInTheChosenConversations()
{
    QFETCH(int, type);
    QFETCH(QString, content);
    // Built as a text and then turned into the row's type. Both type fields are set, so that they
    // do not contradict each other.
    ChatMsg msg = text(Group, 10001);
    msg.setType(ChatMsgType(type));
    msg.setOriginnalType(ChatMsgType(type));
    msg.setContent(content);
    store(msg);
    // Written for all three rows, although just the picture's content names "gate-photo".
    QVERIFY(ChatPageFixture::writeFile(ChatEngine::instance()->thumbnailPath(QStringLiteral("gate-photo")),
                                       png(Qt::darkGreen)));
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
    m_page->ask(10001, ChatItemModelRole::TransmitRole);

    auto *tool = ShareToChatTool::instance();
    // The page's request may open the chooser on a later turn, so this waits, unlike the direct
    // shareText call in the next case.
    QTRY_VERIFY(tool->chooser() && tool->chooser()->isVisible());
    // Choosing has to come before sending: with nothing ticked, clickSend() returns false.
    QVERIFY(tool->choose({OtherGroup, Friend}));
    QVERIFY(tool->clickSend());
    QTRY_VERIFY(!tool->chooser());

    const QString copy = QStringLiteral("%1 %2").arg(type).arg(content);
    // Whole lists are compared, so a second copy would fail as well as a missing one. Course was
    // not ticked and gets nothing, and the original in Group is not doubled.
    QCOMPARE(held(OtherGroup), QStringList{copy});
    QCOMPARE(held(Friend), QStringList{copy});
    QCOMPARE(held(Course), QStringList());
    QCOMPARE(held(Group).size(), 1);
    // The server takes the copies; the other class's page shows its copy as sent.
    settle();
    m_page->open(OtherGroup);
    QTRY_COMPARE(rows(m_page->model()).filter(QStringLiteral("10001")).size(), 1);
    ChatMsgPtr arrived;
    // The copy is looked up under 10001, the number the original has in Group; the conversation's
    // id is what tells the two apart.
    QVERIFY(ChatEngine::instance()->getChatMsg(OtherGroup, 10001, arrived));
    QCOMPARE(arrived->content(), content);
    QCOMPARE(arrived->sentStatus(), 1);
}

void TestHostTools::theChooserListsTheConversationsAndWaitsForAChoice()
{
    m_page = std::make_unique<ChatPage>();
    ShareToChatTool::instance()->shareText(QStringLiteral("http://127.0.0.1:1/web/doc"), m_page->widget());
    ShareChooserDialog *chooser = ShareToChatTool::instance()->chooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->parentWidget(), m_page->widget());
    // The order is part of the check. The inner parentheses keep the commas of the braces from
    // splitting the macro's arguments.
    QCOMPARE(chooser->conversations(), (std::vector<ClusterID>{Group, OtherGroup, Friend, Course}));
    // Nothing ticked: Send waits, and a conversation the engine does not hold is not chosen.
    QVERIFY(!chooser->sendButton()->isEnabled());
    QVERIFY(!ShareToChatTool::instance()->clickSend());
    QVERIFY(!ShareToChatTool::instance()->choose({ClusterID(999, ClusterType::Group)}));
    QVERIFY(ShareToChatTool::instance()->choose({Course}));
    QVERIFY(chooser->sendButton()->isEnabled());
    // A second share while it is open goes nowhere.
    ShareToChatTool::instance()->shareText(QStringLiteral("another"), m_page->widget());
    // The same dialog stays open with its first text. The comparison of held(Course) below shows
    // that "another" was not sent in its place.
    QCOMPARE(ShareToChatTool::instance()->chooser(), chooser);
    QVERIFY(ShareToChatTool::instance()->clickSend());
    // Read without waiting: the copy is in the engine by the time clickSend() returns.
    QCOMPARE(held(Course), QStringList{QStringLiteral("%1 http://127.0.0.1:1/web/doc").arg(int(ChatMsgType::Text))});
}

void TestHostTools::aCancelledChooserSendsNothing()
{
    m_page = std::make_unique<ChatPage>();
    ShareToChatTool::instance()->shareNoAttachChatMsg(int(ChatMsgType::Card), QStringLiteral("{\"uid\":2101}"),
                                                     QString(), {}, {}, m_page->widget());
    // Two conversations are ticked before the cancel, so there is a real choice that must be
    // dropped.
    QVERIFY(ShareToChatTool::instance()->choose({Friend, Course}));
    QVERIFY(ShareToChatTool::instance()->clickCancel());
    QTRY_VERIFY(!ShareToChatTool::instance()->chooser());
    // Gives a send that was wrongly queued the time to arrive before the lists are found empty.
    settle();
    QCOMPARE(held(Friend), QStringList());
    QCOMPARE(held(Course), QStringList());
}

void TestHostTools::severalMessagesWaitForTheChooser()
{
    const std::vector<ChatMsgPtr> msgs = {store(text(Group, 10001)), store(text(Group, 10002))};
    m_page = std::make_unique<ChatPage>();
    ModalAnswerer answers;
    // shareMultiMessages returns its result only after the dialog has ended, so the answer must be
    // in place beforehand. A dialog of another type, or a choice that fails, is rejected, which
    // makes the share return false and the check below fail.
    answers.answerDialog([](QDialog *dialog) {
        auto *chooser = qobject_cast<ShareChooserDialog *>(dialog);
        return chooser && chooser->choose({Friend}) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QVERIFY(ShareToChatTool::instance()->shareMultiMessages(msgs, m_page->widget()));
    const int textType = int(ChatMsgType::Text);
    // The copies keep the order of the vector, 10001 before 10002.
    QCOMPARE(held(Friend), (QStringList{QStringLiteral("%1 message 10001").arg(textType),
                                        QStringLiteral("%1 message 10002").arg(textType)}));
    // Cancelled: the caller hears that nothing went.
    answers.answerDialog(int(QDialog::Rejected));
    QVERIFY(!ShareToChatTool::instance()->shareMultiMessages(msgs, m_page->widget()));
    // Still the two from the first share: the rejected one added nothing.
    QCOMPARE(held(Friend).size(), 2);
}

void TestHostTools::theScreenshotReachesTheComposer()
{
    // The prefix is needed, since a bare Group would be the one of MessageModelFixture.
    ComposerFixture::addCluster(ComposerFixture::Group, 1001,
                                {{EngineFixture::MyUid, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor"), 3}});
    auto composer = ComposerFixture::openComposer(ComposerFixture::Group);
    ChatTextEdit *editor = ComposerFixture::editor(composer.get());
    ComposerFixture::button(composer.get(), QStringLiteral("btnshot"))->click();
    QVERIFY(PrScrnHelper::instance()->isCapturing());
    // The tool grabs the screen on a later turn, as the user's marking ends.
    QTRY_VERIFY(!PrScrnHelper::instance()->isCapturing());
    // The end of the capture and the picture's arrival in the editor may fall on different turns,
    // so each has its own wait.
    QTRY_COMPARE(pictures(editor).size(), 1);
    // All of the screen, the composer's window on it where it stands.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QImage picture = pictures(editor).first();
    // The picture is in device pixels: a screen of 1920 by 1080 with a ratio of 2 gives 3840 by
    // 2160.
    QCOMPARE(picture.size(), screen->geometry().size() * screen->devicePixelRatio());
    QWidget *window = composer->window();
    // The picture begins at the screen's own top left, which need not be (0, 0) on a desktop with
    // several screens, so that offset is taken off the window's position.
    const QRect corner(window->geometry().topLeft() - screen->geometry().topLeft(), QSize(12, 12));
    // Outside the picture, copy() would return blank pixels, so the corner has to lie on this
    // screen for the comparison to mean anything.
    QVERIFY(screen->geometry().contains(window->geometry().topLeft()));
    // Both sides are brought to one format without alpha, as images of different formats can
    // compare unequal even when they look the same.
    const QImage own = window->grab(QRect(QPoint(), corner.size())).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.copy(corner).convertToFormat(QImage::Format_RGB32), own);
}

QTEST_MAIN(TestHostTools)
#include "tst_hosttools.moc"
