// Locating a message (the window of 31 ids around it, from the store or the server), newer pages
// after a locate, the jump tools, the end of the read-position window, assistant ratings and
// multi-select ticks on rows that are made again.
#include "EngineFixture.h"
#include "LogCapture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include "MessageModelFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

namespace {

// The row of a message, or -1.
int rowOf(const ChatMsgViewModel *model, quint64 msgID)
{
    // The comparison takes the whole string, so a failed message of the user, shown as "Text
    // 10040!", is not found under 10040. A message without a row gives -1, which callers test
    // before they use the row.
    return rows(model).indexOf(QStringLiteral("Text %1").arg(msgID));
}

// The row plays its highlight.
bool highlighted(const Page &page, quint64 msgID)
{
    // The row is looked up afresh on every call, since a locate can remake the list and an earlier
    // row number would then point at another message. A row of -1 must not reach item(), hence the
    // null animation in that case.
    const int row = rowOf(page.model(), msgID);
    const auto *fade = row < 0 ? nullptr : page.item(row)->findChild<QPropertyAnimation *>();
    // An animation that has been created but has not started, or has already ended, does not
    // count, so callers have to ask while the fade is playing.
    return fade && fade->state() == QAbstractAnimation::Running;
}

// A row that shows only in part counts as on screen, because the two rectangles need only overlap.
// Where the exact position matters, topTool() uses indexAt() instead.
bool onScreen(const Page &page, quint64 msgID)
{
    const int row = rowOf(page.model(), msgID);
    return row >= 0 && page.view()->rect().intersects(page.view()->visualRect(page.model()->index(row)));
}

// Reads the message from the engine and not from a row, so it also works for messages the page has
// not loaded. The ticks test depends on that: it ticks 10005 while the page shows 10071 to 10100.
ChatMsgPtr stored(quint64 msgID)
{
    ChatMsgPtr msg;
    ChatEngine::instance()->getChatMsg(MessageModelFixture::Group, msgID, msg);
    return msg;
}

} // namespace

// Qt Test calls init() before and cleanup() after every data row, so each row gets its own page.
// The engine is reached through its instance() and records the calls made to it; tests that count
// calls clear the recorder just before the step they examine, otherwise the calls made by opening
// the page would be counted too.
class TestMsgModelLocate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void locateWindow_data();
    void locateWindow();
    void locateWaitsForTheServerWithTheRowsShown_data();
    void locateWaitsForTheServerWithTheRowsShown();
    void locateScrollsOnTheNextTurn();
    void newerPagesSkipWhatIsNotShown();
    void newerPageFromTheServer();
    void topTool_data();
    void topTool();
    void newToolReturnsToTheNewest();
    void mentionToolWaitsForTheOlderPage();
    void mentionToolWalksTheMentions();
    void readPositionAgainWhenTheWindowEnds();
    void assistantRating_data();
    void assistantRating();
    void ticksOfRowsMadeAgain_data();
    void ticksOfRowsMadeAgain();
    void unsentMessagesCoverNoId_data();
    void unsentMessagesCoverNoId();

    void arrivalBelowALocatedWindowWaitsForTheNewerPages();
private:
    // Owned by the test object and replaced for each data row. The model, view and items that the
    // tests fetch from it must not be used after cleanup().
    std::unique_ptr<Page> m_page;
};

void TestMsgModelLocate::init()
{
    // The school goes into the engine before the page is made, and the messages are stored later
    // by each test, before it opens the conversation.
    addSchool();
    m_page = std::make_unique<Page>();
}

void TestMsgModelLocate::cleanup()
{
    // Qt Test also runs this after a failed check, so a page left by a failing row does not live
    // on into the next one.
    m_page.reset();
}

// The window is the message's id with 15 ids on either side, cut to the ids that exist. For 10005
// that is 9990 to 10020, cut to 10001 to 10020; for 10060 it is the full 10045 to 10075, 31 ids.
// The "More" row heads the list only when older messages remain above it.
void TestMsgModelLocate::locateWindow_data()
{
    QTest::addColumn<quint64>("msgID");
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("10005: the window starts at the first message")
        << quint64(10005) << QStringList{"601 10001 10020"} << QStringList{"Time"} + texts(10001, 10020);
    QTest::newRow("10001: the conversation's first message")
        << quint64(10001) << QStringList{"601 10001 10016"} << QStringList{"Time"} + texts(10001, 10016);
    QTest::newRow("10060: 15 ids on each side")
        << quint64(10060) << QStringList{"601 10045 10075"} << QStringList{"More", "Time"} + texts(10045, 10075);
    // The window would be 10075 to 10105, cut at 10100. The page as opened shows 10071 to 10100
    // and already holds all of it, so no query is expected and the rows stay as they are.
    QTest::newRow("10090: cut at the newest, all shown already")
        << quint64(10090) << QStringList() << QStringList{"More"} + texts(10071, 10100);
}

void TestMsgModelLocate::locateWindow()
{
    QFETCH(quint64, msgID);
    QFETCH(QStringList, queries);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, 10100);
    m_page->show();
    m_page->open(Group);
    // Opening the conversation queries the store as well; clearing here leaves only the queries of
    // the locate to be compared.
    ChatEngine::instance()->recorder().clear();

    m_page->model()->locateMsg(msgID);
    // Queries and rows are compared straight after the call, without running the event loop: when
    // the window is in the store, the rows must be complete by the time locateMsg() returns.
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")), queries);
    QCOMPARE(rows(m_page->model()), expected);
    // Scrolling and highlighting come on a later turn of the event loop, so this check has to wait
    // where the one on the rows did not.
    QTRY_VERIFY(highlighted(*m_page, msgID));
    QVERIFY(onScreen(*m_page, msgID));
    // With the whole conversation in the store, a locate must not trouble the server.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList());
}

void TestMsgModelLocate::locateWaitsForTheServerWithTheRowsShown_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("the answer comes") << true;
    QTest::newRow("the answer is lost to a reconnection") << false;
}

// Locates 10005 while 10001 to 10020 are on the server only. The answer is held back until
// flushRequests(), which lets the test look at the list while the request is open and, in the
// second data row, break the connection before the answer goes out.
void TestMsgModelLocate::locateWaitsForTheServerWithTheRowsShown()
{
    QFETCH(bool, answered);
    auto *chat = ChatEngine::instance();
    // Without this the engine would answer by itself, and the waiting state could not be observed
    // reliably.
    chat->setAutoRespond(false);
    storeRun(Group, 10001, 10020, false);
    storeRun(Group, 10021, 10100);
    m_page->show();
    m_page->open(Group);
    const QStringList before = rows(m_page->model());

    m_page->model()->locateMsg(10005);
    // The request names the newest id wanted and a count: 20 messages ending at 10020 reach back
    // to 10001, the whole of the cut window.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10020 20 true true 1"});
    // Until the window is stored the rows stay as they were.
    QCOMPARE(rows(m_page->model()), before);
    // The reconnection has to come before the flush, so that the answer finds a page whose request
    // is already void. The rows must then stay as they were, even after the event loop has run.
    if (!answered)
        CoreEngine::instance()->reconnect();
    chat->flushRequests();
    settle();
    if (answered) {
        QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10020));
        QTRY_VERIFY(highlighted(*m_page, 10005));
        QVERIFY(onScreen(*m_page, 10005));
        return;
    }
    QCOMPARE(rows(m_page->model()), before);
    // Nothing waits any more: another message is located as usual, the window stored now.
    m_page->model()->locateMsg(10010);
    // The window of 10010 is 9995 to 10025, cut to 10001 to 10025. It is compared at once, so a
    // locate still pending from 10005 would show here as a list that has not changed.
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10025));
    QTRY_VERIFY(highlighted(*m_page, 10010));
}

// Separates the two halves of a locate: the rows change inside the call, while the scroll and the
// highlight wait for the event loop.
void TestMsgModelLocate::locateScrollsOnTheNextTurn()
{
    storeRun(Group, 10001, 10100);
    m_page->show();
    m_page->open(Group);
    bool turnRan = false;
    // Queued before the locate, this runs as soon as anything turns the event loop. If locateMsg()
    // ran a nested loop, turnRan would be true when it returns.
    QTimer::singleShot(0, this, [&turnRan]() { turnRan = true; });

    m_page->model()->locateMsg(10005);
    // The rows are the window at once; nothing else that waits for the event loop ran meanwhile.
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10020));
    QVERIFY(!turnRan);
    QVERIFY(!highlighted(*m_page, 10005));
    settle();
    QVERIFY(turnRan);
    // A plain check, without retries: settle() alone must be enough to start the highlight, and it
    // must still be playing afterwards.
    QVERIFY(highlighted(*m_page, 10005));
    QVERIFY(onScreen(*m_page, 10005));
}

// Pages are counted in ids, 30 at a time, so a page can be full of messages that get no row. Here
// 10021 to 10080 are ignored, exactly two such pages, and loading must go on until a page brings
// something to show.
void TestMsgModelLocate::newerPagesSkipWhatIsNotShown()
{
    storeRun(Group, 10001, 10020);
    for (quint64 msgID = 10021; msgID <= 10080; ++msgID) {
        ChatMsg msg = text(Group, msgID);
        msg.setIsIgnore(true);
        store(msg);
    }
    storeRun(Group, 10081, 10100);
    m_page->open(Group);
    m_page->model()->locateMsg(10005);
    settle();
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10020));
    // Cleared after the locate has settled, so that the three queries expected below are those of
    // the newer pages alone.
    ChatEngine::instance()->recorder().clear();
    QSignalSpy over(m_page->model(), &ChatMsgViewModel::scrollDownProcessOver);
    QSignalSpy newTool(m_page->model(), &ChatMsgViewModel::updateNewTool);
    QSignalSpy resets(m_page->model(), &QAbstractItemModel::modelReset);

    // Two pages of ignored messages are passed over in the same reset.
    m_page->model()->loadNewerPage();
    // The pages follow one another without a gap, 10021 to 10050 and 10051 to 10080, and the last
    // is cut at the newest id, 10100.
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")),
             (QStringList{"601 10021 10050", "601 10051 10080", "601 10081 10100"}));
    QCOMPARE(rows(m_page->model()),
             QStringList{"Time"} + texts(10001, 10020) + QStringList{"Time"} + texts(10081, 10100));
    // One reset and one end signal for three queries: the view must not see an intermediate list,
    // nor be told that loading is over while pages are still being passed over.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(over.count(), 1);

    // The newest is shown: the new-messages tool goes, and no page is read any more.
    m_page->model()->loadNewerPage();
    QCOMPARE(intsOf(newTool), QList<int>{0});
    m_page->model()->loadNewerPage();
    QCOMPARE(intsOf(newTool), QList<int>{0});
    // Still the three queries of the first call. Reaching the newest message ends the reading, and
    // the tool is told so once, not on every further call.
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")).size(), 3);
}

// Only 10030 to 10035 are missing from the store, yet the whole page is asked for again: 30
// messages ending at 10050, which is 10021 to 10050.
void TestMsgModelLocate::newerPageFromTheServer()
{
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10029,10036-10100"), true);
    storeRun(Group, 10030, 10035, false);
    m_page->open(Group);
    m_page->model()->locateMsg(10005);
    settle();
    chat->recorder().clear();
    QSignalSpy over(m_page->model(), &ChatMsgViewModel::scrollDownProcessOver);

    m_page->model()->loadNewerPage();
    // The second call stands for a view that scrolls on while the first request is open. It must
    // neither send another request nor report that loading is over.
    m_page->model()->loadNewerPage();
    // One request at a time.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10050 30 true true 1"});
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10020));
    QCOMPARE(over.count(), 0);

    chat->flushRequests();
    settle();
    // The page is added once, although it was asked for twice, and the end signal comes with the
    // rows and not with the request.
    QCOMPARE(rows(m_page->model()),
             QStringList{"Time"} + texts(10001, 10020) + QStringList{"Time"} + texts(10021, 10050));
    QCOMPARE(over.count(), 1);
}

// A page holds 30 messages. With 10030 as the newest it begins at 10001 and contains the separator
// above 10002; with 10050 it begins at 10021, so 10010 lies outside and is located with its
// window, 9995 to 10025 cut to 10001 to 10025.
void TestMsgModelLocate::topTool_data()
{
    QTest::addColumn<quint64>("last");
    QTest::addColumn<quint64>("firstUnread");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the separator is shown: to it")
        << quint64(10030) << quint64(10002) << QStringList{"Time", "Text 10001", "Separator"} + texts(10002, 10030);
    QTest::newRow("older than the page: located")
        << quint64(10050) << quint64(10010) << QStringList{"Time"} + texts(10001, 10025);
}

void TestMsgModelLocate::topTool()
{
    QFETCH(quint64, last);
    QFETCH(quint64, firstUnread);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, last);
    const SessionPtr record = ChatEngine::instance()->session(Group);
    record->setTopMsgID(firstUnread);
    // The count has to agree with the mark: 10002 to 10030 makes 29 unread messages, 10010 to
    // 10050 makes 41.
    record->setUnreadCount(uint(last - firstUnread + 1));
    m_page->open(Group, false);
    m_page->show();
    settle();
    // The page in sight reads the conversation; the first unread mark is still what the tool
    // goes to.
    record->setTopMsgID(firstUnread);
    // Cleared after the mark has been put back, so that the calls compared below are the tool's
    // own.
    ChatEngine::instance()->recorder().clear();

    m_page->model()->onShowTop();
    QCOMPARE(rows(m_page->model()), expected);
    settle();
    QVERIFY(onScreen(*m_page, firstUnread));
    const QModelIndex separator = m_page->model()->separatorIndex();
    // The model decides which way is checked. With a separator in the list the tool scrolls to it
    // and clears the mark; after a locate there is none, and the message itself is highlighted.
    if (separator.isValid()) {
        // Being visible is not enough here: the separator must be the first row at the top edge of
        // the view.
        QCOMPARE(m_page->view()->indexAt(QPoint(5, 1)), separator);
        QCOMPARE(engineCalls(QStringLiteral("setTopMsgID")), QStringList{"601 0"});
    } else {
        QVERIFY(highlighted(*m_page, firstUnread));
    }
}

// The list shows 10001 to 10020 when the tool is used, so the newest message has to be brought in.
// Its window is 10085 to 10115, cut at 10100, which gives 16 messages under a "More" row.
void TestMsgModelLocate::newToolReturnsToTheNewest()
{
    storeRun(Group, 10001, 10100);
    m_page->show();
    m_page->open(Group);
    m_page->model()->locateMsg(10005);
    settle();
    ChatEngine::instance()->recorder().clear();

    m_page->model()->onShowNew();
    settle();
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10085, 10100)));
    QVERIFY(onScreen(*m_page, 10100));
    // The way back to the newest does not highlight it.
    QVERIFY(!highlighted(*m_page, 10100));
    QCOMPARE(engineCalls(QStringLiteral("setNewMsgPending")), QStringList{"601 false"});
    QCOMPARE(engineCalls(QStringLiteral("setUnreadCount")), QStringList{"601 0"});
    // Going back to the newest also reads the conversation: the pending mark and the unread count
    // are cleared, and the position reported is the last message, 10100.
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10100"});
}

void TestMsgModelLocate::mentionToolWaitsForTheOlderPage()
{
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10100);
    ChatMsg mention = text(Group, 10090);
    mention.setIsMentionMe(true);
    // Storing the same id again replaces the plain message, so the conversation still has one
    // message 10090, now with the mention flag.
    store(mention);
    const SessionPtr record = chat->session(Group);
    record->setIsMentionMe(true);
    // 10090 to 10100 are 11 messages, in step with the first unread mark set below.
    record->setUnreadCount(11);
    record->setTopMsgID(10090);
    m_page->open(Group, false);
    QSignalSpy mentions(m_page->model(), &ChatMsgViewModel::showMentions);
    chat->holdWorkerQueries(true);
    // Setting this role on the "More" row in row 0 asks for 30 older messages, as a click on it
    // would.
    m_page->model()->setData(m_page->model()->index(0), 30, ChatItemModelRole::ShowMoreRole);
    // Waits until the query is really held in the worker. Without this the tool could be used
    // before loading has begun, and the test would prove nothing.
    QVERIFY(chat->waitForHeldQuery());
    auto *more = qobject_cast<ChatMessageMoreItem *>(m_page->item(0));
    QVERIFY(more && more->isLoading());

    // While an older page loads the tool neither jumps nor changes, closed or not.
    const QStringList before = rows(m_page->model());
    m_page->model()->onShowMention();
    m_page->model()->onHideMention();
    QCOMPARE(mentions.count(), 0);
    QCOMPARE(rows(m_page->model()), before);
    chat->holdWorkerQueries(false);
    QTRY_VERIFY(!more->isLoading());
    // Closed meanwhile: nothing is left to jump to.
    m_page->model()->onShowMention();
    // The close made during loading sent no signal, but it was not lost: this is the first signal,
    // and it carries no count because no mention is left.
    QCOMPARE(mentions.count(), 1);
    QCOMPARE(mentions.first().first().toString(), QString());
}

// Mentions are visited from the oldest to the newest, and each step tells the tool how many
// remain: "1" after 10010, then an empty text after 10090, which hides the number.
void TestMsgModelLocate::mentionToolWalksTheMentions()
{
    storeRun(Group, 10001, 10100);
    for (quint64 msgID : {10010, 10090}) {
        ChatMsg mention = text(Group, msgID);
        mention.setIsMentionMe(true);
        store(mention);
    }
    const SessionPtr record = ChatEngine::instance()->session(Group);
    record->setIsMentionMe(true);
    // Counted from the first unread message: 10010 to 10100 are 91.
    record->setUnreadCount(91);
    record->setTopMsgID(10010);
    m_page->show();
    m_page->open(Group, false);
    QSignalSpy mentions(m_page->model(), &ChatMsgViewModel::showMentions);

    // 10010 is not shown: the list is reloaded around it.
    m_page->model()->onShowMention();
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10025));
    QTRY_VERIFY(highlighted(*m_page, 10010));
    m_page->model()->onShowMention();
    settle();
    // 10090 lies outside the window 10001 to 10025 shown after the first step, so this jump needs
    // a reload as well.
    QVERIFY(onScreen(*m_page, 10090));
    QCOMPARE(mentions.count(), 2);
    QCOMPARE(mentions.at(0).first().toString(), QStringLiteral("1"));
    QCOMPARE(mentions.at(1).first().toString(), QString());
}

// Reports of the read position are limited to one per window of 10 s. A message that arrives
// inside the window must not be forgotten: it is reported when the window ends.
void TestMsgModelLocate::readPositionAgainWhenTheWindowEnds()
{
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10003);
    chat->setCurrentChat(Group, ClusterID());
    m_page->show();
    m_page->open(Group, false);
    chat->recorder().clear();

    // Two messages 3 s apart, the server's index close to the last row: one report, for the
    // first; 10 s after it the last row is reported again.
    chat->receiveMessage(text(Group, 10004));
    QElapsedTimer sinceReport;
    // Started after the report has been made, so the time measured can only be a little shorter
    // than the true one, which the lower bound at the end allows for.
    sinceReport.start();
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10004"});
    QTest::qWait(3000);
    chat->receiveMessage(text(Group, 10005));
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10004"});
    // The wait begins about 3 s into the window, so roughly 7 s remain; 12 s leaves room for a
    // slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(engineCalls(QStringLiteral("reportReadPosition")),
                              (QStringList{"601 10004", "601 10005"}), 12000);
    // A coarse timer may be 5% early.
    QVERIFY(sinceReport.elapsed() >= 9000);
}

// The service reports success with errno 1, so a reply with status 200 can still be a refusal.
// What is saved is the conversation, the message, the rating and the conclusion; a missing
// conclusion leaves the last part empty and does not stop the saving.
void TestMsgModelLocate::assistantRating_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("logged");
    const QByteArray done = R"({"error_info":{"errno":1,"error":""},"data":{"conclusion":"Glad it helped"}})";
    QTest::newRow("another conversation: nothing sent") << false << done << 200 << QStringList() << "";
    QTest::newRow("rated, with the conclusion")
        << true << done << 200 << QStringList{"601 10002 1 Glad it helped"} << "Successed! \"Glad it helped\"";
    QTest::newRow("rated, without a conclusion")
        << true << QByteArray(R"({"error_info":{"errno":1,"error":""},"data":{}})") << 200
        << QStringList{"601 10002 1 "} << "Successed! \"\"";
    QTest::newRow("refused: nothing stored")
        << true << QByteArray(R"({"error_info":{"errno":2,"error":"rated already"},"data":{}})") << 200 << QStringList()
        << "rating refused, errno 2: rated already";
    QTest::newRow("failed request: nothing stored")
        << true << QByteArray() << 500 << QStringList() << "rating not sent, status 500";
}

void TestMsgModelLocate::assistantRating()
{
    QFETCH(bool, shown);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QStringList, saved);
    QFETCH(QString, logged);
    const QString path = QStringLiteral("/useroperating/robot/evaluate");
    LoopbackHttpServer service;
    QVERIFY(service.isListening());
    // The addresses must point to the local server before the signal is sent, since the request is
    // built from them.
    CoreEngine::instance()->setBaseUrls(service.baseUrl().toString() + "/web", service.baseUrl().toString());
    if (status == 200)
        service.setReply(path, reply);
    else
        service.failPath(path, status);
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    QSignalSpy changed(m_page->model(), &QAbstractItemModel::dataChanged);
    LogCapture log;

    auto *bus = ImSignalObject::instance();
    emit bus->signalAssistantRebotEvaluate(shown ? Group : OtherGroup, 555, 10002, 1);
    if (!shown) {
        // That nothing happens cannot be waited for, so a fixed 200 ms is given in which a wrong
        // request would arrive.
        QTest::qWait(200);
        QVERIFY(service.requests().isEmpty());
        QVERIFY(log.containing(QStringLiteral("finally!")).isEmpty());
        return;
    }
    // This text is logged after success, refusal and failure alike, which makes it the one mark of
    // the end that fits each remaining data row.
    QTRY_VERIFY(!log.containing(QStringLiteral("finally!")).isEmpty());
    QCOMPARE(engineCalls(QStringLiteral("saveAssistantEvaluateInfo")), saved);
    const QList<LoopbackHttpRequest> asked = service.requestsTo(path);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().form.value(QStringLiteral("content_id")), QStringLiteral("555"));
    QCOMPARE(asked.first().form.value(QStringLiteral("is_useful")), QStringLiteral("1"));
    // A stored rating repaints its row, which may change height.
    QList<QVector<int>> rowChanges;
    // Changes of other rows are left out, so the check is about the rated message alone.
    for (const QList<QVariant> &args : changed) {
        if (args.at(0).value<QModelIndex>().row() == rowOf(m_page->model(), 10002))
            rowChanges << args.at(2).value<QVector<int>>();
    }
    // The roles are compared as a list, order included, and one repaint is expected. A refused or
    // failed rating must leave the row alone.
    const QList<QVector<int>> repaints =
        saved.isEmpty() ? QList<QVector<int>>() : QList<QVector<int>>{{Qt::DisplayRole, Qt::SizeHintRole}};
    QCOMPARE(rowChanges, repaints);
    QCOMPARE(log.containing(logged).size(), 1);
}

void TestMsgModelLocate::ticksOfRowsMadeAgain_data()
{
    QTest::addColumn<QString>("rebuild");
    QTest::addColumn<bool>("selecting");
    QTest::addColumn<quint64>("ticked");
    // The two ways of making rows again are combined with both selection states, four data rows in
    // all. Neither 10005 nor 10060 is in the page as opened, 10071 to 10100, so their rows are
    // made after the tick was set.
    for (const bool selecting : {true, false}) {
        const char *state = selecting ? "while selecting" : "selection over";
        QTest::addRow("list reloaded by a locate, %s", state) << "locate" << selecting << quint64(10005);
        QTest::addRow("older page, %s", state) << "older" << selecting << quint64(10060);
    }
}

// Ticks are kept by message and not in the rows, so that a row made later shows the tick its
// message already has.
void TestMsgModelLocate::ticksOfRowsMadeAgain()
{
    QFETCH(QString, rebuild);
    QFETCH(bool, selecting);
    QFETCH(quint64, ticked);
    storeRun(Group, 10001, 10100);
    m_page->open(Group);
    m_page->model()->setMultiSelecting(true);
    m_page->model()->setMsgCheckState(stored(ticked), Qt::Checked);
    m_page->model()->setMsgCheckState(stored(ticked + 1), Qt::Checked);
    // Ticked and unticked again: the neighbour's row is made in the same rebuild and must come
    // without a tick.
    m_page->model()->setMsgCheckState(stored(ticked + 1), Qt::Unchecked);
    // With true this repeats the current state and must keep the ticks; with false it ends the
    // selection and must drop them.
    m_page->model()->setMultiSelecting(selecting);

    if (rebuild == QLatin1String("locate")) {
        m_page->model()->locateMsg(ticked);
    } else {
        m_page->model()->setData(m_page->model()->index(0), 30, ChatItemModelRole::ShowMoreRole);
        // The older page, 10041 to 10070, is read in a worker, so its rows have to be waited for;
        // those of a locate are there at once.
        QTRY_VERIFY(rowOf(m_page->model(), ticked) >= 0);
    }
    QStringList checked;
    for (int row = 0; row < m_page->model()->rowCount(); ++row) {
        if (m_page->item(row)->checkState() == Qt::Checked)
            checked << rows(m_page->model()).at(row);
    }
    QCOMPARE(checked, selecting ? QStringList{QStringLiteral("Text %1").arg(ticked)} : QStringList());
}

void TestMsgModelLocate::unsentMessagesCoverNoId_data()
{
    QTest::addColumn<bool>("locate");
    QTest::addColumn<quint64>("from");
    QTest::addColumn<quint64>("to");
    QTest::newRow("the window of a located message") << true << quint64(10025) << quint64(10055);
    QTest::newRow("a newer page") << false << quint64(10021) << quint64(10050);
}

// A stretch must be judged by the ids it covers, not by the number of messages found. For the
// window 10025 to 10055, 25 ordinary messages plus 6 failed ones make 31, exactly the number of
// ids, although 10030 to 10035 are absent.
void TestMsgModelLocate::unsentMessagesCoverNoId()
{
    // 10030 .. 10035 are on the server only; six of the user's failed messages stand after 10040
    // in the store, as many as the missing ids: the stretch is still not whole.
    QFETCH(bool, locate);
    QFETCH(quint64, from);
    QFETCH(quint64, to);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10029,10036-10100"), true);
    storeRun(Group, 10030, 10035, false);
    for (int n = 0; n < 6; ++n) {
        // All six carry the id 10040, the message they stand after, and are still kept as separate
        // messages.
        ChatMsg failed = text(Group, 10040, EngineFixture::MyUid);
        failed.setSentStatus(ChatMsg::SendFailed);
        store(failed);
    }
    m_page->open(Group);
    if (!locate) {
        m_page->model()->locateMsg(10005);
        settle();
    }
    // Clears what the opening and the first locate did, so that a request found below must come
    // from the step under test.
    chat->recorder().clear();

    if (locate)
        m_page->model()->locateMsg(10040);
    else
        m_page->model()->loadNewerPage();
    // The missing ids are asked for, and their rows come with the answer.
    QVERIFY(!engineCalls(QStringLiteral("requestChatMsgs")).isEmpty());
    chat->flushRequests();
    settle();
    const QStringList shown = rows(m_page->model());
    for (quint64 msgID = from; msgID <= to; ++msgID)
        QVERIFY2(shown.contains(QStringLiteral("Text %1").arg(msgID)), qPrintable(shown.join(QLatin1Char(','))));
    // The failed messages must survive the answer from the server, each with a row of its own and
    // none twice.
    QCOMPARE(shown.count(QStringLiteral("Text 10040!")), 6);
}

void TestMsgModelLocate::arrivalBelowALocatedWindowWaitsForTheNewerPages()
{
    // A message arriving while an older stretch is shown is not put under it, even when the
    // view asks for the newer page as the row lands at its bottom (as it does when it follows
    // the bottom): the newer pages still come, the arrival with them.
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10100);
    m_page->show();
    m_page->open(Group);
    m_page->model()->locateMsg(10005);
    settle();
    const QStringList window = QStringList{"Time"} + texts(10001, 10020);
    QCOMPARE(rows(m_page->model()), window);

    ChatMsgViewModel *model = m_page->model();
    auto follower = std::make_unique<QObject>();
    // Calls the model from inside its own insertion signal, the hardest moment for it. The
    // follower is the context of the connection, so resetting it later disconnects the lambda.
    connect(model, &QAbstractItemModel::rowsInserted, follower.get(), [model]() { model->loadNewerPage(); });
    chat->receiveMessage(text(Group, 10101));
    settle();
    QCOMPARE(rows(model), window);
    follower.reset();

    // From 10020 three pages of 30 ids reach 10101. The limit of ten turns a list that never gets
    // there into a failed check instead of an endless loop.
    for (int page = 0; page < 10 && !rows(model).contains(QStringLiteral("Text 10101")); ++page) {
        model->loadNewerPage();
        settle();
    }
    const QStringList shown = rows(model);
    QVERIFY(shown.contains(QStringLiteral("Text 10100")));
    QCOMPARE(shown.last(), QStringLiteral("Text 10101"));
    // The arrival could come in twice, once by itself and once with its page; one row is the rule.
    QCOMPARE(shown.count(QStringLiteral("Text 10101")), 1);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc file has
// to be included below, or the program does not link.
QTEST_MAIN(TestMsgModelLocate)
#include "tst_msgmodellocate.moc"
