// Multi-select on the chat page: the bar in the composer's place, ticking rows, and the batch
// forward, save as and save to the cloud disk with their results.
#include "ChatPageFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/chatpage/MessageBatchActions.h>
#include <KivChat/chatpage/MultiSelectWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudFolderSelectWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/FileTransferManager.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;

namespace {

// The entry's text id, used both as the menu answer in enter() and as the text looked up among a
// menu's choices, so both uses depend on IdTexts being installed as translator.
const QString MultiSelectEntry = QStringLiteral("ID_NewChat_MultiSelect");

// A reply of the cloud service with one item per errNo.
QJsonDocument cloudReply(const QList<int> &errNos, int errorNo = 1)
{
    QJsonArray items;
    for (int errNo : errNos)
        items.append(QJsonObject{{"errNo", errNo}});
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}}}, {"data", items}});
}

// Takes the first argument of each recorded call under that name, oldest first, so one list shows
// both how often a call was made and with what. A call recorded without arguments would break
// args.first(), so use it only for calls that have at least one.
QStringList callArgs(const CallRecorder &recorder, const QString &name)
{
    QStringList out;
    for (const EngineCall &call : recorder.calls(name))
        out << call.args.first().toString();
    return out;
}

// The centre of a bar item, in the bar's coordinates, from the host's list.
QPoint itemCentre(const MultiSelectWidget *bar, const QString &id)
{
    // The bar reports its rectangles in global coordinates, while QTest clicks in widget
    // coordinates, hence the mapping. The list stays empty until the bar has been painted.
    for (const MultiSelectWidget::MenuItemUIInfo &info : bar->getMenuItemUIInfo()) {
        if (info.id == id)
            return bar->mapFromGlobal(info.rect.center());
    }
    // No real item centre is negative, so callers can test x for "not found", as clickBar does.
    return QPoint(-1, -1);
}

} // namespace

// Most tests follow one path: messages are stored, the page opens the conversation, enter() starts
// multi-select from a text row, more rows are ticked through ask() or a click, and clickBar()
// triggers a batch action. Results are read from the recorders, the loopback server, the popups
// and the shared ImSignalObject state. Modal menus and dialogs run inside the click that opens
// them, so a ModalAnswerer with its answers queued has to exist before that click.
class TestMultiSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void barGeometry_data();
    void barGeometry();
    void longLabelsAreElided();
    void nothingIsHitBeforeTheFirstPaint();
    void hitAreas_data();
    void hitAreas();
    void entering_data();
    void entering();
    void aRealClickTicksAndUnticksARow();
    void limitOfFiftyAndAFreedPlace();
    void recalledMessageFreesItsPlace();
    void closeBringsTheComposerBack();
    void anotherPageLeavesThisOneInMultiSelect();
    void leavingACourseEndsItsMultiSelect_data();
    void leavingACourseEndsItsMultiSelect();
    void forwardInMessageIdOrder();
    void forwardCancelledStaysInMultiSelect();
    void selections_data();
    void selections();
    void shareIdList();
    void saveAsWritesTheFilesAndTellsOnlyItsOwnPage();
    void saveAsCancelledAtTheFolderStays();
    void cloudSaveRequestsTheTaskAndCountsItsAnswer_data();
    void cloudSaveRequestsTheTaskAndCountsItsAnswer();
    void cloudResultOfAnotherPageIsIgnored();
    void cloudDialogCancelledStays();

private:
    // The page in multi-select on msgID, entered through the message menu.
    void enter(quint64 msgID);
    // A right click on a text row's bubble, its menu answered; the menu's entries.
    QStringList openMenu(quint64 msgID, const QString &answer);
    // The bar painted and the item clicked, as the user clicks it.
    void clickBar(const QString &id);
    // A left click on the row's middle, as the user clicks it.
    void clickRow(quint64 msgID);
    // The bar is found while hidden too, so tests can check its visibility before multi-select
    // starts and after it ends.
    MultiSelectWidget *bar() const { return m_page->widget()->findChild<MultiSelectWidget *>(); }
    // Messages arriving in the open conversation, a text each.
    void receiveTexts(quint64 from, quint64 to);
    // The widget whose visibility is swapped with the bar's: the parent of the ChatSendWidget, not
    // the ChatSendWidget itself.
    QWidget *composerHolder() const;

    // Has to outlive every test, since it is installed once for the whole run.
    IdTexts m_texts;
    // These three are declared in the order they are built, so that even without cleanup() the
    // page would be destroyed before the server and the folder it works with.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ChatPage> m_page;
};

void TestMultiSelect::initTestCase()
{
    // With this translator the interface shows text ids, with arguments in brackets, as in
    // "ID_MsgSelect_MaxSelectTip(50)". The expected strings below are written in that form and do
    // not depend on a language.
    QCoreApplication::installTranslator(&m_texts);
}

void TestMultiSelect::init()
{
    addSchool();
    // Shown popups are kept in a static list, so those of the previous test have to go before any
    // count is compared.
    SimpleMessagePopup::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test gets its own engine folder inside the temporary one, set before the page exists,
    // so no stored file carries over.
    ChatEngine::instance()->setDataDir(m_dir->filePath(QStringLiteral("engine")));
    m_server = std::make_unique<LoopbackHttpServer>();
    // The second address is the one the cloud requests go to. The server is new for each test, so
    // its address has to be set again each time, and before the page can send anything.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("https://web.example"), m_server->baseUrl().toString());
    m_page = std::make_unique<ChatPage>();
}

void TestMultiSelect::cleanup()
{
    // The page goes first, then settle() lets the work still pending run out while the server and
    // the folder still exist. Dropping those two earlier would leave late work with no server to
    // answer it and no files to use.
    m_page.reset();
    settle();
    m_server.reset();
    m_dir.reset();
}

// Works only on a message shown as a text row, because openMenu() looks for a text bubble; on
// another kind it does nothing and reports nothing. Tests about files and pictures therefore store
// a text as well and enter on that.
void TestMultiSelect::enter(quint64 msgID)
{
    openMenu(msgID, MultiSelectEntry);
}

QStringList TestMultiSelect::openMenu(quint64 msgID, const QString &answer)
{
    // A right click on the text's bubble, as the user opens its menu.
    const QModelIndex row = m_page->rowOf(msgID);
    // An unknown message and one that is not a text both give an empty list, the same as when no
    // menu came up. A caller checking that an entry is absent should first check that a known
    // entry is present.
    if (!row.isValid())
        return {};
    auto *view = m_page->widget()->findChild<ChatMsgView *>();
    view->scrollTo(row);
    // Lets the scroll and any pending layout take effect, so that visualRect() below gives the
    // row's final place.
    QCoreApplication::processEvents();
    auto *item = qobject_cast<ChatMessageTextItem *>(m_page->item(msgID));
    if (!item)
        return {};
    // The bubble covers only part of its row, so the point comes from the item's own rectangle;
    // the middle of the row could miss the bubble.
    const QPoint at = item->getItemSize(view->visualRect(row), row).center();
    // Must be in place before the press: the menu is modal, and the mouse call that opens it
    // returns only once the menu is answered.
    ModalAnswerer answers;
    answers.answerMenu(answer);
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    const QList<KivModal::Asked> menus = answers.asked(KivModal::Kind::Menu);
    return menus.isEmpty() ? QStringList() : menus.last().choices;
}

void TestMultiSelect::clickBar(const QString &id)
{
    // The hit rectangles are made by painting, and repaint() paints at once where update() would
    // only queue it. Without it a bar just brought in could have no rectangles, or old ones.
    bar()->repaint();
    const QPoint at = itemCentre(bar(), id);
    // A failed check leaves only this helper; the calling test is marked as failed but runs on
    // without the click.
    QVERIFY2(at.x() >= 0, qPrintable(id));
    QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, at);
}

void TestMultiSelect::clickRow(quint64 msgID)
{
    auto *view = m_page->widget()->findChild<ChatMsgView *>();
    const QModelIndex row = m_page->rowOf(msgID);
    view->scrollTo(row);
    QCoreApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
}

void TestMultiSelect::receiveTexts(quint64 from, quint64 to)
{
    // Both ends are included, so receiveTexts(10001, 10052) brings 52 messages.
    for (quint64 msgID = from; msgID <= to; ++msgID)
        ChatEngine::instance()->receiveMessage(text(Group, msgID));
    settle();
}

QWidget *TestMultiSelect::composerHolder() const
{
    // Relies on the page having a ChatSendWidget even while the bar takes its place: the composer
    // is hidden in multi-select, not destroyed.
    return m_page->widget()->findChild<ChatSendWidget *>()->parentWidget();
}

// ---- The bar ----

void TestMultiSelect::barGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("forwardIconLeft");
    QTest::addColumn<int>("saveAsIconLeft");
    QTest::addColumn<int>("closeLeft");

    // Side margin 77 and close margin 50 at the design's 713 pixels; 107 and 70 at 1,000
    // (scaled and truncated). A cell is a third of what the margins leave; the 48-pixel circle
    // is centred in it and the icon (18, 20) in the circle.
    QTest::newRow("713") << 713 << 77 + 69 + 15 << 77 + 186 + 69 + 14 << 713 - 50 - 20;
    // Worked through for 1,000: 77 * 1000 / 713 is 107.99, cut to 107, and 50 becomes 70. That
    // leaves 1000 - 2 * 107 = 786, so a cell is 262 and the circle starts (262 - 48) / 2 = 107
    // into it. The 18-pixel icon sits 15 into the circle and the 20-pixel one 14, giving 229 for
    // forward, 490 for save as and 910 for close.
    QTest::newRow("1000") << 1000 << 107 + 107 + 15 << 107 + 262 + 107 + 14 << 1000 - 70 - 20;
}

void TestMultiSelect::barGeometry()
{
    QFETCH(int, width);
    QFETCH(int, forwardIconLeft);
    QFETCH(int, saveAsIconLeft);
    QFETCH(int, closeLeft);

    MultiSelectWidget bar;
    bar.resize(width, bar.minimumHeight());
    bar.show();
    // Global positions are compared below, so the bar has to be a real window on screen, and
    // painted, before its rectangles are read.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.repaint();

    const QList<MultiSelectWidget::MenuItemUIInfo> items = bar.getMenuItemUIInfo();
    QStringList ids;
    for (const auto &item : items)
        ids << item.id;
    // The order matters to the checks below, which take the items by position: 0 and 2 are the
    // first and last circle, 3 is close.
    QCOMPARE(ids, QStringList({"forward", "saveas", "savetocloud", "close"}));
    // Maps both corners instead of only moving the origin. QRect's bottomRight() is the last pixel
    // inside, so the size comes through unchanged.
    const auto local = [&bar](const QRect &global) {
        return QRect(bar.mapFromGlobal(global.topLeft()), bar.mapFromGlobal(global.bottomRight()));
    };
    QCOMPARE(local(items[0].rect).left(), forwardIconLeft);
    QCOMPARE(local(items[0].rect).size(), QSize(18, 18));
    QCOMPARE(local(items[1].rect).left(), saveAsIconLeft);
    QCOMPARE(local(items[3].rect).left(), closeLeft);
    QCOMPARE(local(items[3].rect).width(), 20);
    // Every icon sits in the bar's height, the three on one line.
    QCOMPARE(local(items[0].rect).center().y(), local(items[2].rect).center().y());
    QVERIFY(bar.rect().contains(local(items[2].rect)));
}

void TestMultiSelect::longLabelsAreElided()
{
    const auto labels = [](int width) {
        MultiSelectWidget bar;
        bar.resize(width, bar.minimumHeight());
        // Rendering into a recorder yields the strings as they were drawn, after eliding, without
        // needing a window on screen.
        PaintRecorder recorder(bar.size());
        bar.render(&recorder);
        return recorder.textStrings();
    };
    // At this width a cell is 262 pixels, 40 of which are kept free as in the narrow case, so the
    // label has 222 and every text fits whole.
    QCOMPARE(labels(1000), QStringList({"ID_MsgSelect_Forward", "ID_SaveAs", "ID_savetocloud"}));
    // 300 pixels leave a cell of 78 and a label of 38.
    const QStringList narrow = labels(300);
    // Margins of 32 (77 * 300 / 713, cut) leave 236, a third of which is 78; less 40 that makes
    // the 38 checked below.
    QCOMPARE(narrow.size(), 3);
    QFont font;
    // Has to match the size the bar draws its labels in, or the widths measured below would say
    // nothing about the drawn text.
    font.setPixelSize(13);
    for (const QString &label : narrow) {
        QVERIFY2(label.endsWith(QChar(0x2026)), qPrintable(label));
        QVERIFY(QFontMetrics(font).horizontalAdvance(label) <= 38);
    }
}

void TestMultiSelect::nothingIsHitBeforeTheFirstPaint()
{
    MultiSelectWidget bar;
    bar.resize(713, bar.minimumHeight());
    // The bar is never shown or painted here, so it has no hit rectangles yet.
    QVERIFY(bar.getMenuItemUIInfo().isEmpty());
    QSignalSpy forward(&bar, &MultiSelectWidget::batchForward);
    QSignalSpy close(&bar, &MultiSelectWidget::closeSelectWidget);
    // Where the forward circle and the close icon will be.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(170, bar.height() / 2));
    // At 713 the forward circle spans 146 to 194, with its middle at 170, and the close icon spans
    // 643 to 663, with its middle at 653. Both clicks would count after a paint.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(653, bar.height() / 2));
    QCOMPARE(forward.count() + close.count(), 0);
    QVERIFY(bar.minimumHeight() > 78);
}

void TestMultiSelect::hitAreas_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("forward") << "forward" << QPoint() << "batchForward";
    QTest::newRow("save as") << "saveas" << QPoint() << "batchSaveAs";
    QTest::newRow("cloud") << "savetocloud" << QPoint() << "batchSaveTocloud";
    QTest::newRow("close") << "close" << QPoint() << "closeSelectWidget";
    // The circle's edge counts; its label below it and the space beside it do not.
    QTest::newRow("circle's edge") << "saveas" << QPoint(0, -23) << "batchSaveAs";
    // 24 reaches the circle's lower edge, and a further 16 lands in the label.
    QTest::newRow("label") << "saveas" << QPoint(0, 24 + 10 + 6) << "";
    // The circles' centres are a cell of 186 pixels apart, so 60 to the right is past this circle
    // and still far short of the next one, which begins at about 162.
    QTest::newRow("between circles") << "saveas" << QPoint(60, 0) << "";
    // The close icon has no circle around it: it is 20 pixels wide, so 14 left of its centre is
    // already outside.
    QTest::newRow("beside close") << "close" << QPoint(-14, 0) << "";
}

void TestMultiSelect::hitAreas()
{
    QFETCH(QString, item);
    QFETCH(QPoint, offset);
    QFETCH(QString, expected);

    MultiSelectWidget bar;
    bar.resize(713, bar.minimumHeight());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.repaint();
    QStringList emitted;
    // All four signals write into one list, so the final comparison also catches a click that sets
    // off a second action or the wrong one.
    connect(&bar, &MultiSelectWidget::batchForward, this, [&]() { emitted << "batchForward"; });
    connect(&bar, &MultiSelectWidget::batchSaveAs, this, [&]() { emitted << "batchSaveAs"; });
    connect(&bar, &MultiSelectWidget::batchSaveTocloud, this, [&]() { emitted << "batchSaveTocloud"; });
    connect(&bar, &MultiSelectWidget::closeSelectWidget, this, [&]() { emitted << "closeSelectWidget"; });

    const QPoint at = itemCentre(&bar, item) + offset;
    // A move without a button is sent by hand, since the cursor has to change on hovering, before
    // any click. Cursor and click are checked at the same point so that the two cannot disagree
    // about what can be hit.
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    QCOMPARE(bar.cursor().shape(), expected.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(emitted, expected.isEmpty() ? QStringList() : QStringList{expected});
}

// ---- Entering, ticking, leaving ----

void TestMultiSelect::entering_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("enters");
    QTest::newRow("sent") << int(ChatMsg::Sent) << true;
    // Only the user's own message has its status varied; the three before it stay as storeRun()
    // made them.
    QTest::newRow("sending") << int(ChatMsg::Sending) << false;
    QTest::newRow("failed") << int(ChatMsg::SendFailed) << false;
}

void TestMultiSelect::entering()
{
    QFETCH(int, status);
    QFETCH(bool, enters);

    storeRun(Group, 10001, 10003);
    ChatMsg own = text(Group, 10004, EngineFixture::MyUid);
    own.setSentStatus(ChatMsg::SentStatus(status));
    store(own);
    m_page->open(Group);
    if (enters) {
        enter(10004);
    } else {
        // An unsent message's menu offers no multi-select.
        const QStringList entries = openMenu(10004, QString());
        // Proves that the menu did open. An empty list would pass the next check without showing
        // anything.
        QVERIFY(entries.contains(QStringLiteral("ID_Copy")));
        QVERIFY(!entries.contains(MultiSelectEntry));
    }

    QCOMPARE(ImSignalObject::instance()->isMultiSelecting(), enters);
    // isVisibleTo() asks whether the widget would show if the page did, so the answer does not
    // depend on the page's window being on screen.
    QCOMPARE(bar()->isVisibleTo(m_page->widget()), enters);
    QCOMPARE(composerHolder()->isVisibleTo(m_page->widget()), !enters);
    QCOMPARE(m_page->item(10004)->checkState(), enters ? Qt::Checked : Qt::Unchecked);
    // Entering is reported as an operation exactly once, and opening the menu alone reports
    // nothing.
    QCOMPARE(operationLabels(), enters ? QStringList{"多选"} : QStringList());
}

void TestMultiSelect::aRealClickTicksAndUnticksARow()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    enter(10003);
    auto *view = m_page->widget()->findChild<ChatMsgView *>();
    const auto click = [&](quint64 msgID) {
        const QModelIndex row = m_page->rowOf(msgID);
        view->scrollTo(row);
        QCoreApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
    };
    // The row entered on is already ticked, so a first click ticks 10002 while a click on 10003
    // takes its tick away. The forward below shows that the selection followed the check boxes.
    click(10002);
    QCOMPARE(m_page->item(10002)->checkState(), Qt::Checked);
    click(10003);
    QCOMPARE(m_page->item(10003)->checkState(), Qt::Unchecked);

    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));
    QCOMPARE(callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages"), QStringList{"10002"});
}

void TestMultiSelect::limitOfFiftyAndAFreedPlace()
{
    m_page->open(Group);
    // The page is open before the texts arrive, so they are added to it live. There are more than
    // 50, which leaves rows to try beyond the limit.
    receiveTexts(10001, 10052);
    enter(10001);
    // The row entered on counts as the first, so these 49 bring the selection to exactly 50, which
    // is still allowed and shows no popup.
    for (quint64 msgID = 10002; msgID <= 10050; ++msgID)
        m_page->ask(msgID, ChatItemModelRole::ItemCheckStateChangeRole);
    QCOMPARE(m_page->item(10050)->checkState(), Qt::Checked);
    QVERIFY(popups().isEmpty());

    // The 51st is refused: the row stays unticked and the popup names the limit.
    m_page->ask(10051, ChatItemModelRole::ItemCheckStateChangeRole);
    QCOMPARE(m_page->item(10051)->checkState(), Qt::Unchecked);
    QCOMPARE(popups(), QStringList{"ID_MsgSelect_MaxSelectTip(50)"});

    // Unticking one makes 49, so the row just refused now goes in as the 50th, and the popup count
    // below stays at the one from before.
    m_page->ask(10020, ChatItemModelRole::ItemCheckStateChangeRole);
    m_page->ask(10051, ChatItemModelRole::ItemCheckStateChangeRole);
    QCOMPARE(m_page->item(10020)->checkState(), Qt::Unchecked);
    QCOMPARE(m_page->item(10051)->checkState(), Qt::Checked);
    QCOMPARE(popups().size(), 1);

    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));
    const QStringList forwarded =
        callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages").value(0).split(',');
    // 10001 to 10051 without 10020 is 50 ids. The list is in id order, so 10051, ticked last, also
    // stands last.
    QCOMPARE(forwarded.size(), 50);
    QVERIFY(!forwarded.contains("10020"));
    QCOMPARE(forwarded.last(), QStringLiteral("10051"));
}

void TestMultiSelect::recalledMessageFreesItsPlace()
{
    m_page->open(Group);
    receiveTexts(10001, 10051);
    enter(10001);
    for (quint64 msgID = 10002; msgID <= 10050; ++msgID)
        m_page->ask(msgID, ChatItemModelRole::ItemCheckStateChangeRole);
    // The 50 places are taken when a ticked message is recalled. If it kept its place, ticking
    // 10051 would be refused with the limit popup, though the user would see only 49 ticked rows.
    QVERIFY(ChatEngine::instance()->recallMessage(Group, 10030));
    settle();
    m_page->ask(10051, ChatItemModelRole::ItemCheckStateChangeRole);
    QCOMPARE(m_page->item(10051)->checkState(), Qt::Checked);
    QVERIFY(popups().isEmpty());
}

void TestMultiSelect::closeBringsTheComposerBack()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    enter(10002);
    m_page->ask(10003, ChatItemModelRole::ItemCheckStateChangeRole);
    clickBar(QStringLiteral("close"));

    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
    QVERIFY(!bar()->isVisibleTo(m_page->widget()));
    QVERIFY(composerHolder()->isVisibleTo(m_page->widget()));
    QCOMPARE(m_page->item(10002)->checkState(), Qt::Unchecked);
    QCOMPARE(m_page->item(10003)->checkState(), Qt::Unchecked);

    // A new multi-select starts empty.
    enter(10001);
    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));
    // Ticks left over from the first round would show up here as 10002 and 10003 next to 10001.
    QCOMPARE(callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages"), QStringList{"10001"});
}

// Multi-select belongs to a page, while ImSignalObject is shared by all pages. A second page
// ending its own must neither clear the shared state nor touch the first page's ticks.
void TestMultiSelect::anotherPageLeavesThisOneInMultiSelect()
{
    storeRun(Group, 10001, 10003);
    storeRun(OtherGroup, 10001, 10002);
    m_page->open(Group);
    enter(10002);
    // A detached window's page opens conversations, multi-selects and leaves its own meanwhile.
    ChatPage other;
    other.open(OtherGroup);
    other.open(Group);
    other.rightClick(10001);
    // Calls the menu's slot by name instead of answering the menu, so the second page enters
    // without a modal loop.
    QMetaObject::invokeMethod(other.widget(), "onMenuActionSelect");
    QVERIFY(other.model()->isMultiSelecting());
    // Going to another conversation, and then to none, are two ways for the second page to leave
    // its multi-select.
    other.open(OtherGroup);
    other.open(KivEngine::ClusterID());

    // This page still multi-selects: the bar, ticks by click, no message menu.
    QVERIFY(ImSignalObject::instance()->isMultiSelecting());
    QVERIFY(bar()->isVisibleTo(m_page->widget()));
    QVERIFY(!composerHolder()->isVisibleTo(m_page->widget()));
    QCOMPARE(m_page->item(10002)->checkState(), Qt::Checked);
    clickRow(10003);
    QCOMPARE(m_page->item(10003)->checkState(), Qt::Checked);
    QSignalSpy menus(m_page->model(), &ChatMsgViewModel::showMenu);
    m_page->rightClick(10003);
    // While this page multi-selects, a right click must not ask for the message menu. The same
    // click on the other page must, so the check cannot rest on the shared state alone.
    QCOMPARE(menus.count(), 0);
    // The other page's rows are no ticked rows: its menu opens.
    other.open(Group);
    QSignalSpy otherMenus(other.model(), &ChatMsgViewModel::showMenu);
    other.rightClick(10003);
    QCOMPARE(otherMenus.count(), 1);

    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));
    // Only this page's own ticks are forwarded; 10001, chosen on the other page, is not among
    // them.
    QCOMPARE(callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages"), QStringList{"10002,10003"});
    // With the other page already out, the end of this one is what clears the shared state.
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
}

void TestMultiSelect::leavingACourseEndsItsMultiSelect_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("ends");
    // Losing a course takes the page out of multi-select and unticks its rows; losing a group
    // changes neither, so the user keeps the bar and the selection.
    QTest::newRow("a course left") << Course << true;
    QTest::newRow("a group left: the bar stays") << Group << false;
}

void TestMultiSelect::leavingACourseEndsItsMultiSelect()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, ends);
    storeRun(id, 10001, 10003);
    m_page->open(id);
    enter(10002);
    m_page->ask(10003, ChatItemModelRole::ItemCheckStateChangeRole);
    // The cluster is removed while it is open and two rows are ticked. settle() lets the page take
    // in the change before its state is read.
    ContactsEngine::instance()->removeCluster(id);
    settle();

    QCOMPARE(ImSignalObject::instance()->isMultiSelecting(), !ends);
    QCOMPARE(m_page->model()->isMultiSelecting(), !ends);
    QCOMPARE(bar()->isVisibleTo(m_page->widget()), !ends);
    QCOMPARE(composerHolder()->isVisibleTo(m_page->widget()), ends);
    QCOMPARE(m_page->item(10002)->checkState(), ends ? Qt::Unchecked : Qt::Checked);
    QCOMPARE(m_page->item(10003)->checkState(), ends ? Qt::Unchecked : Qt::Checked);
}

// ---- Forward ----

void TestMultiSelect::forwardInMessageIdOrder()
{
    storeRun(Group, 10001, 10004);
    store(fileMsg(Group, 10005, ChatMsgType::File, QStringLiteral("plan.pdf"), 501, 0));
    m_page->open(Group);
    enter(10004);
    // Ticked out of order on purpose, and with a file among the texts: 10004, 10005, 10001, 10003
    // must go out sorted by id. 10002 is never ticked and must stay out.
    for (quint64 msgID : {10005, 10001, 10003})
        m_page->ask(msgID, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));

    QCOMPARE(callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages"),
             QStringList{"10001,10003,10004,10005"});
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
    QVERIFY(composerHolder()->isVisibleTo(m_page->widget()));
}

void TestMultiSelect::forwardCancelledStaysInMultiSelect()
{
    storeRun(Group, 10001, 10002);
    m_page->open(Group);
    enter(10001);
    ShareToChatTool::instance()->setMultiShareAnswer(false);
    ModalAnswerer answers;
    clickBar(QStringLiteral("forward"));
    QVERIFY(ImSignalObject::instance()->isMultiSelecting());
    QCOMPARE(m_page->item(10001)->checkState(), Qt::Checked);
    // The same selection goes when the user goes ahead.
    ShareToChatTool::instance()->setMultiShareAnswer(true);
    clickBar(QStringLiteral("forward"));
    // Two calls with the same list: the cancelled attempt reached the share tool too, and it left
    // the selection unchanged for the second.
    QCOMPARE(callArgs(ShareToChatTool::instance()->recorder(), "shareMultiMessages"),
             QStringList({"10001", "10001"}));
}

// ---- What the saves take ----

void TestMultiSelect::selections_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("names");
    // These two columns hold positions in the row's own list, not message ids: {0, 3} means the
    // first and fourth message are taken.
    QTest::addColumn<QList<int>>("saveAs");
    QTest::addColumn<QList<int>>("cloud");

    const int file = int(ChatMsgType::File);
    const int image = int(ChatMsgType::Image);
    const int homework = int(ChatMsgType::Homework);
    const int txt = int(ChatMsgType::Text);
    // A kivppt file can go to the cloud disk but not into a folder; pictures can do both and text
    // neither.
    QTest::newRow("two pictures, a kivppt file, a text")
        << QList<int>{image, file, txt, image} << QStringList{"", "deck.kivppt", "", ""} << QList<int>{0, 3}
        << QList<int>{0, 1, 3};
    // A kivdoc file is taken by neither save, and its ending is matched whatever its case.
    // Homework goes only to the cloud, even with a plain docx name.
    QTest::newRow("kivdoc, kivppt, homework")
        << QList<int>{file, file, homework} << QStringList{"a.KIVDOC", "b.kivppt", "task.docx"} << QList<int>{}
        << QList<int>{1, 2};
    // A name without an ending counts as a plain file and is taken by both.
    QTest::newRow("plain files") << QList<int>{file, file} << QStringList{"a.pdf", "notes"} << QList<int>{0, 1}
                                 << QList<int>{0, 1};
    QTest::newRow("text only") << QList<int>{txt, txt} << QStringList{"", ""} << QList<int>{} << QList<int>{};
}

void TestMultiSelect::selections()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, saveAs);
    QFETCH(QList<int>, cloud);

    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < types.size(); ++i) {
        const auto type = ChatMsgType(types[i]);
        // Ids follow the list's positions, which lets positions() turn a taken message back into
        // its index by subtracting 10001.
        const quint64 msgID = 10001 + quint64(i);
        msgs.push_back(std::make_shared<ChatMsg>(
            type == ChatMsgType::Image ? imageMsg(Group, msgID, Peer, QStringLiteral("f%1").arg(i))
            : type == ChatMsgType::Text ? text(Group, msgID)
                                        : fileMsg(Group, msgID, type, names[i], 700 + quint64(i), 0)));
    }
    const auto positions = [&msgs](const std::vector<ChatMsgPtr> &taken) {
        QList<int> out;
        for (const ChatMsgPtr &msg : taken)
            out << int(msg->msgID() - 10001);
        return out;
    };
    QCOMPARE(positions(MessageBatchActions::takenForSaveAs(msgs)), saveAs);
    QCOMPARE(positions(MessageBatchActions::takenForCloud(msgs)), cloud);
}

void TestMultiSelect::shareIdList()
{
    // Through the page: a kivppt file, a kivdoc file and a homework ask to save 2, and the task
    // gets their two share ids.
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("deck.kivppt"), 801, 0));
    store(fileMsg(Group, 10002, ChatMsgType::File, QStringLiteral("doc.kivdoc"), 802, 0));
    store(fileMsg(Group, 10003, ChatMsgType::Homework, QStringLiteral("task.docx"), 803, 0));
    store(text(Group, 10004));
    m_page->open(Group);
    enter(10004);
    // Ticked from the highest id down, so the share ids below also show that the task is put in
    // message order: 801 for 10001, then 803 for 10003. The kivdoc's 802 and the text drop out.
    for (quint64 msgID : {10003, 10002, 10001})
        m_page->ask(msgID, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    // Answers are used in the order they are queued: first the box telling how many will be saved,
    // then the folder dialog.
    answers.answerDialog(KivMessageBox::Ok);
    answers.answerDialog(QDialog::Accepted);
    clickBar(QStringLiteral("savetocloud"));

    QCOMPARE(answers.asked(KivModal::Kind::Dialog).value(0).text, QStringLiteral("ID_MsgSelect_SaveNumTip(2)"));
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).value(0).properties.value("NotCanCloseByNembrix"), QVariant(true));
    const QList<EngineCall> tasks = FileTransferManager::instance()->recorder().calls("batchSaveToCloud");
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks[0].args[0].toString(), QStringLiteral("801,803"));
    QCOMPARE(CloudFolderSelectWidget::recorder().calls("made").value(0).args, QVariantList({0, 0}));
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
}

// ---- Save as ----

void TestMultiSelect::saveAsWritesTheFilesAndTellsOnlyItsOwnPage()
{
    const QString source = m_dir->filePath(QStringLiteral("cache/plan.pdf"));
    QVERIFY(writeFile(source, "plan"));
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("plan.pdf"), 901, 0, source));
    // This second file is never written, so its source path leads nowhere and exactly one of the
    // two copies fails.
    store(fileMsg(Group, 10002, ChatMsgType::File, QStringLiteral("gone.pdf"), 902, 0,
                  m_dir->filePath(QStringLiteral("cache/gone.pdf"))));
    store(text(Group, 10003));
    // A second page on the same conversation, as in a detached window.
    ChatPage other;
    // The second page would see the same result from the engine, so it is the one that could
    // wrongly show a popup of its own.
    other.open(Group);
    m_page->open(Group);
    enter(10003);
    m_page->ask(10002, ChatItemModelRole::ItemCheckStateChangeRole);
    m_page->ask(10001, ChatItemModelRole::ItemCheckStateChangeRole);

    const QString folder = m_dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Ok);
    answers.answerFiles({folder});
    clickBar(QStringLiteral("saveas"));

    // Three rows are ticked but the count is 2, since the text is not something to save.
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).value(0).text, QStringLiteral("ID_MsgSelect_SaveNumTip(2)"));
    QCOMPARE(answers.fileRequests().value(0).kind, KivModal::FileKind::ExistingDirectory);
    QCOMPARE(answers.fileRequests().value(0).dir, KivSettings::instance()->getSaveAsFilesPath());
    // Multi-select ends without waiting for the engine.
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
    // No result is known yet at this point; the popup appears only once settle() has let the
    // engine finish.
    QVERIFY(popups().isEmpty());
    settle();
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("plan.pdf"))), QByteArray("plan"));
    const QList<SimpleMessagePopup::Shown> shown = SimpleMessagePopup::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("ID_MsgSelect_PartSavingFailed"));
    // One popup, with this page as its parent, shows that the page which started the save told the
    // result and the other stayed silent.
    QCOMPARE(shown[0].parent.data(), static_cast<QWidget *>(m_page->widget()));
    QCOMPARE(shown[0].msecs, 3000);
}

void TestMultiSelect::saveAsCancelledAtTheFolderStays()
{
    store(imageMsg(Group, 10001, Peer, QStringLiteral("pic")));
    store(text(Group, 10002));
    m_page->open(Group);
    enter(10002);
    {
        // Text alone: the box, and multi-select stays.
        ModalAnswerer answers;
        clickBar(QStringLiteral("saveas"));
        QCOMPARE(answers.asked(KivModal::Kind::Dialog).value(0).text, QStringLiteral("ID_MsgSelect_SaveAsNoFileTip"));
        QVERIFY(answers.fileRequests().isEmpty());
    }
    m_page->ask(10001, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Ok);
    // An empty list of files is how the folder choice is cancelled.
    answers.answerFiles({});
    clickBar(QStringLiteral("saveas"));
    QCOMPARE(answers.fileRequests().size(), 1);
    QVERIFY(ImSignalObject::instance()->isMultiSelecting());
    // Cancelling has to stop before the engine is asked, not just keep the bar: no batchSaveAs
    // call may be recorded.
    QVERIFY(ChatEngine::instance()->recorder().calls("batchSaveAs").isEmpty());
    QCOMPARE(m_page->item(10001)->checkState(), Qt::Checked);
}

// ---- Save to the cloud disk ----

void TestMultiSelect::cloudSaveRequestsTheTaskAndCountsItsAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("popup");
    // Whether the save is reported as an operation. That depends on the service accepting the
    // task, not on how many items were saved, so "none" is still reported while "refused" is not.
    QTest::addColumn<bool>("tracked");

    const auto body = [](const QJsonDocument &doc) { return doc.toJson(QJsonDocument::Compact); };
    // Two messages are sent in each row, and the result is the number of items with errNo 0 set
    // against those two: 2 gives saved, 1 gives partly failed, 0 gives all failed.
    QTest::newRow("both saved") << body(cloudReply({0, 0})) << 200 << "ID_ChatMsg_Saved" << true;
    QTest::newRow("one of two") << body(cloudReply({0, 7})) << 200 << "ID_MsgSelect_PartSavingFailed" << true;
    QTest::newRow("none") << body(cloudReply({3, 7})) << 200 << "ID_MsgSelect_AllSavingFailed" << true;
    // Items the reply does not name were not saved.
    QTest::newRow("one item named") << body(cloudReply({0})) << 200 << "ID_MsgSelect_PartSavingFailed" << true;
    QTest::newRow("empty data") << body(cloudReply({})) << 200 << "ID_MsgSelect_AllSavingFailed" << true;
    QTest::newRow("no data") << QByteArray(R"({"error_info":{"errno":1}})") << 200 << "ID_MsgSelect_AllSavingFailed"
                             << true;
    // A refused or failed task is told too.
    QTest::newRow("refused") << body(cloudReply({0, 0}, 40001)) << 200 << "ID_MsgSelect_AllSavingFailed" << false;
    // The body is not JSON either, so nothing about single items can be read from it.
    QTest::newRow("server error") << QByteArray("oops") << 500 << "ID_MsgSelect_AllSavingFailed" << false;
}

void TestMultiSelect::cloudSaveRequestsTheTaskAndCountsItsAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, popup);
    QFETCH(bool, tracked);

    m_server->setReply(FileTransferManager::BatchSaveToCloudPath, reply, status);
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("a.pdf"), 611, 0));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("pic")));
    store(text(Group, 10003));
    m_page->open(Group);
    enter(10003);
    m_page->ask(10002, ChatItemModelRole::ItemCheckStateChangeRole);
    m_page->ask(10001, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Ok);
    // The second dialog is driven by hand, because the test needs a particular folder to be
    // chosen. The picker's own OK closes the dialog, and its result is then passed on as the
    // answer.
    answers.answerDialog([](QDialog *dialog) {
        auto *picker = dialog->findChild<CloudFolderSelectWidget *>();
        picker->choose(102);
        picker->clickOk();
        return dialog->result();
    });
    clickBar(QStringLiteral("savetocloud"));
    // Multi-select is over as soon as the dialogs are, before the server's answer has been
    // handled.
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
    // The reply comes through a real local HTTP connection, so the popup is waited for rather than
    // expected at once.
    QTRY_COMPARE(popups(), QStringList{popup});

    const QList<LoopbackHttpRequest> requests = m_server->requestsTo(FileTransferManager::BatchSaveToCloudPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].form.value("folderId"), QStringLiteral("102"));
    // The picture has no share id and is sent as 0, which keeps one entry per message: 611 for
    // 10001, 0 for 10002. The ticked text 10003 is left out.
    QCOMPARE(requests[0].form.value("shareIds"), QStringLiteral("611,0"));
    // One event per message of the task, in id order, sharing one multi-select id.
    QList<QMap<QString, QVariant>> saves;
    // Entering multi-select is recorded under the same event name, so the saves are picked out by
    // their operation type.
    for (const auto &event : events(QStringLiteral("MessageOperation"))) {
        if (event.value("operation_type") == QStringLiteral("多选-保存至云盘"))
            saves << event;
    }
    QCOMPARE(saves.size(), tracked ? 2 : 0);
    if (tracked) {
        QCOMPARE(saves[0].value("msg_id").toString(), QStringLiteral("10001"));
        QCOMPARE(saves[1].value("msg_id").toString(), QStringLiteral("10002"));
        // Checked first because two missing ids would also be equal in the comparison that
        // follows.
        QVERIFY(!saves[0].value("multiselect_id").toString().isEmpty());
        QCOMPARE(saves[0].value("multiselect_id"), saves[1].value("multiselect_id"));
    }
}

void TestMultiSelect::cloudResultOfAnotherPageIsIgnored()
{
    m_server->setReply(FileTransferManager::BatchSaveToCloudPath, cloudReply({0}));
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("a.pdf"), 611, 0));
    store(text(Group, 10002));
    ChatPage other;
    other.open(Group);
    m_page->open(Group);
    enter(10002);
    m_page->ask(10001, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Ok);
    answers.answerDialog(QDialog::Accepted);
    clickBar(QStringLiteral("savetocloud"));
    QTRY_COMPARE(popups().size(), 1);
    // The wait above ends with the first popup. This gives the other page time to show one as well
    // before the count is taken again.
    settle();
    const QList<SimpleMessagePopup::Shown> shown = SimpleMessagePopup::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].parent.data(), static_cast<QWidget *>(m_page->widget()));
    QCOMPARE(shown[0].msecs, 3000);
}

void TestMultiSelect::cloudDialogCancelledStays()
{
    store(fileMsg(Group, 10001, ChatMsgType::File, QStringLiteral("a.pdf"), 611, 0));
    store(text(Group, 10002));
    m_page->open(Group);
    enter(10002);
    {
        // With only a text ticked there is nothing to save, so the user gets a box saying so, and
        // multi-select goes on for the next attempt.
        ModalAnswerer answers;
        clickBar(QStringLiteral("savetocloud"));
        QCOMPARE(answers.asked(KivModal::Kind::Dialog).value(0).text,
                 QStringLiteral("ID_MsgSelect_SaveToCloudNoFileTip"));
    }
    m_page->ask(10001, ChatItemModelRole::ItemCheckStateChangeRole);
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Ok);
    answers.answerDialog(QDialog::Rejected);
    clickBar(QStringLiteral("savetocloud"));
    // Both the box with the count and the folder dialog came up, so it was the second that was
    // turned down.
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 2);
    QVERIFY(ImSignalObject::instance()->isMultiSelecting());
    // Nothing at all may reach the transfer manager: the task is made only after the folder has
    // been accepted.
    QVERIFY(FileTransferManager::instance()->recorder().calls().isEmpty());
}

QTEST_MAIN(TestMultiSelect)
#include "tst_multiselect.moc"
