// The chat page body: the lower pane by conversation kind, the rows one turn after a switch,
// the temporary-classroom tip and refused drops.
#include "MessageModelFixture.h"
#include "EngineFixture.h"
#include "ModalAnswerer.h"
#include "ChatPageFixture.h"

#include <KivChat/chatpage/MultiSelectWidget.h>
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ChatImagePreview.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolChartManager.h>
#include <KivProfileCards/PersonInfoWidget.h>

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

namespace {

// Shows a chat page in a window, switches it between conversations and checks what its child
// widgets and message model hold afterwards. Each run gets a new page from init(), most switches
// go through open(), which calls chatWith() and then settles, because the rows arrive later than
// the call. Tests that watch the time in between call chatWith() directly. Outcomes are read from
// widgets found in the page's object tree, from model rows turned into strings, and from calls
// logged by the engine and tool recorders. Several of those objects are singletons that outlive
// the page.
const ClusterID Questionnaire(0, ClusterType::Questionnaire);
const ClusterID Assistant(9000, ClusterType::Assistant);
const ClusterID Stranger(2200, ClusterType::Private);

} // namespace

class TestNewChatWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so rows of one test never share
    // a page.
    void init();
    void cleanup();

    void lowerPaneByKind_data();
    void lowerPaneByKind();
    void rowsFollowOneTurnLater();
    void secondSwitchInOneTurnEndsOnTheSecond();
    void sameConversationAgainKeepsTheRows();
    void switchEndsMultiSelect();
    void builtActionsReachTheirHandlers_data();
    void builtActionsReachTheirHandlers();
    void tempClassTipRightAlignedForThreeSeconds();
    void tempClassTipHidesOnLeaveAndResize();
    void dropsOnlyWhileTheConversationIsUsable_data();
    void dropsOnlyWhileTheConversationIsUsable();

private:
    // Looked up on each call, so it needs a living page. The cast gives null if the view holds a
    // model of another class.
    ChatMsgViewModel *model() const
    {
        return qobject_cast<ChatMsgViewModel *>(m_page->findChild<ChatMsgView *>()->model());
    }
    ChatSendWidget *composer() const { return m_page->findChild<ChatSendWidget *>(); }
    // The tip is recognised by its label's text, which must be the bare text id, and the widget
    // returned is two levels above that label. Null means that the page has no such label.
    QWidget *tip() const
    {
        for (QLabel *label : m_page->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("ID_TempClass_Not_Open"))
                return label->parentWidget()->parentWidget();
        }
        return nullptr;
    }
    // Returns with the rows of the conversation in place. A test that needs the state before that
    // must call chatWith() itself.
    void open(const ClusterID &id)
    {
        m_page->chatWith(id, false, true);
        settle();
    }

    std::unique_ptr<NewChatWidget> m_page;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestNewChatWidget::init()
{
    addSchool();
    // Both runs start at 10001 and the expected texts are built from numbers alone, so only the
    // count tells the groups apart: three texts for Group, two for OtherGroup.
    storeRun(Group, 10001, 10003);
    storeRun(OtherGroup, 10001, 10002);
    m_page = std::make_unique<NewChatWidget>();
    // Checks the model's signals and indexes throughout the test and reports a breach as a test
    // failure, even where the test itself compares no rows.
    m_tester =
        std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_page->resize(PageWidth, 700);
    m_page->show();
    // isVisible() is true only when the ancestors are shown as well, so the visibility checks need
    // the page on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestNewChatWidget::cleanup()
{
    // The tester watches the page's model, so it goes before the page does.
    m_tester.reset();
    m_page.reset();
    // Lets work that is still queued run here and not during the next test.
    settle();
}

void TestNewChatWidget::lowerPaneByKind_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("composer");
    QTest::addColumn<bool>("assistantBar");
    QTest::newRow("group") << Group << true << false;
    QTest::newRow("one-to-one") << Friend << true << false;
    QTest::newRow("course") << Course << true << false;
    QTest::newRow("questionnaire: nothing") << Questionnaire << false << false;
    QTest::newRow("official account: its menu") << Assistant << false << true;
}

void TestNewChatWidget::lowerPaneByKind()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, composer);
    QFETCH(bool, assistantBar);
    // From an official account, whose bar must give way again.
    open(Assistant);
    // For the official account row this opens the same conversation a second time, and its bar
    // must still be there.
    open(id);
    // The fetched bool hides the method of the same name, hence the explicit this.
    QCOMPARE(this->composer()->isVisible(), composer);
    auto *bar = m_page->findChild<QWidget *>(QStringLiteral("AssistantMenuParent"));
    QCOMPARE(bar->isVisible(), assistantBar);
    // The bar an account opens with has no way back to the composer.
    QVERIFY(!m_page->findChild<QPushButton *>(QStringLiteral("showTextInputButton"))->isVisible());
    QVERIFY(!m_page->findChild<MultiSelectWidget *>()->isVisible());
    QCOMPARE(model()->clusterID(), id);
}

void TestNewChatWidget::rowsFollowOneTurnLater()
{
    open(OtherGroup);
    // Without settle(), so that the next checks see the page between the switch and the loading of
    // the rows.
    m_page->chatWith(Group, false, true);
    // Composer and model target name the new conversation at once; the rows are the old ones.
    QCOMPARE(composer()->clusterID(), Group);
    // The filter drops rows of other kinds. Two texts mean the rows of OtherGroup are still there;
    // Group would give three.
    QCOMPARE(rows(model()).filter(QStringLiteral("Text")), texts(10001, 10002));
    settle();
    QCOMPARE(rows(model()).filter(QStringLiteral("Text")), texts(10001, 10003));
    QCOMPARE(model()->clusterID(), Group);
}

void TestNewChatWidget::secondSwitchInOneTurnEndsOnTheSecond()
{
    m_page->chatWith(Group, false, true);
    m_page->chatWith(OtherGroup, false, true);
    settle();
    QCOMPARE(model()->clusterID(), OtherGroup);
    // Three texts here would mean that the load for the first switch had won.
    QCOMPARE(rows(model()).filter(QStringLiteral("Text")), texts(10001, 10002));
    QCOMPARE(composer()->clusterID(), OtherGroup);
}

void TestNewChatWidget::sameConversationAgainKeepsTheRows()
{
    open(Group);
    // The spies are attached after the first open, so they count only what the second one causes.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model(), &QAbstractItemModel::rowsInserted);
    open(Group);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(rows(model()).filter(QStringLiteral("Text")), texts(10001, 10003));
}

void TestNewChatWidget::switchEndsMultiSelect()
{
    open(Group);
    // Multi-select entered from the menu of a row (a text row without a selection opens none).
    model()->setData(model()->index(model()->rowCount() - 1), QPoint(5, 5), ChatItemModelRole::ShowMenuRole);
    // Called by name through the meta-object, so renaming the slot still compiles. The result is
    // not checked; the next lines would fail instead.
    QMetaObject::invokeMethod(m_page.get(), "onMenuActionSelect");
    // This flag lives in a singleton and not in the page, so a switch that left it set would carry
    // it into later tests.
    QVERIFY(ImSignalObject::instance()->isMultiSelecting());
    QVERIFY(m_page->findChild<MultiSelectWidget *>()->isVisible());
    open(OtherGroup);
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
    QVERIFY(!m_page->findChild<MultiSelectWidget *>()->isVisible());
    // The mode is held in three places, the singleton, the bar and the model, and the switch must
    // clear them all.
    QVERIFY(!model()->isMultiSelecting());
}

// Each row names an action role and the one entry it must leave, written as the source that logged
// it and then the name of the call, dialog or menu.
void TestNewChatWidget::builtActionsReachTheirHandlers_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("type");  // of the acted-on message, 10004
    QTest::addColumn<int>("state"); // its transfer state
    QTest::addColumn<QString>("reached");
    namespace R = ChatItemModelRole;
    using T = FileTransferStatus;
    const int file = int(ChatMsgType::File);
    const int shared = int(T::Share) | int(T::Shared);
    const int shareFailed = int(T::Share) | int(T::ShareFailed);
    QTest::newRow("transmit") << int(R::TransmitRole) << file << shared << "share shareSharedCloudFile";
    QTest::newRow("preview image") << int(R::PreviewImageRole) << int(ChatMsgType::Image) << 0 << "preview load";
    QTest::newRow("resend") << int(R::ResendRole) << int(ChatMsgType::Text) << 0 << "engine resendChatMsg";
    QTest::newRow("upload") << int(R::FileUploadRole) << file << shareFailed << "engine reshareFile";
    QTest::newRow("cancel upload") << int(R::FileCancelUploadRole) << file << shared << "engine cancelFileTransfer";
    QTest::newRow("download") << int(R::FileDownloadRole) << file << shared << "engine downloadFile";
    QTest::newRow("cancel download") << int(R::FileCancelDownloadRole) << file << shared
                                     << "engine cancelFileTransfer";
    QTest::newRow("download again") << int(R::FileReDownloadRole) << file << shared << "engine downloadFile";
    // This action and the next two are recognised by the dialog they open, not by an engine call.
    QTest::newRow("save to cloud") << int(R::FileSaveToCloudRole) << file << shared << "asked KivCustomNormalDialog";
    QTest::newRow("open file") << int(R::FileOpenRole) << file << shared << "asked KivMessageBox";
    QTest::newRow("preview file") << int(R::FilePreviewRole) << file << shared << "asked KivMessageBox";
    QTest::newRow("look info") << int(R::LookInfoRole) << int(ChatMsgType::Text) << 0 << "card showFloatWidget";
    QTest::newRow("avatar menu") << int(R::HeadMenuRole) << int(ChatMsgType::Text) << 0 << "menu KivMenuEx";
}

void TestNewChatWidget::builtActionsReachTheirHandlers()
{
    QFETCH(int, role);
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, reached);
    // Text messages are built as file messages too and get their plain content below.
    ChatMsg msg = type == int(ChatMsgType::Image)
        ? ChatPageFixture::imageMsg(Group, 10004, Peer, QStringLiteral("pic"))
        : ChatPageFixture::fileMsg(Group, 10004, ChatMsgType(type), QStringLiteral("big.txt"), 5001, state);
    // A text file too large to preview; the text row a plain one.
    msg.encodeToContent(QStringLiteral("fileSize"), 0x200000);
    if (type == int(ChatMsgType::Text))
        msg.setContent(QStringLiteral("hello"));
    // Stored before the conversation is opened so that the load picks it up, following 10001 to
    // 10003 from init().
    store(msg);
    open(Group);
    QModelIndex row;
    for (int i = 0; i < model()->rowCount() && !row.isValid(); ++i) {
        // The row is searched for because rows other than messages can shift its index. The space
        // before the number makes the whole number match, not just its last digits.
        if (rows(model()).value(i).endsWith(QLatin1String(" 10004")))
            row = model()->index(i);
    }
    QVERIFY(row.isValid());
    // Must exist before the action runs, since it collects the dialogs and menus that the action
    // opens.
    ModalAnswerer answers;
    // The role alone selects the action; the value is empty.
    model()->setData(row, QVariant(), role);
    QStringList seen;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls()) {
        // Engine calls are narrowed to resends, reshares and file transfers, so other logged calls
        // do not count. The other sources are taken whole.
        if (call.name.startsWith(QLatin1String("resend")) || call.name.startsWith(QLatin1String("reshare"))
            || call.name.contains(QLatin1String("File")))
            seen << QStringLiteral("engine ") + call.name;
    }
    for (const EngineCall &call : ShareToChatTool::instance()->recorder().calls())
        seen << QStringLiteral("share ") + call.name;
    for (const EngineCall &call : ChatImagePreview::recorder().calls())
        seen << QStringLiteral("preview ") + call.name;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        seen << QStringLiteral("asked ") + asked.what;
    for (const EngineCall &call : PersonInfoWidget::recorder().calls())
        seen << QStringLiteral("card ") + call.name;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Menu))
        seen << QStringLiteral("menu ") + asked.what;
    // Compares the whole list, so an extra call fails the row just as a missing one does.
    QCOMPARE(seen, QStringList{reached});
}

void TestNewChatWidget::tempClassTipRightAlignedForThreeSeconds()
{
    open(Group);
    m_page->showTempClassTip(true);
    // The pointer is used again after the waits, so the tip has to be hidden on timeout, not
    // deleted.
    QWidget *shown = tip();
    QVERIFY(shown && shown->isVisible());
    const ChatSendWidget *send = composer();
    // QRect::right() is x + width - 1, hence the same -1 for the composer: at x 0 and width 500
    // both edges are 499.
    QCOMPARE(shown->geometry().right(), send->x() + send->width() - 1);
    // Leaves ten pixels between tip and composer. With a page height of 700, a composer of 150 and
    // a tip of 40, y is 500.
    QCOMPARE(shown->y(), m_page->height() - send->height() - shown->height() - 10);
    // Hovering again while it shows does not give it more time.
    QTest::qWait(2000);
    m_page->showTempClassTip(true);
    // Now 3.3 seconds after the first call. A timer restarted by the second call would run until
    // about 5 seconds, and the tip would still be visible.
    QTest::qWait(1300);
    QVERIFY(!shown->isVisible());
}

void TestNewChatWidget::tempClassTipHidesOnLeaveAndResize()
{
    open(Group);
    m_page->showTempClassTip(true);
    m_page->showTempClassTip(false);
    QVERIFY(!tip()->isVisible());
    m_page->showTempClassTip(true);
    QVERIFY(tip()->isVisible());
    // Both width and height change, so the position worked out when the tip was shown no longer
    // fits.
    m_page->resize(PageWidth + 40, 720);
    settle();
    QVERIFY(!tip()->isVisible());
}

void TestNewChatWidget::dropsOnlyWhileTheConversationIsUsable_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("employee");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a class of the user") << Group << true << false << true;
    QTest::newRow("a class the user left") << Group << false << false << false;
    QTest::newRow("a conversation the engine does not know") << Stranger << true << false << false;
    QTest::newRow("a one-to-one conversation the user left") << Friend << false << false << false;
    QTest::newRow("...unless the other one is on the school's staff") << Friend << false << true << true;
}

void TestNewChatWidget::dropsOnlyWhileTheConversationIsUsable()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, member);
    QFETCH(bool, employee);
    QFETCH(bool, accepted);
    // Membership and staff state are set before the conversation is opened.
    if (!member)
        ContactsEngine::instance()->removeMember(id, EngineFixture::MyUid);
    // Set on every row, false included, so that a true from another row cannot linger in the
    // singleton.
    SchoolChartManager::instance()->setEmployee(Peer, 0, employee);
    open(id);
    QCOMPARE(m_page->isConversationInvalid(), !accepted);

    // The events keep only a pointer to this object, so it has to outlive both sends.
    QMimeData mime;
    mime.setText(QStringLiteral("dropped text"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so an accepted event can only come from a handler.
    enter.setAccepted(false);
    QApplication::sendEvent(m_page.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Sent even when the enter was refused, which shows that the drop itself is refused too and
    // not just the drag.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_page.get(), &drop);
    QCOMPARE(composer()->draftFragment().toPlainText(), accepted ? QStringLiteral("dropped text") : QString());
}

// Creates the QApplication that widgets need. The moc include follows because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestNewChatWidget)
#include "tst_newchatwidget.moc"
