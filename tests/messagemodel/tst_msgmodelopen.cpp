// Opening a conversation: the newest page from the local store, the holes asked of the server
// and its answers, time, More, Block and separator rows, and the read position.
#include "EngineFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

// Checks what opening a conversation shows and what it asks of the engine. A test fills the stores
// with numbered messages, opens the conversation through Page, then compares the row texts from
// rows() and the recorded calls from engineCalls() with exact lists. Tests that look at the state
// before the server's answer switch automatic answers off; flushRequests() and settle() then bring
// the held answer into the rows. Where the setup makes calls of its own, the recorder is cleared
// right before the step under test. In the row texts "!" marks a failed message and "~" one being
// sent.
class TestMsgModelOpen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so no row inherits the page of the row before it.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name; the names must stay in
    // step or QFETCH finds no columns.
    void newestPage_data();
    void newestPage();
    void holeCountsOnlySentNeighbours();
    void unsentMessagesAtTheEndsCloseNoGap_data();
    void unsentMessagesAtTheEndsCloseNoGap();
    void timeRowsOnOpening_data();
    void timeRowsOnOpening();
    void typesWithoutRowStillMoveTheTime();
    void blockRowsOnOpening_data();
    void blockRowsOnOpening();
    void conversationWithoutMessagesHasNoRows_data();
    void conversationWithoutMessagesHasNoRows();
    void sameConversationIsNotOpenedAgain();
    void emptyLocalPageIsFilledByTheAnswer();
    void holeIsFilledByTheAnswer();
    void fillFromBelowStopsAtAHole();
    void answersNotForThisPageChangeNothing_data();
    void answersNotForThisPageChangeNothing();
    void separatorAndTopTool_data();
    void separatorAndTopTool();
    void readPositionOnOpening_data();
    void readPositionOnOpening();
    void mentionsAreAskedForWhileUnread();
    void leavingReportsTheLastRow();
    void leavingKeepsTheFirstUnreadMarkWhileUnread_data();
    void leavingKeepsTheFirstUnreadMarkWhileUnread();
    void shownPageReportsTheLastRow();
    void hidingThePageReportsTheLastRow();
    void destructionReportsTheLastRow();
    void questionnaire();
    void questionnaireWithoutRecordShowsNoRows();
    void engineResetReloads();

private:
    // Owned by the test and made anew in init(). destructionReportsTheLastRow() empties it early,
    // which cleanup() tolerates because resetting an empty pointer does nothing.
    std::unique_ptr<Page> m_page;
};

void TestMsgModelOpen::init()
{
    addSchool();
    m_page = std::make_unique<Page>();
}

void TestMsgModelOpen::cleanup()
{
    // Destroying the page can itself report a read position, so it goes here, before the next
    // init() and outside the calls the next test compares.
    m_page.reset();
}

void TestMsgModelOpen::newestPage_data()
{
    // local and serverOnly are comma-separated id ranges with both ends included. A request reads
    // as conversation, highest id, count and further arguments: "601 10035 6 ..." asks for the six
    // ids 10030 .. 10035.
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("serverOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("requests");

    // Ten messages are fewer than a page and begin with the conversation's first one, so a Time
    // row stands on top and no More row.
    QTest::newRow("ten messages, all stored") << "10001-10010"
                                              << "" << QStringList{"Time"} + texts(10001, 10010) << QStringList();
    // A page is thirty messages: 10050 - 30 + 1 = 10021. The twenty older ones are announced by
    // the More row.
    QTest::newRow("the newest thirty of fifty") << "10001-10050"
                                                << "" << QStringList{"More"} + texts(10021, 10050) << QStringList();
    // The newest page spans 10021 .. 10050. Its hole ends at 10035, so the fifteen messages above
    // the hole are shown and 10021 .. 10029, though stored, wait for the answer.
    QTest::newRow("a hole of six below 10035")
        << "10001-10029,10036-10050"
        << "10030-10035" << QStringList{"More"} + texts(10036, 10050) << QStringList{"601 10035 6 true true 1"};
    // The server holds thirty older messages, but the request is limited to the page: 10021 ..
    // 10030 are ten ids, and 10001 .. 10020 are left to the More row.
    QTest::newRow("the page's older part missing")
        << "10031-10050"
        << "10001-10030" << QStringList{"More"} + texts(10031, 10050) << QStringList{"601 10030 10 true true 1"};
    // Only what follows the last hole is shown: here nothing, until the answer.
    QTest::newRow("the newest five missing")
        << "10001-10045"
        << "10046-10050" << QStringList() << QStringList{"601 10050 5 true true 1"};
}

void TestMsgModelOpen::newestPage()
{
    QFETCH(QString, local);
    QFETCH(QString, serverOnly);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, requests);

    // With automatic answers on, the hole could be filled before the comparison. Holding the
    // answer back keeps the rows at what the local store alone can give.
    ChatEngine::instance()->setAutoRespond(false);
    // The last argument decides where the messages live: true puts them in the local store, false
    // on the server only, which is what makes a hole.
    storeRanges(Group, local, true);
    storeRanges(Group, serverOnly, false);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), expected);
    // The whole list is compared, so an empty expectation also proves that nothing was asked of
    // the server.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), requests);
}

void TestMsgModelOpen::holeCountsOnlySentNeighbours()
{
    // A failed message between two sent ones closes no gap: 10041 is still asked for.
    ChatEngine::instance()->setAutoRespond(false);
    // These 28 messages, the failed one and 10042 make exactly thirty stored messages, a full page
    // by count. The missing 10041 therefore has to be found from the ids, not from a page that
    // came out short.
    storeRun(Group, 10013, 10040);
    store(text(Group, 10041), false);
    // An unsent message carries the id of the sent message it follows. The store thus holds an
    // entry with id 10041 while the sent 10041 itself is missing.
    ChatMsg failed = text(Group, 10041, EngineFixture::MyUid);
    failed.setSentStatus(ChatMsg::SendFailed);
    store(failed);
    store(text(Group, 10042));

    m_page->open(Group);
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10041 1 true true 1"});
    // The failed message sorts after the sent 10041, so it lies on the newer side of the hole and
    // is shown at once.
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Text 10041!", "Text 10042"}));
}

void TestMsgModelOpen::unsentMessagesAtTheEndsCloseNoGap_data()
{
    // firstLocal is the first id stored locally, with 0 for none. In the first case 10012 .. 10040
    // and the failed message make thirty; when 10041 arrives, 10012 drops out to keep that length.
    // In the second the answer brings thirty sent messages, 10012 .. 10041, and the failed one
    // stands below them.
    QTest::addColumn<quint64>("firstLocal");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("expected");
    // The user's failed message after 10041 is the newest in the store; 10041 is on the server.
    // The page stays 30 message rows long.
    QTest::newRow("the newest id") << quint64(10012) << "601 10041 1 true true 1"
                                   << texts(10013, 10041) + QStringList{"Text 10041!"};
    // The failed message is all the store holds of the conversation.
    QTest::newRow("the whole page") << quint64(0) << "601 10041 30 true true 1"
                                    << texts(10012, 10041) + QStringList{"Text 10041!"};
}

void TestMsgModelOpen::unsentMessagesAtTheEndsCloseNoGap()
{
    QFETCH(quint64, firstLocal);
    QFETCH(QString, request);
    QFETCH(QStringList, expected);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    // The full run goes to the server first; the local run below ends at 10040, so 10041 is on the
    // server only in both cases.
    storeRun(Group, 10001, 10041, false);
    if (firstLocal != 0)
        storeRun(Group, firstLocal, 10040);
    ChatMsg failed = text(Group, 10041, EngineFixture::MyUid);
    failed.setSentStatus(ChatMsg::SendFailed);
    store(failed);

    m_page->open(Group);
    // Checked before the answer is released: the failed message's id 10041 must not pass for the
    // sent message having been fetched.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{request});
    chat->flushRequests();
    settle();
    QStringList shown = rows(m_page->model());
    // The cases are about which messages are shown and in what order, so the rows around them are
    // taken out before comparing.
    shown.removeAll(QStringLiteral("More"));
    shown.removeAll(QStringLiteral("Time"));
    QCOMPARE(shown, expected);
}

void TestMsgModelOpen::timeRowsOnOpening_data()
{
    // The gap is the number of seconds between the two messages. The limit is inclusive: 119 adds
    // no second Time row, 120 does. The first message has one in either case.
    QTest::addColumn<uint>("gap");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("119 s") << 119u << QStringList{"Time", "Text 10001", "Text 10002"};
    QTest::newRow("120 s") << 120u << QStringList{"Time", "Text 10001", "Time", "Text 10002"};
    QTest::newRow("121 s") << 121u << QStringList{"Time", "Text 10001", "Time", "Text 10002"};
}

void TestMsgModelOpen::timeRowsOnOpening()
{
    QFETCH(uint, gap);
    QFETCH(QStringList, expected);
    store(text(Group, 10001));
    ChatMsg second = text(Group, 10002);
    // The fixture's own time for 10002 is replaced, so that the distance to 10001 is exactly the
    // gap under test.
    second.setTime(timeOf(10001) + gap);
    store(second);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), expected);
}

void TestMsgModelOpen::typesWithoutRowStillMoveTheTime()
{
    // 10002 (type 107) comes 100 s after 10001 and 10003 100 s after it: no Time row, though
    // 10003 is 200 s after the last message with a row.
    store(text(Group, 10001));
    // The two messages without a row sit at 100 s and 300 s after 10001, between the text messages
    // at 200 s and 400 s. Each neighbouring pair is 100 s apart, under the 120 s limit, whereas
    // the visible messages are 200 s apart.
    for (const auto &typed : {qMakePair(10002, 107), qMakePair(10004, 108)}) {
        ChatMsg msg = text(Group, quint64(typed.first));
        msg.setType(ChatMsgType(typed.second));
        msg.setTime(timeOf(10001) + uint(typed.first - 10001) * 100);
        store(msg);
    }
    // Stored after 10004, so the ids do not arrive in order; the rows must still follow the ids.
    for (quint64 msgID : {10003, 10005}) {
        ChatMsg msg = text(Group, msgID);
        msg.setTime(timeOf(10001) + uint(msgID - 10001) * 100);
        store(msg);
    }
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Text 10003", "Text 10005"}));
}

void TestMsgModelOpen::blockRowsOnOpening_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("expected");
    // The one case with a Block row. Each of the next three changes a single condition, so
    // together they show that the conversation must be one-to-one, the send must have failed and
    // the code must not be 0.
    QTest::newRow("one-to-one, failed, banned") << Friend << int(ChatMsg::SendFailed) << 0x3060017u
                                                << QStringList{"Time", "Text 10001", "Text 10001!", "Block"};
    QTest::newRow("one-to-one, failed, code 0")
        << Friend << int(ChatMsg::SendFailed) << 0u << QStringList{"Time", "Text 10001", "Text 10001!"};
    QTest::newRow("one-to-one, being sent, with a code")
        << Friend << int(ChatMsg::Sending) << 0x3060017u << QStringList{"Time", "Text 10001", "Text 10001~"};
    QTest::newRow("class, failed, banned")
        << Group << int(ChatMsg::SendFailed) << 0x3060017u << QStringList{"Time", "Text 10001", "Text 10001!"};
}

void TestMsgModelOpen::blockRowsOnOpening()
{
    QFETCH(ClusterID, id);
    QFETCH(int, status);
    QFETCH(uint, code);
    QFETCH(QStringList, expected);
    store(text(id, 10001));
    // The user's message shares id 10001 with the received one and is placed right after it.
    ChatMsg own = text(id, 10001, EngineFixture::MyUid);
    own.setSentStatus(ChatMsg::SentStatus(status));
    // The code travels in the message's extra data under this key; the status alone brings no
    // Block row.
    own.encodeToExtra(QStringLiteral("errorCode"), code);
    store(own);
    m_page->open(id);
    QCOMPARE(rows(m_page->model()), expected);
}

void TestMsgModelOpen::conversationWithoutMessagesHasNoRows_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("no record") << false;
    QTest::newRow("a record of no message") << true;
}

void TestMsgModelOpen::conversationWithoutMessagesHasNoRows()
{
    QFETCH(bool, listed);
    const ClusterID fresh(603, ClusterType::Group);
    // The record names 10000 as its last message id but has no message type. Going by the id
    // alone, the page would ask the server for messages that do not exist.
    if (listed) {
        Session record(fresh);
        record.setMsgType(ChatMsgType(-1));
        record.setLastMsgID(10000);
        ChatEngine::instance()->addSession(record);
    }
    // Another conversation is opened first, so the empty result below proves that its rows were
    // removed and not merely that none were added.
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    QSignalSpy finished(m_page->model(), &ChatMsgViewModel::chatWithFinihsed);
    // The first opening made calls of its own; without clearing them the checks for no query and
    // no request would not speak about the empty conversation.
    ChatEngine::instance()->recorder().clear();

    m_page->open(fresh);
    QCOMPARE(rows(m_page->model()), QStringList());
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList());
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")), QStringList());
    // With nothing to load, the model does not announce a finished opening either.
    QCOMPARE(finished.count(), 0);
}

void TestMsgModelOpen::sameConversationIsNotOpenedAgain()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    ChatEngine::instance()->recorder().clear();

    // The second argument forces a reload. Without it, opening the conversation already shown does
    // not touch the store; with it, the same range is read again and the rows come out once, not
    // twice.
    m_page->model()->chatWith(Group, false, true);
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")), QStringList());
    m_page->model()->chatWith(Group, true, true);
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")), QStringList{"601 10001 10003"});
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10003));
}

void TestMsgModelOpen::emptyLocalPageIsFilledByTheAnswer()
{
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    // Nothing is stored locally, so the page has no id range to look for holes in and asks for a
    // whole page ending at the newest id, 10050.
    storeRun(Group, 10001, 10050, false);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), QStringList());
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10050 30 true true 1"});

    chat->flushRequests();
    settle();
    // The thirty messages of the answer are 10021 .. 10050; 10001 .. 10020 remain, hence the More
    // row above the Time row.
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10021, 10050)));
}

void TestMsgModelOpen::holeIsFilledByTheAnswer()
{
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10029,10036-10050"), true);
    storeRanges(Group, QStringLiteral("10030-10035"), false);
    m_page->open(Group);
    // Before the answer, the fifteen messages newer than the hole stand alone.
    QCOMPARE(rows(m_page->model()), QStringList{"More"} + texts(10036, 10050));

    // The short answer is made up to a whole page from the store: 10021 .. 10035 go on top,
    // the first of them under a Time row.
    chat->flushRequests();
    settle();
    // Six answered messages and nine stored ones, 10021 .. 10029, join the fifteen shown to make
    // thirty. No Time row is left at the seam between 10035 and 10036.
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10021, 10050)));
}

void TestMsgModelOpen::fillFromBelowStopsAtAHole()
{
    // Only 10036 .. 10038 of the newest page are shown (10039 .. 10050 are never shown), so the
    // short answer for 10030 .. 10035 is made up from as far down as 10009; 10010 is on the
    // server only, and nothing below it may join the rows before it is fetched.
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10009,10011-10029,10036-10038"), true);
    storeRanges(Group, QStringLiteral("10010-10010,10030-10035"), false);
    // Ignored messages are in the store, so their ids count as present and cause no request, but
    // they have no row. The twelve of them leave the newest page short.
    for (quint64 msgID = 10039; msgID <= 10050; ++msgID) {
        ChatMsg hidden = text(Group, msgID);
        hidden.setIsIgnore(true);
        store(hidden);
    }
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), QStringList{"More"} + texts(10036, 10038));

    chat->flushRequests();
    settle();
    // Three shown and six answered messages leave 21 to reach thirty, and 10030 - 21 = 10009. The
    // hole at 10010 stops the fill at 10011, so 28 rows result although 10009 is stored.
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10011, 10038)));
}

void TestMsgModelOpen::answersNotForThisPageChangeNothing_data()
{
    // The first two cases send a request that the page did not make; the last two make the page's
    // own request outdated before its answer comes.
    QTest::addColumn<QString>("how");
    QTest::newRow("another page's request") << "foreign key";
    QTest::newRow("a request of no ids") << "count 0";
    QTest::newRow("after another conversation was opened") << "switched";
    QTest::newRow("made before a reconnection") << "reconnected";
}

void TestMsgModelOpen::answersNotForThisPageChangeNothing()
{
    QFETCH(QString, how);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10029,10036-10050"), true);
    storeRanges(Group, QStringLiteral("10030-10035"), false);
    storeRun(OtherGroup, 10001, 10002);

    QStringList expected;
    // Storing 10030 .. 10035 locally closes the hole before opening, so the page has no request of
    // its own that could be mistaken for the foreign one.
    if (how == QLatin1String("foreign key") || how == QLatin1String("count 0")) {
        // The open page is complete; someone else fetches the hole of the open conversation.
        storeRun(Group, 10030, 10035);
        m_page->open(Group);
        chat->flushRequests();
        settle();
        expected = rows(m_page->model());
        // Were it taken, 10015 .. 10020 would go on top.
        chat->requestChatMsgs(Group, 10020, how == QLatin1String("count 0") ? 0 : 6, true, true);
    } else {
        m_page->open(Group);
        if (how == QLatin1String("switched"))
            m_page->open(OtherGroup);
        else
            CoreEngine::instance()->reconnect();
        // Taken after the switch or the reconnection but before the answer, so any later
        // difference comes from the answer.
        expected = rows(m_page->model());
    }
    // Cleared before the answer is released, so a query recorded afterwards could only follow from
    // the answer.
    chat->recorder().clear();
    chat->flushRequests();
    settle();
    QCOMPARE(rows(m_page->model()), expected);
    // Equal rows are not enough: the answer has to be dropped before the store is read for it.
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgs")), QStringList());
}

void TestMsgModelOpen::separatorAndTopTool_data()
{
    QTest::addColumn<quint64>("last");
    QTest::addColumn<quint64>("firstUnread");
    QTest::addColumn<uint>("unread");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("topTool");

    // Here the count equals the number of messages from the first unread to the last: 10010 -
    // 10008 + 1 = 3. With the separator in view the top tool is given 0.
    QTest::newRow("first unread on screen")
        << quint64(10010) << quint64(10008) << 3u
        << QStringList{"Time"} + texts(10001, 10007) + QStringList{"Separator"} + texts(10008, 10010) << QList<int>{0};
    // The separator has a row but lies above the visible part, so the top tool is given the full
    // count, 10030 - 10002 + 1 = 29.
    QTest::newRow("first unread above the screen")
        << quint64(10030) << quint64(10002) << 29u
        << QStringList{"Time", "Text 10001", "Separator"} + texts(10002, 10030) << QList<int>{29};
    // The page begins at 10021, above 10010, so there is no row to put a separator over; the count
    // of 41 still goes to the top tool.
    QTest::newRow("first unread older than the page")
        << quint64(10050) << quint64(10010) << 41u << QStringList{"More"} + texts(10021, 10050) << QList<int>{41};
}

void TestMsgModelOpen::separatorAndTopTool()
{
    QFETCH(quint64, last);
    QFETCH(quint64, firstUnread);
    QFETCH(uint, unread);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, topTool);

    storeRun(Group, 10001, last);
    const SessionPtr record = ChatEngine::instance()->session(Group);
    // The record's topMsgID is the first unread message; the separator is placed by it.
    record->setTopMsgID(firstUnread);
    record->setUnreadCount(unread);
    // Shown before opening, because the first two cases differ only in whether the separator is
    // within the visible rows.
    m_page->show();
    QSignalSpy tool(m_page->model(), &ChatMsgViewModel::updateTopTool);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), expected);
    // All emissions are compared, so the tool must be updated exactly once while opening.
    QCOMPARE(intsOf(tool), topTool);
    const QModelIndex separator = m_page->model()->separatorIndex();
    // The model's separator index must be valid exactly when a separator row exists, and must
    // point at that row; an index left behind by row changes would fail here.
    QCOMPARE(separator.isValid(), expected.contains(QStringLiteral("Separator")));
    if (separator.isValid())
        QCOMPARE(rows(m_page->model()).at(separator.row()), QStringLiteral("Separator"));
    // The page is opened read: nothing is left unread.
    QCOMPARE(record->unreadCount(), 0u);
}

void TestMsgModelOpen::readPositionOnOpening_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("markRead");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("unreadCounts");
    // The page is not shown in these cases, so the markRead argument decides for a member. A
    // former member's conversation is marked read even when false is passed.
    QTest::newRow("member, read") << true << true << QStringList{"601 10010"} << QStringList{"601 0"};
    QTest::newRow("member, not read") << true << false << QStringList() << QStringList();
    QTest::newRow("former member") << false << false << QStringList{"601 10010"} << QStringList{"601 0"};
}

void TestMsgModelOpen::readPositionOnOpening()
{
    QFETCH(bool, member);
    QFETCH(bool, markRead);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, unreadCounts);

    storeRun(Group, 10001, 10010);
    ChatEngine::instance()->session(Group)->setUnreadCount(4);
    ChatEngine::instance()->session(Group)->setTopMsgID(10007);
    if (!member) {
        // A copy of the class is changed and handed back to the engine, so the user is no longer a
        // member when the page opens.
        ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Group);
        info.members.erase(EngineFixture::MyUid);
        ContactsEngine::instance()->addCluster(info);
    }
    m_page->open(Group, markRead);
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), reports);
    QCOMPARE(engineCalls(QStringLiteral("setUnreadCount")), unreadCounts);
}

void TestMsgModelOpen::mentionsAreAskedForWhileUnread()
{
    storeRun(Group, 10001, 10008);
    ChatMsg mention = text(Group, 10009);
    mention.setIsMentionMe(true);
    store(mention);
    store(text(Group, 10010));
    const SessionPtr record = ChatEngine::instance()->session(Group);
    // The mention is set on the message and on the record; the unread count of 2 covers 10009 and
    // 10010.
    record->setIsMentionMe(true);
    record->setUnreadCount(2);
    record->setTopMsgID(10009);
    QSignalSpy mentions(m_page->model(), &ChatMsgViewModel::showMentions);

    m_page->open(Group, false);
    QCOMPARE(engineCalls(QStringLiteral("requestMentions")), QStringList{"601 10009"});
    // The mention mark is cleared although the conversation was opened without marking it read.
    QCOMPARE(engineCalls(QStringLiteral("setMentionMe")), QStringList{"601 false"});
    QCOMPARE(mentions.count(), 1);
    // The signal carries text: "1" here, and an empty text when the conversation is left, as
    // leavingReportsTheLastRow() checks.
    QCOMPARE(mentions.first().first().toString(), QStringLiteral("1"));
}

void TestMsgModelOpen::leavingReportsTheLastRow()
{
    storeRun(Group, 10001, 10010);
    storeRun(OtherGroup, 10001, 10002);
    // Opened without marking read and without being shown, so the report checked below belongs to
    // leaving.
    m_page->open(Group, false);
    ChatEngine::instance()->recorder().clear();
    QSignalSpy top(m_page->model(), &ChatMsgViewModel::updateTopTool);
    QSignalSpy fresh(m_page->model(), &ChatMsgViewModel::updateNewTool);
    QSignalSpy mentions(m_page->model(), &ChatMsgViewModel::showMentions);

    m_page->open(OtherGroup, false);
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10010"});
    // Only the first emission counts, as the next conversation may update the tools too. The
    // default of -1 makes a missing signal fail instead of passing for 0.
    QCOMPARE(intsOf(top).value(0, -1), 0);
    QCOMPARE(intsOf(fresh).value(0, -1), 0);
    QCOMPARE(mentions.count(), 1);
    QCOMPARE(mentions.first().first().toString(), QString());
}

void TestMsgModelOpen::leavingKeepsTheFirstUnreadMarkWhileUnread_data()
{
    QTest::addColumn<uint>("unread");
    QTest::addColumn<quint64>("topMsgID");
    QTest::newRow("left read") << 0u << quint64(0);
    // Coming back, the separator still stands above the first message not read.
    QTest::newRow("left with unread messages") << 3u << quint64(10008);
}

void TestMsgModelOpen::leavingKeepsTheFirstUnreadMarkWhileUnread()
{
    QFETCH(uint, unread);
    QFETCH(quint64, topMsgID);
    storeRun(Group, 10001, 10010);
    storeRun(OtherGroup, 10001, 10002);
    m_page->open(Group, false);
    const SessionPtr record = ChatEngine::instance()->session(Group);
    // Set after opening, so that leaving is the step that keeps or clears it. With three unread,
    // 10008 is the first of 10008 .. 10010.
    record->setTopMsgID(10008);
    record->setUnreadCount(unread);

    m_page->open(OtherGroup, false);
    QCOMPARE(record->topMsgID(), topMsgID);
}

void TestMsgModelOpen::shownPageReportsTheLastRow()
{
    storeRun(Group, 10001, 10003);
    ChatEngine::instance()->session(Group)->setUnreadCount(2);
    // Being visible is enough to mark the conversation read: the same call on a page that is not
    // shown reports nothing, as readPositionOnOpening() checks.
    m_page->show();
    m_page->open(Group, false);
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10003"});
    QCOMPARE(engineCalls(QStringLiteral("setUnreadCount")), QStringList{"601 0"});
    // The pending mark is cleared twice during one opening; the exact list makes a changed number
    // of calls fail.
    QCOMPARE(engineCalls(QStringLiteral("setNewMsgPending")), (QStringList{"601 false", "601 false"}));
}

void TestMsgModelOpen::hidingThePageReportsTheLastRow()
{
    storeRun(Group, 10001, 10003);
    m_page->show();
    m_page->open(Group, false);
    // Opening a shown page has already reported 10003, so without clearing, the report made by
    // hiding could not be told apart.
    ChatEngine::instance()->recorder().clear();
    m_page->view()->hide();
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10003"});
}

void TestMsgModelOpen::destructionReportsTheLastRow()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group, false);
    ChatEngine::instance()->recorder().clear();
    // The page is destroyed inside the test, while the engine is there to take the report and the
    // recorder can still be read.
    m_page.reset();
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10003"});
}

void TestMsgModelOpen::questionnaire()
{
    auto *survey = SurveyManager::instance();
    survey->setSurvey(QStringLiteral("Questionnaire"), QStringLiteral("Tell us"), baseTime(), 2);
    QSignalSpy finished(m_page->model(), &ChatMsgViewModel::chatWithFinihsed);
    // The questionnaire is opened like a conversation, with id 0 and its own cluster type.
    const ClusterID questionnaire(0, ClusterType::Questionnaire);

    m_page->open(questionnaire);
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Survey 0"}));
    // Reading it clears the count on the survey's own session; no read position is reported and no
    // message is asked of the chat server.
    QCOMPARE(survey->session()->unreadCount(), 0u);
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList());
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList());
    QCOMPARE(finished.count(), 0);

    // A new questionnaire makes the row again with its time.
    survey->setSurvey(QStringLiteral("Questionnaire"), QStringLiteral("Another one"), baseTime() + 3600, 1);
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Survey 0"}));
    // The row texts are the same before and after, so the new time on the Time row is what proves
    // that the rows were made again.
    QCOMPARE(qobject_cast<ChatMessageTimeItem *>(m_page->item(0))->time(), int(baseTime() + 3600));
}

void TestMsgModelOpen::questionnaireWithoutRecordShowsNoRows()
{
    // No questionnaire is set in this test. The class conversation is opened first so that its
    // rows have to disappear.
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    m_page->open(ClusterID(0, ClusterType::Questionnaire));
    QCOMPARE(rows(m_page->model()), QStringList());
}

void TestMsgModelOpen::engineResetReloads()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    ChatEngine::instance()->recorder().clear();
    // The local copies are gone: the page is asked of the server again and shown once it is back.
    ChatEngine::instance()->resetConversation(Group);
    // The request is for a full page of thirty ending at the last known id, although the
    // conversation has three messages.
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10003 30 true true 1"});
    // Automatic answers are left on here, so no flushRequests() is needed before the rows come
    // back.
    settle();
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10003));
}

// QTEST_MAIN creates the application object that the page's widgets need and then runs the private
// slots.
QTEST_MAIN(TestMsgModelOpen)
#include "tst_msgmodelopen.moc"
