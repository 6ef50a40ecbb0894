// The message view: older pages against the top, newer ones at the bottom, copying the selected
// text, the rows' on-screen flags and the unread divider.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ViewFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/MessageStickWidget.h>
#include <KivChat/messageview/SWTipWidget.h>
#include <KivChat/messageview/ToolItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivCommon/ImSignalObject.h>
#include <KivTouchSupport/KivGesture.h>

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QScrollEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using ViewFixture::ViewPage;

namespace {

// Whether the model was asked for older messages: its More row is loading them.
bool olderAsked(const ViewPage &page)
{
    const auto *more = qobject_cast<const ChatMessageMoreItem *>(page.item(0));
    return more && more->isLoading();
}

bool sendScroll(QWidget *viewport, QScrollEvent::ScrollState state, qreal y)
{
    QScrollEvent event(QPointF(0, y), QPointF(), state);
    return QApplication::sendEvent(viewport, &event);
}

// The group's messages up to newest, opened on a shown page.
void openGroup(ViewPage &page, quint64 newest)
{
    storeRun(Group, 10001, newest);
    page.show();
    page.open(Group);
}

// Where the bubble of another member's message starts: the row's margin and the avatar's column.
constexpr int BubbleLeft = 22 + 44;

// A class notice of the group, which its row marks read once it has been on screen.
ChatMsg noticeMsg(quint64 msgID)
{
    ChatMsg msg = text(Group, msgID);
    msg.setType(ChatMsgType::ClusterNotice);
    msg.setOriginnalType(ChatMsgType::ClusterNotice);
    msg.setContent(QStringLiteral(R"({"noticeContent":"Bring a coat","isConfirm":0})"));
    return msg;
}

int rowOfID(const ViewPage &page, quint64 msgID)
{
    for (int row = 0; row < page.model()->rowCount(); ++row) {
        const ChatMessageItem *item = page.item(row);
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msgID)
            return row;
    }
    return -1;
}

bool readByItsRow(const ViewPage &page, quint64 msgID)
{
    const ChatMessageItem *item = page.item(rowOfID(page, msgID));
    return item && item->constChatMessage()->decodeFromExtra(QStringLiteral("hasRead"), false).toBool();
}

quint64 lastRowID(const ViewPage &page)
{
    const ChatMessageItem *item = page.item(page.model()->rowCount() - 1);
    return item && item->constChatMessage() ? item->constChatMessage()->msgID() : 0;
}

} // namespace

class TestMsgView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void wheelAtTheTopAsksOnEverySecondUpwardEvent_data();
    void wheelAtTheTopAsksOnEverySecondUpwardEvent();
    void aTouchDragAgainstTheTopAsksOnceAndHoldsEveryView();
    void theBottomReachedLoadsTheNextNewerPage();
    void draggingBelowTheListJumpsToItsEnd_data();
    void draggingBelowTheListJumpsToItsEnd();
    void copyPutsEverySelectedRowOnTheClipboard_data();
    void copyPutsEverySelectedRowOnTheClipboard();
    void copyWithoutSelectedTextLeavesTheClipboard();
    void everyRowLearnsWhetherItIsOnScreen();
    void aDividerOnScreenHidesTheUnreadButtons_data();
    void aDividerOnScreenHidesTheUnreadButtons();
    void rowsKeepTheirPlacesAsRowsComeAndGo();
    void aResizeOfALongListKeepsTheRowsInViewWhereTheyStand_data();
    void aResizeOfALongListKeepsTheRowsInViewWhereTheyStand();
    void aRowOnScreenThatGrowsIsBroughtIntoView_data();
    void aRowOnScreenThatGrowsIsBroughtIntoView();
    void anArrivalFollowsTheUserOrCountsOnTheNewButton_data();
    void anArrivalFollowsTheUserOrCountsOnTheNewButton();
    void rowsCountAsSeenOnlyOnScreen_data();
    void rowsCountAsSeenOnlyOnScreen();
    void theFirstRowComesOutFromUnderTheBarsOverTheList_data();
    void theFirstRowComesOutFromUnderTheBarsOverTheList();
    void aRowThatChangesSizeIsMeasuredAgainWhateverAnnouncedIt();
    void aRowThatGrowsThroughARepaintIsFollowedAtTheBottom_data();
    void aRowThatGrowsThroughARepaintIsFollowedAtTheBottom();
    void theJumpBelowTheListCountsNothingUntilTheNextStep();
    void aDividerOnScreenWithoutButtonsAsksNothing();
    void aVoiceRowThatChangesSizeStaysWhereItIs();
    void theMessagesModuleBackOnAnotherTabCountsNoRow();
    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
    void focusAndSelectionEventsNameTheRow();

private:
    IdTexts m_texts;
};

void TestMsgView::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestMsgView::init()
{
    addSchool();
}

void TestMsgView::wheelAtTheTopAsksOnEverySecondUpwardEvent_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<QString>("wheel");
    QTest::addColumn<int>("askingEvent"); // 1-based; 0: none asks

    // A list taller than the page: a downward event leaves the top.
    QTest::newRow("the first upward event never asks") << 400 << true << "up" << 0;
    QTest::newRow("the second does") << 400 << true << "up up" << 2;
    QTest::newRow("away from the top nothing counts") << 400 << false << "up up up" << 0;
    // A list shorter than the page stands at its top whatever the wheel does.
    QTest::newRow("short list: the second upward event asks") << 3000 << true << "up up" << 2;
    QTest::newRow("short list: a downward event flips the turn") << 3000 << true << "down up" << 2;
    QTest::newRow("short list: up down up asks nothing") << 3000 << true << "up down up" << 0;
    QTest::newRow("short list: two downward flips") << 3000 << true << "up down down up" << 4;
}

void TestMsgView::wheelAtTheTopAsksOnEverySecondUpwardEvent()
{
    QFETCH(int, pageHeight);
    QFETCH(bool, atTop);
    QFETCH(QString, wheel);
    QFETCH(int, askingEvent);

    storeRun(Group, 10001, 10100);
    ViewPage page;
    page.widget()->resize(ViewFixture::PageWidth, pageHeight);
    page.show();
    page.open(Group);
    QVERIFY(qobject_cast<ChatMessageMoreItem *>(page.item(0)));
    if (atTop)
        page.view()->scrollToTop();
    else
        page.view()->scrollToBottom();
    QCOMPARE(page.view()->verticalScrollBar()->maximum() == 0, pageHeight > 400);

    int asked = 0;
    const QStringList events = wheel.split(QLatin1Char(' '));
    for (int i = 0; i < events.size() && asked == 0; ++i) {
        page.wheel(events.at(i) == QLatin1String("up") ? 1 : -1);
        if (olderAsked(page))
            asked = i + 1;
    }
    QCOMPARE(asked, askingEvent);
}

void TestMsgView::aTouchDragAgainstTheTopAsksOnceAndHoldsEveryView()
{
    ViewPage page;
    openGroup(page, 10100);
    ViewPage other;
    other.show();
    other.open(Group);
    QCOMPARE(KivGesture::grabbedTypes(page.view()->viewport()), int(KivGesture::KineticScroll));

    QWidget *viewport = page.view()->viewport();
    QScrollBar *bar = page.view()->verticalScrollBar();
    sendScroll(viewport, QScrollEvent::ScrollStarted, 300);
    QVERIFY(sendScroll(viewport, QScrollEvent::ScrollUpdated, 100));
    QCOMPARE(bar->value(), 100);
    QVERIFY(!olderAsked(page));

    // The content reaches its top: one request, which shows the loading More row at the top, and
    // the rest of the gesture is held there.
    QVERIFY(sendScroll(viewport, QScrollEvent::ScrollUpdated, 0));
    QVERIFY(olderAsked(page));
    QCOMPARE(bar->value(), 0);
    QVERIFY(sendScroll(viewport, QScrollEvent::ScrollUpdated, 80));
    QCOMPARE(bar->value(), 0);
    const int otherValue = other.view()->verticalScrollBar()->value();
    QVERIFY(sendScroll(other.view()->viewport(), QScrollEvent::ScrollUpdated, 80));
    QCOMPARE(other.view()->verticalScrollBar()->value(), otherValue);

    // A new gesture moves the list again.
    sendScroll(viewport, QScrollEvent::ScrollStarted, 0);
    QVERIFY(sendScroll(viewport, QScrollEvent::ScrollUpdated, 80));
    QCOMPARE(bar->value(), 80);
    sendScroll(viewport, QScrollEvent::ScrollFinished, 80);
}

void TestMsgView::theBottomReachedLoadsTheNextNewerPage()
{
    ViewPage page;
    openGroup(page, 10200);
    page.model()->locateMsg(10050);
    settle();
    QCOMPARE(lastRowID(page), 10065u);

    QSignalSpy over(page.model(), &ChatMsgViewModel::scrollDownProcessOver);
    page.view()->scrollToBottom();
    settle();
    QCOMPARE(over.count(), 1);
    QCOMPARE(lastRowID(page), 10095u);
}

void TestMsgView::draggingBelowTheListJumpsToItsEnd_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("cursorBelow"); // pixels below the view's bottom edge
    QTest::addColumn<bool>("jumps");
    QTest::newRow("held below the view") << true << 30 << true;
    QTest::newRow("held inside the view") << true << -30 << false;
    QTest::newRow("not held") << false << 30 << false;
}

void TestMsgView::draggingBelowTheListJumpsToItsEnd()
{
    QFETCH(bool, held);
    QFETCH(int, cursorBelow);
    QFETCH(bool, jumps);

    ViewPage page;
    openGroup(page, 10060);
    ChatMsgView *view = page.view();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() - 150);
    if (held)
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, view->height() + cursorBelow)));
    page.model()->told.clear();

    // A newer page has been merged while the user drags on.
    view->onScrollDownProcessOver();
    QCOMPARE(bar->value(), jumps ? bar->maximum() : bar->maximum() - 150);
    // The jump itself tells no row anything: the next step does.
    QVERIFY(page.model()->told.isEmpty());
    if (held)
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

void TestMsgView::copyPutsEverySelectedRowOnTheClipboard_data()
{
    QTest::addColumn<int>("lastRow"); // the selection runs from row 2 to this row
    QTest::addColumn<QString>("plain");
    QTest::newRow("one row, without its sender") << 2 << "message 10002";
    QTest::newRow("two rows, each with its sender")
        << 3 << "Amara Diallo:\nmessage 10002\nAmara Diallo:\nmessage 10003";
}

void TestMsgView::copyPutsEverySelectedRowOnTheClipboard()
{
    QFETCH(int, lastRow);
    QFETCH(QString, plain);

    storeRun(Friend, 10001, 10003);
    ViewPage page;
    page.show();
    page.open(Friend);
    QCOMPARE(rows(page.model()), QStringList({"Time", "Text 10001", "Text 10002", "Text 10003"}));

    // A drag from before the first character of row 2 to past the last of lastRow.
    QWidget *viewport = page.view()->viewport();
    const auto textLine = [&](int row) { return page.view()->visualRect(page.index(row)).top() + 27; };
    const QPoint from(BubbleLeft + 4, textLine(2));
    const QPoint to(ViewFixture::PageWidth - 40, textLine(lastRow));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int row = 2; row <= lastRow; ++row) {
        const QPoint at(to.x(), textLine(row));
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    QTest::keyClick(page.view(), Qt::Key_C, Qt::ControlModifier);

    const QMimeData *copied = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(copied);
    QCOMPARE(copied->text(), plain);
    QVERIFY(copied->hasFormat(QStringLiteral("Kiv_RichEdit_Format")));
    const QString rich = QString::fromUtf8(copied->data(QStringLiteral("Kiv_RichEdit_Format")));
    for (const QString &line : plain.split(QLatin1Char('\n')))
        QVERIFY2(rich.contains(line), qPrintable(line));
}

void TestMsgView::copyWithoutSelectedTextLeavesTheClipboard()
{
    storeRun(Friend, 10001, 10003);
    ViewPage page;
    page.show();
    page.open(Friend);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    QTest::keyClick(page.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestMsgView::everyRowLearnsWhetherItIsOnScreen()
{
    ViewPage page;
    openGroup(page, 10060);
    ViewFixture::RecordingModel *model = page.model();

    const auto check = [&]() {
        const QList<int> onScreen = page.rowsOnScreen();
        QVERIFY(!onScreen.isEmpty());
        for (int row = 0; row < model->rowCount(); ++row) {
            const ChatMessageItem *item = page.item(row);
            QVERIFY2(model->told.contains(item), qPrintable(QStringLiteral("row %1 was told nothing").arg(row)));
            QVERIFY2(model->told.value(item) == onScreen.contains(row), qPrintable(QStringLiteral("row %1").arg(row)));
        }
    };
    check();
    page.view()->scrollToTop();
    check();
    page.view()->verticalScrollBar()->setValue(page.view()->verticalScrollBar()->maximum() / 2);
    check();
    // A message arriving below the rows is told it is off screen.
    ChatEngine::instance()->receiveMessage(text(Group, 10061));
    settle();
    check();
}

void TestMsgView::aDividerOnScreenHidesTheUnreadButtons_data()
{
    QTest::addColumn<bool>("newButton");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("top button") << false << QStringList({"setTopMsgID 601 0"});
    QTest::newRow("new button") << true
                                << QStringList({"setNewMsgPending 601 false", "setTopMsgID 601 0",
                                                "setUnreadCount 601 0", "reportReadPosition 601 10030"});
}

void TestMsgView::aDividerOnScreenHidesTheUnreadButtons()
{
    QFETCH(bool, newButton);
    QFETCH(QStringList, calls);

    storeRun(Group, 10001, 10030);
    auto *chat = ChatEngine::instance();
    chat->setUnreadCount(Group, 12);
    chat->setTopMsgID(Group, 10019);
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgView *view = page.view();
    QVERIFY(page.model()->separatorIndex().isValid());
    QVERIFY(view->topTool()->isVisible());
    QCOMPARE(view->topTool()->text(), QStringLiteral("ID_ChatInClassMsgView_NewMessage(12)"));
    if (newButton) {
        // New messages came in meanwhile: the new button takes the top button's place.
        view->onUpdateNewTool(3);
        QVERIFY(view->newTool()->isVisible());
        QVERIFY(view->topTool()->isHidden());
    }

    auto &recorder = chat->recorder();
    recorder.clear();
    view->scrollTo(page.model()->separatorIndex(), QAbstractItemView::PositionAtCenter);
    QVERIFY(view->topTool()->isHidden());
    QVERIFY(view->newTool()->isHidden());
    QStringList made;
    for (const char *name : {"setNewMsgPending", "setTopMsgID", "setUnreadCount", "reportReadPosition"}) {
        for (const QString &args : engineCalls(name))
            made << QStringLiteral("%1 %2").arg(name, args);
    }
    QCOMPARE(made, calls);

    // With both buttons gone the divider tells the model nothing more.
    recorder.clear();
    view->scrollToTop();
    view->scrollTo(page.model()->separatorIndex(), QAbstractItemView::PositionAtBottom);
    QCOMPARE(engineCalls("setTopMsgID"), QStringList());
    QCOMPARE(engineCalls("setNewMsgPending"), QStringList());
}

void TestMsgView::rowsKeepTheirPlacesAsRowsComeAndGo()
{
    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();

    // Every row stands right below the one before it, at the height its item gives.
    const auto check = [&]() {
        int top = view->visualRect(page.index(0)).top();
        for (int row = 0; row < page.model()->rowCount(); ++row) {
            const QRect rect = view->visualRect(page.index(row));
            QCOMPARE(rect.top(), top);
            QCOMPARE(rect.width(), view->viewport()->width());
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, rect.width(), 0);
            QCOMPARE(rect.height(), page.item(row)->sizeHint(option, page.index(row)).height());
            QCOMPARE(view->indexAt(QPoint(10, rect.center().y())), page.index(row));
            top += rect.height();
        }
        QCOMPARE(view->verticalScrollBar()->maximum(),
                 qMax(0, top + view->verticalScrollBar()->value() - view->viewport()->height()));
    };
    check();
    ChatEngine::instance()->receiveMessage(text(Group, 10031));
    settle();
    check();
    QVERIFY(ChatEngine::instance()->recallMessage(Group, 10020));
    settle();
    check();
    QVERIFY(ChatEngine::instance()->deleteMessage(Group, 10025));
    settle();
    check();
    page.widget()->resize(500, 300);
    settle();
    check();
}

void TestMsgView::aResizeOfALongListKeepsTheRowsInViewWhereTheyStand_data()
{
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("the newest rows in view") << true;
    QTest::newRow("rows in the middle") << false;
}

void TestMsgView::aResizeOfALongListKeepsTheRowsInViewWhereTheyStand()
{
    // Longer than a list measured all at once: the rows in view are measured at the new width
    // first, the others as the event loop turns.
    QFETCH(bool, atTheEnd);
    constexpr quint64 Last = 10001 + 2400;
    for (quint64 id = 10001; id < Last; ++id)
        store(text(Group, id, id % 3 ? Peer : CoreEngine::instance()->myUid()));
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgs older;
    ChatEngine::instance()->queryChatMsgs(Group, older, 10001, Last - 31);
    page.model()->onAppendTop(older, false);
    settle();
    ChatMsgView *view = page.view();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(atTheEnd ? bar->maximum() : bar->maximum() / 2);
    settle();
    const QModelIndex first = view->indexAt(QPoint(10, 1));
    const QModelIndex newest = page.index(page.model()->rowCount() - 1);
    const int firstTop = view->visualRect(first).top();
    const int newestBottom = view->visualRect(newest).bottom();

    page.widget()->resize(PageWidth - 120, PageHeight);
    QVERIFY(view->viewport()->width() <= PageWidth - 120);
    if (atTheEnd)
        QCOMPARE(view->visualRect(newest).bottom(), newestBottom);
    else
        QCOMPARE(view->visualRect(first).top(), firstTop);
    settle();
    if (atTheEnd)
        QCOMPARE(view->visualRect(newest).bottom(), newestBottom);
    else
        QCOMPARE(view->visualRect(first).top(), firstTop);

    // Every row at last at the height its item gives at the new width, as a whole new layout has it.
    QVector<QRect> measured;
    for (int row = 0; row < page.model()->rowCount(); row += 97)
        measured << view->visualRect(page.index(row));
    view->doItemsLayout();
    QVector<QRect> laidOut;
    for (int row = 0; row < page.model()->rowCount(); row += 97)
        laidOut << view->visualRect(page.index(row));
    QCOMPARE(measured, laidOut);
}

void TestMsgView::aRowOnScreenThatGrowsIsBroughtIntoView_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QVector<int>>("roles");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("a text row cut by the top edge") << true << QVector<int>({Qt::SizeHintRole}) << true;
    QTest::newRow("no size in the roles") << true << QVector<int>({Qt::DisplayRole}) << false;
    QTest::newRow("an empty role list") << true << QVector<int>() << false;
    QTest::newRow("a row off screen") << false << QVector<int>({Qt::SizeHintRole}) << false;
}

void TestMsgView::aRowOnScreenThatGrowsIsBroughtIntoView()
{
    QFETCH(bool, cut);
    QFETCH(QVector<int>, roles);
    QFETCH(bool, scrolls);

    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();
    // A text row far above the rows on screen, which the view may bring half into sight.
    const QModelIndex index = page.index(page.model()->rowCount() - 20);
    QVERIFY(!view->rect().intersects(view->visualRect(index)));
    QScrollBar *bar = view->verticalScrollBar();
    if (cut)
        bar->setValue(bar->value() + view->visualRect(index).top() + view->visualRect(index).height() / 2);
    const int before = bar->value();

    view->onDataChanged(index, index, roles);
    QCOMPARE(bar->value() != before, scrolls);
    if (scrolls)
        QCOMPARE(view->visualRect(index).top(), 0);
}

void TestMsgView::anArrivalFollowsTheUserOrCountsOnTheNewButton_data()
{
    QTest::addColumn<bool>("atBottom");
    QTest::newRow("sitting at the bottom: the list follows") << true;
    QTest::newRow("reading older messages: the new button counts") << false;
}

void TestMsgView::anArrivalFollowsTheUserOrCountsOnTheNewButton()
{
    QFETCH(bool, atBottom);

    ViewPage page;
    openGroup(page, 10060);
    // The page tells the engine which conversation is in front, as the messages page does.
    auto *chat = ChatEngine::instance();
    chat->setCurrentChat(Group, ClusterID());
    ChatMsgView *view = page.view();
    QScrollBar *bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(atBottom ? bar->maximum() : bar->maximum() / 2);
    const int reading = bar->value();

    for (quint64 id = 10061; id <= 10062; ++id) {
        chat->receiveMessage(text(Group, id));
        settle();
        const int last = page.model()->rowCount() - 1;
        QCOMPARE(lastRowID(page), id);
        if (atBottom) {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(page.rowsOnScreen().contains(last));
            QVERIFY(view->newTool()->isHidden());
        } else {
            QCOMPARE(bar->value(), reading);
            QVERIFY(!page.rowsOnScreen().contains(last));
            QVERIFY(view->newTool()->isVisible());
            QCOMPARE(view->newTool()->count(), int(id - 10060));
        }
    }
}

void TestMsgView::rowsCountAsSeenOnlyOnScreen_data()
{
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("seenFlag"); // what the row keeps in its message once it was seen

    QTest::newRow("class notices are read") << Group << int(ChatMsgType::ClusterNotice)
                                            << R"({"noticeContent":"Bring a coat","isConfirm":0})"
                                            << "hasRead";
    QTest::newRow("a course's guide messages are shown")
        << Course << int(ChatMsgType::Assistant) << R"({"title":"Homework","userGuidanceInfo":{"step":1}})"
        << "hasTrackShowNPCGuideMsg";
}

void TestMsgView::rowsCountAsSeenOnlyOnScreen()
{
    QFETCH(ClusterID, conversation);
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, seenFlag);

    const auto special = [&](quint64 id) {
        ChatMsg msg = text(conversation, id);
        msg.setType(ChatMsgType(type));
        msg.setOriginnalType(ChatMsgType(type));
        msg.setContent(content);
        return msg;
    };
    storeRun(conversation, 10001, 10030);
    for (quint64 id : {10005, 10028})
        store(special(id));
    ViewPage page;
    page.show();
    page.open(conversation);
    const auto rowOf = [&](quint64 id) {
        for (int row = 0; row < page.model()->rowCount(); ++row) {
            const ChatMessageItem *item = page.item(row);
            if (item && item->constChatMessage() && item->constChatMessage()->msgID() == id)
                return row;
        }
        return -1;
    };
    const auto seen = [&](quint64 id) {
        const ChatMessageItem *item = page.item(rowOf(id));
        return item && item->constChatMessage()->decodeFromExtra(seenFlag, false).toBool();
    };
    QVERIFY(rowOf(10005) >= 0);
    QVERIFY(page.rowsOnScreen().contains(rowOf(10028)));
    QVERIFY(!page.rowsOnScreen().contains(rowOf(10005)));
    QVERIFY(seen(10028));
    QVERIFY(!seen(10005));

    // Scrolled into sight, the older one counts too.
    page.view()->scrollTo(page.index(rowOf(10005)), QAbstractItemView::PositionAtCenter);
    settle();
    QVERIFY(seen(10005));

    // One that arrives while the user sits at the bottom comes into sight and counts.
    page.view()->scrollToBottom();
    ChatEngine::instance()->receiveMessage(special(10031));
    settle();
    QVERIFY(page.rowsOnScreen().contains(rowOf(10031)));
    QVERIFY(seen(10031));
}

void TestMsgView::theFirstRowComesOutFromUnderTheBarsOverTheList_data()
{
    QTest::addColumn<bool>("pin");
    QTest::addColumn<bool>("tip");
    QTest::newRow("the pinned bar") << true << false;
    QTest::newRow("the sensitive-word tip") << false << true;
    QTest::newRow("both") << true << true;
}

void TestMsgView::theFirstRowComesOutFromUnderTheBarsOverTheList()
{
    QFETCH(bool, pin);
    QFETCH(bool, tip);

    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();
    auto *chat = ChatEngine::instance();
    if (pin)
        QVERIFY(chat->receivePin(Group, 10005, Peer, true));
    if (tip) {
        chat->setSensitiveWords({QStringLiteral("password")});
        chat->sendText(Group, QStringLiteral("my password is 1234"));
    }
    settle();
    QList<QWidget *> bars;
    if (pin)
        bars << view->stickWidget();
    if (tip)
        bars << view->tipWidget();
    int covered = 0;
    for (QWidget *bar : bars) {
        QVERIFY(bar->isVisible());
        covered = qMax(covered, view->viewport()->mapFrom(view, bar->geometry().bottomLeft()).y() + 1);
    }
    QScrollBar *scroll = view->verticalScrollBar();
    // The user stays at the end of the list.
    QCOMPARE(scroll->value(), scroll->maximum());
    const QModelIndex last = page.index(page.model()->rowCount() - 1);
    QCOMPARE(view->visualRect(last).bottom(), view->viewport()->height() - 1);

    // At the top the first row stands below the bars, where a click reaches it.
    view->scrollToTop();
    const QRect first = view->visualRect(page.index(0));
    QVERIFY2(first.top() >= covered, qPrintable(QStringLiteral("%1 under %2").arg(first.top()).arg(covered)));
    QCOMPARE(view->indexAt(first.center()), page.index(0));
    QVERIFY(!view->indexAt(QPoint(first.center().x(), covered / 2)).isValid());
    // A row brought to the top stops below them too.
    view->scrollTo(page.index(10), QAbstractItemView::PositionAtTop);
    QVERIFY(view->visualRect(page.index(10)).top() >= covered);

    // Once they go, the rows close up again.
    if (pin)
        QVERIFY(chat->receivePin(Group, 10005, Peer, false));
    if (tip)
        view->tipWidget()->hide();
    settle();
    view->scrollToTop();
    QCOMPARE(view->visualRect(page.index(0)).top(), 0);
}

void TestMsgView::aRowThatChangesSizeIsMeasuredAgainWhateverAnnouncedIt()
{
    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();
    const int row = page.model()->rowCount() - 2;
    ChatMessageItem *item = page.item(row);
    QVERIFY(item && item->type() == ChatMessageItem::ItemType::Text);
    const QModelIndex index = page.index(row);
    const int before = view->visualRect(index).height();

    // The row's content changes and the row only asks to be repainted, as a row does when its
    // own state changes.
    for (const QString &content : {QStringLiteral("a long line of words ").repeated(20), QStringLiteral("short")}) {
        auto changed = std::make_shared<ChatMsg>(*item->constChatMessage());
        changed->setContent(content);
        item->resetChatMsg(changed);
        item->analyzeMessage();
        page.model()->setData(index, QVariant(), ChatItemModelRole::UpdateRole);

        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, view->viewport()->width(), 0);
        const QRect rect = view->visualRect(index);
        QCOMPARE(rect.height(), item->sizeHint(option, index).height());
        QCOMPARE(view->visualRect(page.index(row + 1)).top(), rect.bottom() + 1);
    }
    QVERIFY(view->visualRect(index).height() < before + 1);
}

void TestMsgView::aRowThatGrowsThroughARepaintIsFollowedAtTheBottom_data()
{
    QTest::addColumn<bool>("picture");
    // A received picture whose stored thumbnail is an empty file: the row fetches it itself and
    // repaints; a text row whose message changed asks for a repaint alone.
    QTest::newRow("a picture fetched by its row") << true;
    QTest::newRow("a text row that grew") << false;
}

void TestMsgView::aRowThatGrowsThroughARepaintIsFollowedAtTheBottom()
{
    QFETCH(bool, picture);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    auto *chat = ChatEngine::instance();
    QTemporaryDir folder;
    chat->setDataDir(folder.path());
    if (picture) {
        CoreEngine::instance()->setBaseUrls(server.baseUrl().toString() + QStringLiteral("/web"),
                                            server.baseUrl().toString());
        QImage tall(120, 480, QImage::Format_RGB32);
        tall.fill(QColor(40, 160, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        tall.save(&buffer, "PNG");
        server.setReply(QStringLiteral("/web/thumbs/tall.png"), bytes, 200, "image/png");
        const QString stored = chat->thumbnailPath(QStringLiteral("tall"));
        QVERIFY(QDir().mkpath(QFileInfo(stored).absolutePath()));
        QFile empty(stored);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    storeRun(Group, 10001, 10030);
    ChatMsg last = text(Group, 10031);
    if (picture) {
        last.setType(ChatMsgType::Image);
        last.setOriginnalType(ChatMsgType::Image);
        last.setContent(QStringLiteral("{\"fileId\":\"tall\",\"shareId\":\"5501\"}"));
        last.encodeToExtra(QStringLiteral("isCloudImage"), true);
        last.encodeToExtra(QStringLiteral("thumbnail"), QStringLiteral("thumbs/tall.png"));
    }
    store(last);
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgView *view = page.view();
    QScrollBar *bar = view->verticalScrollBar();
    const int row = page.model()->rowCount() - 1;
    const QModelIndex index = page.index(row);
    ChatMessageItem *item = page.item(row);
    QVERIFY(item && item->constChatMessage()->msgID() == 10031);
    QCOMPARE(bar->value(), bar->maximum());
    const int before = view->visualRect(index).height();

    if (picture) {
        QTRY_VERIFY(view->visualRect(index).height() > before);
    } else {
        auto changed = std::make_shared<ChatMsg>(*item->constChatMessage());
        changed->setContent(QStringLiteral("a long line of words ").repeated(8));
        item->resetChatMsg(changed);
        item->analyzeMessage();
        page.model()->setData(index, QVariant(), ChatItemModelRole::UpdateRole);
        QVERIFY(view->visualRect(index).height() > before);
    }
    // Shorter than the view: a taller row shows its top.
    QVERIFY(view->visualRect(index).height() < view->viewport()->height());
    // The whole row in sight, the list at its end.
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY2(view->visualRect(index).bottom() < view->viewport()->height(),
             qPrintable(QStringLiteral("%1 below the edge").arg(view->visualRect(index).bottom() + 1
                                                                - view->viewport()->height())));
}

void TestMsgView::theJumpBelowTheListCountsNothingUntilTheNextStep()
{
    ViewPage page;
    openGroup(page, 10060);
    ChatMsgView *view = page.view();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() - 400);
    // A notice arrives below the rows the user reads.
    ChatEngine::instance()->receiveMessage(noticeMsg(10061));
    settle();
    QVERIFY(!page.rowsOnScreen().contains(rowOfID(page, 10061)));
    QVERIFY(!readByItsRow(page, 10061));

    // Held below the list, a newer page merged: the list jumps to its end with its scroll pass off.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() / 2, view->height() + 30)));
    page.model()->told.clear();
    view->onScrollDownProcessOver();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(page.rowsOnScreen().contains(rowOfID(page, 10061)));
    QVERIFY(page.model()->told.isEmpty());
    QVERIFY(!readByItsRow(page, 10061));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    // The next step of the list counts what is on screen.
    bar->setValue(bar->maximum() - 1);
    QVERIFY(!page.model()->told.isEmpty());
    QVERIFY(readByItsRow(page, 10061));
}

void TestMsgView::aDividerOnScreenWithoutButtonsAsksNothing()
{
    // Two unread messages at the bottom: the divider opens on screen and no button shows.
    storeRun(Group, 10001, 10030);
    auto *chat = ChatEngine::instance();
    chat->setUnreadCount(Group, 2);
    chat->setTopMsgID(Group, 10029);
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgView *view = page.view();
    const QModelIndex divider = page.model()->separatorIndex();
    QVERIFY(divider.isValid());
    QVERIFY(view->rect().intersects(view->visualRect(divider)));
    QVERIFY(view->topTool()->isHidden());
    QVERIFY(view->newTool()->isHidden());

    chat->recorder().clear();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() - 5);
    QVERIFY(view->rect().intersects(view->visualRect(divider)));
    QCOMPARE(engineCalls("setTopMsgID"), QStringList());
    QCOMPARE(engineCalls("setNewMsgPending"), QStringList());
    QVERIFY(view->topTool()->isHidden());
    QVERIFY(view->newTool()->isHidden());
}

void TestMsgView::aVoiceRowThatChangesSizeStaysWhereItIs()
{
    const auto voice = [](quint64 msgID, int seconds) {
        ChatMsg msg = text(Group, msgID);
        msg.setType(ChatMsgType::Audio);
        msg.setOriginnalType(ChatMsgType::Audio);
        msg.setContent(QStringLiteral(R"({"audioID":"a%1","length":%2})").arg(msgID).arg(seconds));
        return msg;
    };
    storeRun(Group, 10001, 10030);
    store(voice(10010, 3));
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgView *view = page.view();
    const QModelIndex index = page.index(rowOfID(page, 10010));
    QVERIFY(index.isValid());
    // Cut by the top edge, as a text row that grows would be brought into view from there.
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->value() + view->visualRect(index).top() + view->visualRect(index).height() / 2);
    const int before = bar->value();

    QCOMPARE(ChatEngine::instance()->updateMessages({voice(10010, 50)}), 1);
    settle();
    view->onDataChanged(index, index, {Qt::SizeHintRole});
    QCOMPARE(bar->value(), before);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, view->viewport()->width(), 0);
    QCOMPARE(view->visualRect(index).height(), page.item(index.row())->sizeHint(option, index).height());
}

void TestMsgView::theMessagesModuleBackOnAnotherTabCountsNoRow()
{
    storeRun(Group, 10001, 10029);
    store(noticeMsg(10030));
    ViewPage page;
    page.show();
    auto *bus = ImSignalObject::instance();
    // The group page shows another tab, and another module is in front.
    page.view()->setActiveItem(3);
    emit bus->activeSubmodule(2);
    page.open(Group);
    // The check that follows a switch counts the rows on screen whatever is in front: it has run.
    QTRY_VERIFY(readByItsRow(page, 10030));
    ChatEngine::instance()->receiveMessage(noticeMsg(10031));
    settle();
    QVERIFY(page.rowsOnScreen().contains(rowOfID(page, 10031)));
    QVERIFY(!readByItsRow(page, 10031));

    // The messages module back, still on the other tab: the read position is reported, no row
    // counts as seen.
    ChatEngine::instance()->recorder().clear();
    emit bus->activeSubmodule(1);
    settle();
    QCOMPARE(engineCalls("reportReadPosition"), QStringList{"601 10031"});
    QVERIFY(!readByItsRow(page, 10031));
    // The chat tab in front: it does.
    page.view()->setActiveItem(0);
    QVERIFY(readByItsRow(page, 10031));
}

void TestMsgView::keysMoveTheCurrentRow_data()
{
    QTest::addColumn<int>("from"); // -1: no current row
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");   // -1: the last row

    QTest::newRow("down without a current row") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("up without a current row") << -1 << int(Qt::Key_Up) << 0;
    QTest::newRow("end without a current row") << -1 << int(Qt::Key_End) << -1;
    QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("up at the first row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the last row") << -2 << int(Qt::Key_Down) << -1;
    QTest::newRow("home") << 5 << int(Qt::Key_Home) << 0;
}

void TestMsgView::keysMoveTheCurrentRow()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();
    const int last = page.model()->rowCount() - 1;
    view->setCurrentIndex(from == -1 ? QModelIndex() : page.index(from == -2 ? last : from));
    QTest::keyClick(view, Qt::Key(key));
    QCOMPARE(view->currentIndex(), page.index(to == -1 ? last : to));
}

namespace {

struct AccessibleEvent
{
    QAccessible::Event type;
    QObject *object;
    int child;
    QRect childRect;
};
QList<AccessibleEvent> g_accessible;

// The event's interface is that of the row it names.
void recordAccessible(QAccessibleEvent *event)
{
    const QAccessibleInterface *row = event->accessibleInterface();
    g_accessible << AccessibleEvent{event->type(), event->object(), event->child(), row ? row->rect() : QRect()};
}

} // namespace

void TestMsgView::focusAndSelectionEventsNameTheRow()
{
    ViewPage page;
    openGroup(page, 10030);
    ChatMsgView *view = page.view();
    const int row = page.model()->rowCount() - 3;
    // A screen reader listens: the platform's accessibility is on.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        QSKIP("the platform has no accessibility");
    g_accessible.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAccessible);
    platform->setActive(true);

    view->selectionModel()->setCurrentIndex(page.index(row), QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->setCurrentIndex(page.index(row + 1), QItemSelectionModel::ClearAndSelect);
    platform->setActive(false);
    QAccessible::installUpdateHandler(previous);

    // What a stock list view sends, each naming its row by the row's place in the list.
    QStringList seen;
    for (const AccessibleEvent &event : qAsConst(g_accessible)) {
        if (event.object != view)
            continue;
        seen << QStringLiteral("%1 %2").arg(int(event.type), 0, 16).arg(event.child);
        const QRect rect = view->visualRect(page.index(event.child));
        QCOMPARE(event.childRect, QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
    }
    const auto name = [](QAccessible::Event type, int child) {
        return QStringLiteral("%1 %2").arg(int(type), 0, 16).arg(child);
    };
    QCOMPARE(seen, QStringList({name(QAccessible::SelectionAdd, row), name(QAccessible::Focus, row),
                                name(QAccessible::SelectionAdd, row + 1), name(QAccessible::SelectionRemove, row),
                                name(QAccessible::Focus, row + 1)}));
}

QTEST_MAIN(TestMsgView)
#include "tst_msgview.moc"
