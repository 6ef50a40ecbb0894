// The message view: older pages against the top, newer ones at the bottom, copying the selected
// text, the rows' on-screen flags and the unread divider.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ViewFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ToolItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivTouchSupport/KivGesture.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QScrollEvent>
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
    void copyPutsTheFirstSelectedTextRowOnTheClipboard();
    void copyWithoutSelectedTextLeavesTheClipboard();
    void everyRowLearnsWhetherItIsOnScreen();
    void aDividerOnScreenHidesTheUnreadButtons_data();
    void aDividerOnScreenHidesTheUnreadButtons();
    void rowsKeepTheirPlacesAsRowsComeAndGo();
    void aRowOnScreenThatGrowsIsBroughtIntoView_data();
    void aRowOnScreenThatGrowsIsBroughtIntoView();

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
    storeRun(Group, 10001, 10100);
    ViewPage page;
    page.show();
    page.open(Group);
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
    storeRun(Group, 10001, 10200);
    ViewPage page;
    page.show();
    page.open(Group);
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

    storeRun(Group, 10001, 10060);
    ViewPage page;
    page.show();
    page.open(Group);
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

void TestMsgView::copyPutsTheFirstSelectedTextRowOnTheClipboard()
{
    storeRun(Friend, 10001, 10003);
    ViewPage page;
    page.show();
    page.open(Friend);
    QCOMPARE(rows(page.model()), QStringList({"Time", "Text 10001", "Text 10002", "Text 10003"}));

    // A double click on the text of the second message selects it.
    const QRect row = page.view()->visualRect(page.index(2));
    // What a real double click sends: a click, then the double click and its release.
    QWidget *viewport = page.view()->viewport();
    const QPoint onText(90, row.top() + 27);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    auto *selected = qobject_cast<ChatMessageTextItem *>(page.item(2));
    QVERIFY(selected);
    QVERIFY(selected->hasSelection());
    QTest::keyClick(page.view(), Qt::Key_C, Qt::ControlModifier);

    const QMimeData *copied = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(copied);
    QCOMPARE(copied->text(), QStringLiteral("message 10002"));
    QVERIFY(copied->hasFormat(QStringLiteral("Kiv_RichEdit_Format")));
    QVERIFY(QString::fromUtf8(copied->data(QStringLiteral("Kiv_RichEdit_Format"))).contains("message 10002"));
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
    storeRun(Group, 10001, 10060);
    ViewPage page;
    page.show();
    page.open(Group);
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
    storeRun(Group, 10001, 10030);
    ViewPage page;
    page.show();
    page.open(Group);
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

    storeRun(Group, 10001, 10030);
    ViewPage page;
    page.show();
    page.open(Group);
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

QTEST_MAIN(TestMsgView)
#include "tst_msgview.moc"
