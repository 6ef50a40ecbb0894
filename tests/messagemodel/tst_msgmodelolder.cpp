// Older pages: read by a thread of their own from the local store, holes asked of the server,
// merged above the rows with the More row and time rows, pages overlapping the rows, former
// members, pages of a list that has moved on, a model destroyed during a load and a reconnection.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QDeadlineTimer>
#include <QThread>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

namespace {

void leaveConversation(const ClusterID &id)
{
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(id);
    info.members.erase(EngineFixture::MyUid);
    ContactsEngine::instance()->addCluster(info);
}

// Clicks the More row and waits until the thread reading the page is held at the store, or
// has handed the page back (left queued: the event loop does not run meanwhile).
bool startLoad(const Page &page, const LogCapture &log, bool whileRead)
{
    auto *chat = ChatEngine::instance();
    if (whileRead)
        chat->holdWorkerQueries(true);
    page.model()->setData(page.model()->index(0), 30, ChatItemModelRole::ShowMoreRole);
    return whileRead ? chat->waitForHeldQuery() : waitForLogLine(log, QStringLiteral("older page read:"));
}

// The local queries of older pages (the newest page's and the answers' left out).
QStringList olderQueries(quint64 below)
{
    QStringList out;
    for (const QString &call : engineCalls(QStringLiteral("queryChatMsgs"))) {
        if (call.section(QLatin1Char(' '), 2, 2).toULongLong() < below)
            out << call;
    }
    return out;
}

} // namespace

class TestMsgModelOlder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void olderPage_data();
    void olderPage();
    void formerTopRowStaysAtTheTop();
    void clicksWhileLoadingAreIgnored();
    void holesOfAnOlderPageComeFromTheServer_data();
    void holesOfAnOlderPageComeFromTheServer();
    void timeRowsAroundAMergedPage_data();
    void timeRowsAroundAMergedPage();
    void pagesOverlappingTheRows_data();
    void pagesOverlappingTheRows();
    void formerMemberReadsWhatIsStored_data();
    void formerMemberReadsWhatIsStored();
    void hiddenPageLoadsTheNextAtOnce();
    void pageOfAnEarlierListChangesNothing_data();
    void pageOfAnEarlierListChangesNothing();
    void modelDestroyedDuringALoad_data();
    void modelDestroyedDuringALoad();
    void reconnectionEndsTheWait_data();
    void reconnectionEndsTheWait();
    void anAnswerThatNeverComesIsOfferedAgain();

private:
    std::unique_ptr<Page> m_page;
};

void TestMsgModelOlder::init()
{
    addSchool();
    m_page = std::make_unique<Page>();
}

void TestMsgModelOlder::cleanup()
{
    m_page.reset();
}

void TestMsgModelOlder::olderPage_data()
{
    QTest::addColumn<quint64>("last");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // The first loaded id is 30 below the last: 10031 reads down to 10001 and the More row goes;
    // 10045 reads 10015 .. 10044 and the More row stays, idle.
    QTest::newRow("first loaded 10031") << quint64(10060) << "601 10001 10030"
                                        << QStringList{"Time"} + texts(10001, 10060);
    QTest::newRow("first loaded 10045") << quint64(10074) << "601 10015 10044"
                                        << QStringList{"More", "Time"} + texts(10015, 10074);
}

void TestMsgModelOlder::olderPage()
{
    QFETCH(quint64, last);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, last);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), QStringList{"More"} + texts(last - 29, last));
    ChatEngine::instance()->recorder().clear();

    clickMore(*m_page);
    QVERIFY(isLoading(*m_page));
    QTRY_COMPARE(rows(m_page->model()), expected);
    QCOMPARE(olderQueries(last - 29), QStringList{query});
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList());
    QVERIFY(!isLoading(*m_page));
}

void TestMsgModelOlder::formerTopRowStaysAtTheTop()
{
    storeRun(Group, 10001, 10074);
    m_page->show();
    m_page->open(Group);
    clickMore(*m_page);
    QTRY_VERIFY(!isLoading(*m_page));
    // 10045 was the first message under the More row: it is the top row of the view now.
    const int former = rows(m_page->model()).indexOf(QStringLiteral("Text 10045"));
    QCOMPARE(m_page->view()->indexAt(QPoint(5, 1)).row(), former);
}

void TestMsgModelOlder::clicksWhileLoadingAreIgnored()
{
    storeRun(Group, 10001, 10100);
    m_page->open(Group);
    ChatEngine::instance()->recorder().clear();

    clickMore(*m_page);
    clickMore(*m_page);
    m_page->model()->onShowMore(false);
    QTRY_VERIFY(!isLoading(*m_page));
    QCOMPARE(olderQueries(10071), QStringList{"601 10041 10070"});

    // Idle again: the next click reads the next page.
    clickMore(*m_page);
    QTRY_VERIFY(!isLoading(*m_page));
    QCOMPARE(olderQueries(10071), (QStringList{"601 10041 10070", "601 10011 10040"}));
    // Each page starts with its time; the rows below keep theirs.
    QCOMPARE(rows(m_page->model()),
             (QStringList{"More", "Time"} + texts(10011, 10040) + QStringList{"Time"} + texts(10041, 10100)));
}

void TestMsgModelOlder::holesOfAnOlderPageComeFromTheServer_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("serverOnly");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("whileAsked");
    QTest::addColumn<QStringList>("answered");
    // Only what follows the last hole is shown until the answer; the row keeps loading. The
    // answer completes the page down to 10015, in front of the part shown meanwhile.
    QTest::newRow("a hole inside the page")
        << "10001-10019,10023-10074"
        << "10020-10022" << QStringList{"601 10022 3 true true 1"} << QStringList{"More", "Time"} + texts(10023, 10074)
        << QStringList{"More", "Time"} + texts(10015, 10022) + QStringList{"Time"} + texts(10023, 10074);
    QTest::newRow("the page's lower end missing")
        << "10001-10014,10020-10074"
        << "10015-10019" << QStringList{"601 10019 5 true true 1"} << QStringList{"More", "Time"} + texts(10020, 10074)
        << QStringList{"More", "Time"} + texts(10015, 10019) + QStringList{"Time"} + texts(10020, 10074);
    QTest::newRow("nothing of the page stored")
        << "10001-10014,10045-10074"
        << "10015-10044" << QStringList{"601 10044 30 true true 1"} << QStringList{"More"} + texts(10045, 10074)
        << QStringList{"More", "Time"} + texts(10015, 10074);
}

void TestMsgModelOlder::holesOfAnOlderPageComeFromTheServer()
{
    QFETCH(QString, local);
    QFETCH(QString, serverOnly);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, whileAsked);
    QFETCH(QStringList, answered);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, local, true);
    storeRanges(Group, serverOnly, false);
    m_page->open(Group);
    LogCapture log;

    clickMore(*m_page);
    QTRY_VERIFY(!log.containing(QStringLiteral("older page read:")).isEmpty());
    settle();
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), requests);
    QCOMPARE(rows(m_page->model()), whileAsked);
    QVERIFY(isLoading(*m_page));

    chat->flushRequests();
    settle();
    QCOMPARE(rows(m_page->model()), answered);
    QVERIFY(!isLoading(*m_page));
}

void TestMsgModelOlder::timeRowsAroundAMergedPage_data()
{
    QTest::addColumn<uint>("gap");
    QTest::addColumn<QStringList>("expected");
    // 10045, the former first message, is gap seconds after 10044, the page's last.
    QTest::newRow("60 s") << 60u << QStringList{"More", "Time"} + texts(10015, 10074);
    QTest::newRow("120 s") << 120u << QStringList{"More", "Time"} + texts(10015, 10074);
    QTest::newRow("121 s") << 121u
                           << QStringList{"More", "Time"} + texts(10015, 10044) + QStringList{"Time"}
            + texts(10045, 10074);
}

void TestMsgModelOlder::timeRowsAroundAMergedPage()
{
    QFETCH(uint, gap);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, 10044);
    for (quint64 msgID = 10045; msgID <= 10074; ++msgID) {
        ChatMsg msg = text(Group, msgID);
        msg.setTime(timeOf(10044) + gap + uint(msgID - 10045) * 60);
        store(msg);
    }
    m_page->open(Group);
    clickMore(*m_page);
    QTRY_VERIFY(!isLoading(*m_page));
    QCOMPARE(rows(m_page->model()), expected);
}

void TestMsgModelOlder::pagesOverlappingTheRows_data()
{
    QTest::addColumn<quint64>("from");
    QTest::addColumn<quint64>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("newer than every row: below them")
        << quint64(10051) << quint64(10055)
        << QStringList{"More"} + texts(10021, 10050) + QStringList{"Time"} + texts(10051, 10055);
    QTest::newRow("overlapping: the rows stay, what is missing goes below them")
        << quint64(10045) << quint64(10055) << QStringList{"More"} + texts(10021, 10055);
    QTest::newRow("overlapping every row: the page alone")
        << quint64(10015) << quint64(10055) << QStringList{"More", "Time"} + texts(10015, 10055);
    QTest::newRow("older than every row: above them, down to the first message")
        << quint64(10001) << quint64(10010)
        << QStringList{"Time"} + texts(10001, 10010) + QStringList{"Time"} + texts(10021, 10050);
}

void TestMsgModelOlder::pagesOverlappingTheRows()
{
    QFETCH(quint64, from);
    QFETCH(quint64, to);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, 10050);
    m_page->open(Group);
    // The page as the server's answers hand it over.
    storeRun(Group, 10051, 10055);
    ChatMsgs page;
    ChatEngine::instance()->queryChatMsgs(Group, page, from, to);
    m_page->model()->onAppendTop(page, false);
    QCOMPARE(rows(m_page->model()), expected);
}

void TestMsgModelOlder::formerMemberReadsWhatIsStored_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("older messages stored") << "10001-10060" << QStringList{"Time"} + texts(10001, 10060);
    QTest::newRow("none stored: the More row goes") << "10031-10060" << texts(10031, 10060);
    QTest::newRow("a page stored, more on the server")
        << "10011-10060" << QStringList{"More", "Time"} + texts(10011, 10060);
}

void TestMsgModelOlder::formerMemberReadsWhatIsStored()
{
    QFETCH(QString, local);
    QFETCH(QStringList, expected);
    storeRun(Group, 10001, 10060, false);
    storeRanges(Group, local, true);
    leaveConversation(Group);
    m_page->open(Group);
    QCOMPARE(rows(m_page->model()), QStringList{"More"} + texts(10031, 10060));
    ChatEngine::instance()->recorder().clear();

    clickMore(*m_page);
    QTRY_COMPARE(rows(m_page->model()), expected);
    QCOMPARE(engineCalls(QStringLiteral("queryChatMsgsBefore")), QStringList{"601 30 10031"});
    QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList());
    QVERIFY(!isLoading(*m_page));
}

void TestMsgModelOlder::hiddenPageLoadsTheNextAtOnce()
{
    storeRun(Group, 10001, 10014);
    for (quint64 msgID = 10015; msgID <= 10044; ++msgID) {
        ChatMsg msg = text(Group, msgID);
        msg.setIsIgnore(true);
        store(msg);
    }
    storeRun(Group, 10045, 10074);
    m_page->open(Group);
    ChatEngine::instance()->recorder().clear();

    clickMore(*m_page);
    // Nothing of 10015 .. 10044 is shown: the page below it follows at once.
    QTRY_COMPARE(rows(m_page->model()),
                 QStringList{"Time"} + texts(10001, 10014) + QStringList{"Time"} + texts(10045, 10074));
    QCOMPARE(olderQueries(10045), (QStringList{"601 10015 10044", "601 10001 10014"}));
}

void TestMsgModelOlder::pageOfAnEarlierListChangesNothing_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("emptyPage");
    QTest::addColumn<bool>("whileRead");
    // The older page of 601 was asked for; another list is shown when it comes back, while it was
    // still being read or after it was handed back.
    for (const bool whileRead : {true, false}) {
        const char *when = whileRead ? "while read" : "once handed back";
        QTest::addRow("another conversation, %s", when) << "other" << false << whileRead;
        QTest::addRow("another conversation, an empty page, %s", when) << "other" << true << whileRead;
        QTest::addRow("the same one opened again, %s", when) << "again" << false << whileRead;
        QTest::addRow("the same one opened again, an empty page, %s", when) << "again" << true << whileRead;
    }
}

void TestMsgModelOlder::pageOfAnEarlierListChangesNothing()
{
    QFETCH(QString, then);
    QFETCH(bool, emptyPage);
    QFETCH(bool, whileRead);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    // 601's older page holds a hole, or nothing at all: it would be asked of the server.
    storeRun(Group, 10001, 10044, false);
    if (!emptyPage)
        storeRanges(Group, QStringLiteral("10001-10019,10023-10044"), true);
    storeRun(Group, 10045, 10074);
    // 602, where the user is a former member, shows a More row an empty page would remove.
    storeRun(OtherGroup, 10031, 10060);
    storeRun(OtherGroup, 10001, 10030, false);
    leaveConversation(OtherGroup);
    m_page->open(Group);
    LogCapture log;
    chat->recorder().clear();

    QVERIFY(startLoad(*m_page, log, whileRead));
    // No event-loop turn in between: the page waits in the queue when handed back.
    const ClusterID shown = then == QLatin1String("other") ? OtherGroup : Group;
    if (shown == OtherGroup) {
        m_page->model()->setClusterID(OtherGroup);
        m_page->model()->chatWith(OtherGroup, false, true);
    } else {
        m_page->model()->chatWith(OtherGroup, false, true);
        m_page->model()->chatWith(Group, false, true);
    }
    const QStringList before = rows(m_page->model());
    const int requestsBefore = chat->recorder().count(QStringLiteral("requestChatMsgs"));
    chat->holdWorkerQueries(false);
    QTRY_VERIFY(!log.containing(QStringLiteral("older page not handed back")).isEmpty()
                || !log.containing(QStringLiteral("older page of an earlier list dropped")).isEmpty());
    chat->flushRequests();
    settle();

    QCOMPARE(rows(m_page->model()), before);
    QVERIFY(!isLoading(*m_page));
    // A page read for the list left behind asks nothing for the list shown now.
    if (whileRead)
        QCOMPARE(chat->recorder().count(QStringLiteral("requestChatMsgs")), requestsBefore);
}

void TestMsgModelOlder::modelDestroyedDuringALoad_data()
{
    QTest::addColumn<bool>("whileRead");
    QTest::newRow("while the store is read") << true;
    QTest::newRow("after the page was handed back") << false;
}

void TestMsgModelOlder::modelDestroyedDuringALoad()
{
    QFETCH(bool, whileRead);
    auto *chat = ChatEngine::instance();
    storeRanges(Group, QStringLiteral("10001-10019,10023-10074"), true);
    storeRun(Group, 10020, 10022, false);
    m_page->open(Group);
    LogCapture log;

    QVERIFY(startLoad(*m_page, log, whileRead));
    // The page is closed at once, with the load running or its page queued.
    m_page.reset();
    chat->holdWorkerQueries(false);
    if (whileRead)
        QTRY_VERIFY(!log.containing(QStringLiteral("older page not handed back")).isEmpty());
    // The thread is done with the model; anything it touched now would be freed memory.
    QTest::qWait(50);
    settle();
    QVERIFY(log.containing(QStringLiteral("older page read:")).size() == (whileRead ? 0 : 1));
}

void TestMsgModelOlder::reconnectionEndsTheWait_data()
{
    QTest::addColumn<bool>("whileRead");
    QTest::newRow("the server's answer awaited") << false;
    QTest::newRow("the store being read") << true;
}

void TestMsgModelOlder::reconnectionEndsTheWait()
{
    QFETCH(bool, whileRead);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10019,10023-10074"), true);
    storeRun(Group, 10020, 10022, false);
    m_page->open(Group);
    LogCapture log;

    QVERIFY(startLoad(*m_page, log, whileRead));
    if (!whileRead) {
        QTRY_COMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10023, 10074)));
        QCOMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10022 3 true true 1"});
    }
    QVERIFY(isLoading(*m_page));
    const QStringList before = rows(m_page->model());

    CoreEngine::instance()->reconnect();
    // Its answer will not be waited for: the row can be clicked again.
    QVERIFY(!isLoading(*m_page));
    chat->holdWorkerQueries(false);
    if (whileRead)
        QTRY_VERIFY(!log.containing(QStringLiteral("older page not handed back")).isEmpty());
    chat->flushRequests();
    settle();
    QCOMPARE(rows(m_page->model()), before);

    // Asked again: the page read while the connection was down was dropped and is read again;
    // the hole that was fetched meanwhile is in the store now.
    clickMore(*m_page);
    if (whileRead) {
        QTRY_COMPARE(chat->recorder().count(QStringLiteral("requestChatMsgs")), 1);
        chat->flushRequests();
    }
    QTRY_COMPARE(rows(m_page->model()),
                 (whileRead
                      ? QStringList{"More", "Time"} + texts(10015, 10022) + QStringList{"Time"} + texts(10023, 10074)
                      : QStringList{"Time"} + texts(10001, 10022) + QStringList{"Time"} + texts(10023, 10074)));
    QVERIFY(!isLoading(*m_page));
}

void TestMsgModelOlder::anAnswerThatNeverComesIsOfferedAgain()
{
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    storeRanges(Group, QStringLiteral("10001-10019,10023-10074"), true);
    storeRun(Group, 10020, 10022, false);
    m_page->open(Group);
    m_page->model()->setOlderAnswerWait(50);
    LogCapture log;

    clickMore(*m_page);
    QTRY_COMPARE(engineCalls(QStringLiteral("requestChatMsgs")), QStringList{"601 10022 3 true true 1"});
    // No answer: after the wait the More row can be clicked again, the rows as they were.
    QTRY_VERIFY(!log.containing(QStringLiteral("no answer for the older page, offered again")).isEmpty());
    QVERIFY(!isLoading(*m_page));
    QCOMPARE(rows(m_page->model()), (QStringList{"More", "Time"} + texts(10023, 10074)));

    clickMore(*m_page);
    QTRY_COMPARE(chat->recorder().count(QStringLiteral("requestChatMsgs")), 2);
    // Both answers come at last: the page once, whole.
    chat->flushRequests();
    QTRY_COMPARE(rows(m_page->model()),
                 (QStringList{"Time"} + texts(10001, 10022) + QStringList{"Time"} + texts(10023, 10074)));
    QVERIFY(!isLoading(*m_page));
}

QTEST_MAIN(TestMsgModelOlder)
#include "tst_msgmodelolder.moc"
