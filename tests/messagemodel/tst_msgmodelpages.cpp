// The message list as one: pages merged by message id whatever order they and the server's
// answers arrive in, answers kept to the list that asked, rows that go with their message, and
// a seeded random run of every operation that checks the list's rule after each step.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"

#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <limits>

#include <map>
#include <memory>
#include <set>

using namespace KivEngine;
using namespace MessageModelFixture;
using Kind = ChatMessageItem::ItemType;

namespace {

// Answers every request and merges every page on its way, until no older page is loading.
bool drain(const Page &page)
{
    auto *chat = ChatEngine::instance();
    QDeadlineTimer deadline(5000);
    do {
        settle();
        chat->flushRequests();
        settle();
        if (!isLoading(page))
            return true;
        QThread::msleep(2);
    } while (!deadline.hasExpired());
    return false;
}

// A message that has a row: neither ignored nor deleted.
bool isShownInList(const ChatMsgPtr &msg)
{
    return !msg->isIgnore() && !msg->isDeleted();
}

// "!" for a failed message, "~" for one being sent.
QString markOf(const ChatMsgPtr &msg)
{
    return msg->sentStatus() == ChatMsg::SendFailed ? QStringLiteral("!")
        : msg->sentStatus() == ChatMsg::Sending     ? QStringLiteral("~")
                                                    : QString();
}

// A message the user could not send, stored after the sent message msgID.
ChatMsgPtr storeFailed(const ClusterID &id, quint64 msgID, uint errorCode)
{
    ChatMsg failed = text(id, msgID, EngineFixture::MyUid);
    failed.setSentStatus(ChatMsg::SendFailed);
    failed.encodeToExtra(QStringLiteral("errorCode"), errorCode);
    return store(failed);
}

} // namespace

class TestMsgModelPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noMessageIsLost_data();
    void noMessageIsLost();
    void pagesMarkTheConversationReadAlike_data();
    void pagesMarkTheConversationReadAlike();
    void randomOperationsKeepTheList();

private:
    // Checks the list's rule; fails with what was done and the rows.
    void checkRows(const QString &done, const ClusterID &id, const std::set<quint64> &serverIDs);
    // Scrolls down as the user would until nothing newer comes: the newest message is then shown.
    void checkNewestReached(const QString &done, const ClusterID &id, const std::set<quint64> &serverIDs);

    std::unique_ptr<Page> m_page;
};

void TestMsgModelPages::init()
{
    addSchool();
    m_page = std::make_unique<Page>();
}

void TestMsgModelPages::cleanup()
{
    m_page.reset();
}

void TestMsgModelPages::noMessageIsLost_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");
    // The older page 10015 .. 10044 has the hole 10020 .. 10022; the server's answer for it is
    // merged before the page read from the store.
    QTest::newRow("an older page's hole answered before the page")
        << "hole first"
        << QStringList{"More", "Time"} + texts(10015, 10022) + QStringList{"Time"} + texts(10023, 10044)
            + QStringList{"Time"} + texts(10045, 10074);
    // The opening waits for 10030 .. 10035 when the More row is clicked; both answers come.
    QTest::newRow("More clicked while the opening page waits")
        << "more while opening"
        << QStringList{"More", "Time"} + texts(10006, 10020) + QStringList{"Time"} + texts(10021, 10050);
    // The hole of an older page is answered after a locate rebuilt the list around 10005.
    QTest::newRow("an answer for the list before a locate")
        << "answer after locate" << QStringList{"Time"} + texts(10001, 10020);
    // A page over rows that start at the conversation's first message.
    QTest::newRow("a page overlapping the conversation's first rows")
        << "overlapping the start" << QStringList{"Time"} + texts(10001, 10030);
    // 10025 was recalled on the server while the user was away; the answer brings it back.
    QTest::newRow("a page over a row recalled since")
        << "recalled since"
        << QStringList{"Time"} + texts(10001, 10024) + QStringList{"Undone 10025"} + texts(10026, 10030);
    // The user's message that failed after 10005 stays under it when an older page brings both.
    QTest::newRow("a failed message in an older page")
        << "failed in an older page"
        << QStringList{"Time"} + texts(10001, 10005) + QStringList{"Text 10005!"} + texts(10006, 10040);
    QTest::newRow("a failed message deleted with its Block row")
        << "delete failed" << QStringList{"Time"} + texts(10001, 10003);
    // 10002 is 100 s after 10001 and 100 s before 10003.
    QTest::newRow("a gap of 200 s left by a deletion")
        << "delete between" << QStringList{"Time", "Text 10001", "Time", "Text 10003"};
}

void TestMsgModelPages::noMessageIsLost()
{
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    LogCapture log(false);
    const auto loadRead = [&]() {
        clickMore(*m_page);
        return waitForLogLine(log, QStringLiteral("older page read:"));
    };

    if (how == QLatin1String("hole first")) {
        storeRanges(Group, QStringLiteral("10001-10019,10023-10074"), true);
        storeRun(Group, 10020, 10022, false);
        m_page->open(Group);
        QVERIFY(loadRead());
        // The answer before the queued page.
        chat->flushRequests();
        settle();
    } else if (how == QLatin1String("more while opening")) {
        storeRanges(Group, QStringLiteral("10001-10029,10036-10050"), true);
        storeRun(Group, 10030, 10035, false);
        m_page->open(Group);
        QVERIFY(loadRead());
        settle();
        chat->flushRequests();
        settle();
    } else if (how == QLatin1String("answer after locate")) {
        storeRanges(Group, QStringLiteral("10001-10049,10053-10100"), true);
        storeRun(Group, 10050, 10052, false);
        m_page->open(Group);
        QVERIFY(loadRead());
        settle();
        m_page->model()->locateMsg(10005);
        settle();
        chat->flushRequests();
        settle();
    } else if (how == QLatin1String("overlapping the start")) {
        storeRun(Group, 10001, 10030);
        m_page->open(Group);
        ChatMsgs page;
        chat->queryChatMsgs(Group, page, 10020, 10030);
        m_page->model()->onAppendTop(page, false);
    } else if (how == QLatin1String("recalled since")) {
        storeRun(Group, 10001, 10030);
        m_page->open(Group);
        ChatMsg recalled = text(Group, 10025);
        recalled.setIsUndone(true);
        store(recalled, false);
        chat->requestChatMsgs(Group, 10030, 11, true, true);
        chat->flushRequests();
        ChatMsgs page;
        chat->queryChatMsgs(Group, page, 10020, 10030);
        m_page->model()->onAppendTop(page, false);
    } else if (how == QLatin1String("failed in an older page")) {
        storeRun(Group, 10001, 10040);
        storeFailed(Group, 10005, 0);
        m_page->open(Group);
        QVERIFY(loadRead());
        settle();
    } else if (how == QLatin1String("delete failed")) {
        storeRun(Friend, 10001, 10003);
        const ChatMsgPtr failed = storeFailed(Friend, 10003, 0x3060016);
        m_page->open(Friend);
        QCOMPARE(rows(m_page->model()), (QStringList{"Time"} + texts(10001, 10003) + QStringList{"Text 10003!", "Block"}));
        QVERIFY(chat->deleteUnsentMessage(Friend, failed->localID()));
        settle();
    } else {
        for (quint64 msgID = 10001; msgID <= 10003; ++msgID) {
            ChatMsg msg = text(Group, msgID);
            msg.setTime(baseTime() + uint(msgID - 10001) * 100);
            store(msg);
        }
        m_page->open(Group);
        QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10003));
        QVERIFY(chat->deleteMessage(Group, 10002));
    }
    QCOMPARE(rows(m_page->model()), expected);
    QVERIFY(!isLoading(*m_page));
}

void TestMsgModelPages::pagesMarkTheConversationReadAlike_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("tab");
    const int chat = int(GroupChatPageIndex::Chat);
    const int lms = int(GroupChatPageIndex::LmsCourse);
    QTest::newRow("an older page from the store") << false << chat;
    QTest::newRow("an older page the server answered") << true << chat;
    // Unread messages stay unread while the user looks at another tab of the class.
    QTest::newRow("an older page from the store, LMS tab shown") << false << lms;
    QTest::newRow("an older page the server answered, LMS tab shown") << true << lms;
}

void TestMsgModelPages::pagesMarkTheConversationReadAlike()
{
    QFETCH(bool, answered);
    QFETCH(int, tab);
    storeRun(Group, 10001, 10044, !answered);
    storeRun(Group, 10045, 10074);
    const SessionPtr record = ChatEngine::instance()->session(Group);
    record->setTopMsgID(10020);
    record->setUnreadCount(55);
    // Opened unread: the first unread message is older than the page.
    m_page->open(Group, false);
    QCOMPARE(record->unreadCount(), 55u);

    ChatEngine::instance()->setCurrentTabItem(tab);
    clickMore(*m_page);
    QVERIFY(drain(*m_page));
    const QStringList shown = rows(m_page->model());
    QCOMPARE(shown.indexOf(QStringLiteral("Separator")) + 1, shown.indexOf(QStringLiteral("Text 10020")));
    QCOMPARE(m_page->model()->separatorIndex().row(), shown.indexOf(QStringLiteral("Separator")));
    const bool chatShown = tab == int(GroupChatPageIndex::Chat);
    QCOMPARE(engineCalls(QStringLiteral("setUnreadCount")).contains(QStringLiteral("601 0")), chatShown);
    QCOMPARE(record->unreadCount(), chatShown ? 0u : 55u);
}

void TestMsgModelPages::checkRows(const QString &done, const ClusterID &id, const std::set<quint64> &serverIDs)
{
    auto *chat = ChatEngine::instance();
    ChatMsgViewModel *model = m_page->model();
    const QString context = done + QStringLiteral(": ") + rows(model).join(QLatin1Char(','));
    const auto order = [](const ChatMsgPtr &msg) {
        return std::make_pair(msg->msgID(), msg->sentStatus() == ChatMsg::Sent ? quint64(0) : msg->localID());
    };

    // The rows' own rule: More on top only, Time right above the message it dates, Block right
    // under a message that failed, one separator where the model says.
    std::vector<ChatMsgPtr> shown;
    int separators = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChatMessageItem *item = m_page->item(row);
        const ChatMessageItem *next = m_page->item(row + 1);
        switch (item->type()) {
        case Kind::More:
            QVERIFY2(row == 0, qPrintable(context));
            break;
        case Kind::Time: {
            QVERIFY2(next && next->constChatMessage(), qPrintable(context));
            const auto *time = qobject_cast<const ChatMessageTimeItem *>(item);
            QVERIFY2(time && uint(time->time()) == next->constChatMessage()->time(), qPrintable(context));
            break;
        }
        case Kind::Separator:
            ++separators;
            QVERIFY2(model->separatorIndex().row() == row, qPrintable(context));
            break;
        case Kind::Block: {
            const ChatMessageItem *above = m_page->item(row - 1);
            const ChatMsgPtr msg = above ? above->constChatMessage() : nullptr;
            QVERIFY2(msg
                         && (msg->sentStatus() == ChatMsg::SendFailed
                             || msg->decodeFromExtra(QStringLiteral("errorCode"), 0).toUInt() != 0),
                     qPrintable(context));
            break;
        }
        default: {
            const ChatMsgPtr &msg = item->constChatMessage();
            QVERIFY2(msg, qPrintable(context));
            if (!shown.empty()) {
                QVERIFY2(order(shown.back()) < order(msg), qPrintable(context));
                // Two message rows far apart have a Time row between them.
                if (qint64(msg->time()) - qint64(shown.back()->time()) > 120)
                    QVERIFY2(m_page->item(row - 1)->type() == Kind::Time, qPrintable(context));
            }
            shown.push_back(msg);
            break;
        }
        }
    }
    QVERIFY2(separators <= 1, qPrintable(context));
    QVERIFY2(separators == 1 || !model->separatorIndex().isValid(), qPrintable(context));
    if (shown.empty())
        return;

    // Every shown message between the first and the last message row has its row, with the kind
    // its state asks for: the server's ids (the loads have fetched them), and the user's own
    // messages that never reached it.
    std::vector<ChatMsgPtr> expected;
    for (quint64 msgID : serverIDs) {
        if (msgID < shown.front()->msgID() || msgID > shown.back()->msgID())
            continue;
        ChatMsgPtr msg;
        QVERIFY2(chat->getChatMsg(id, msgID, msg), qPrintable(context + QStringLiteral(" missing %1").arg(msgID)));
        if (isShownInList(msg))
            expected.push_back(msg);
    }
    ChatMsgs local;
    chat->queryChatMsgs(id, local, shown.front()->msgID(), shown.back()->msgID());
    for (const ChatMsgPtr &msg : local) {
        if (msg->sentStatus() != ChatMsg::Sent && isShownInList(msg) && !(order(msg) < order(shown.front()))
            && !(order(shown.back()) < order(msg)))
            expected.push_back(msg);
    }
    std::sort(expected.begin(), expected.end(),
              [&order](const ChatMsgPtr &a, const ChatMsgPtr &b) { return order(a) < order(b); });
    const auto describe = [](const ChatMsgPtr &msg) {
        const QString kind = msg->isUndone()           ? QStringLiteral("Undone")
            : msg->type() == ChatMsgType::Shielded     ? QStringLiteral("Shielding")
                                                       : QStringLiteral("Text");
        return QStringLiteral("%1 %2/%3%4").arg(kind).arg(msg->msgID()).arg(msg->localID()).arg(markOf(msg));
    };
    QStringList want;
    QStringList have;
    for (const ChatMsgPtr &msg : expected)
        want << describe(msg);
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChatMessageItem *item = m_page->item(row);
        if (item->constChatMessage()) {
            const QString kind = QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(item->type())));
            const ChatMsgPtr &msg = item->constChatMessage();
            have << QStringLiteral("%1 %2/%3%4").arg(kind).arg(msg->msgID()).arg(msg->localID()).arg(markOf(msg));
        }
    }
    QVERIFY2(have == want, qPrintable(context + QStringLiteral("\nwanted: ") + want.join(QLatin1Char(','))));

    // No More row once the conversation's first shown message is there.
    quint64 firstShown = 0;
    for (quint64 msgID : serverIDs) {
        ChatMsgPtr msg;
        if (chat->getChatMsg(id, msgID, msg) && isShownInList(msg)) {
            firstShown = msgID;
            break;
        }
        if (!chat->getChatMsg(id, msgID, msg))
            break; // not fetched: the first shown one is not known here
    }
    if (firstShown != 0 && shown.front()->msgID() == firstShown)
        QVERIFY2(m_page->item(0)->type() != Kind::More, qPrintable(context));
}

void TestMsgModelPages::checkNewestReached(const QString &done, const ClusterID &id,
                                           const std::set<quint64> &serverIDs)
{
    auto *chat = ChatEngine::instance();
    for (int page = 0; page < 100; ++page) {
        const QStringList before = rows(m_page->model());
        m_page->model()->loadNewerPage();
        QVERIFY(drain(*m_page));
        if (rows(m_page->model()) == before)
            break;
    }
    // The newest shown message of the conversation is the last message row.
    ChatMsgPtr newest;
    for (auto it = serverIDs.rbegin(); it != serverIDs.rend() && !newest; ++it) {
        ChatMsgPtr msg;
        if (chat->getChatMsg(id, *it, msg) && isShownInList(msg))
            newest = msg;
    }
    ChatMsgs local;
    chat->queryChatMsgs(id, local, newest ? newest->msgID() : 0, std::numeric_limits<quint64>::max());
    for (const ChatMsgPtr &msg : local) {
        if (isShownInList(msg))
            newest = msg;
    }
    if (!newest)
        return;
    int last = m_page->model()->rowCount() - 1;
    while (last >= 0 && !m_page->item(last)->constChatMessage())
        --last;
    QVERIFY2(last >= 0 && m_page->item(last)->constChatMessage()->localID() == newest->localID(),
             qPrintable(done + QStringLiteral(": newest %1 not reached: ").arg(newest->msgID())
                        + rows(m_page->model()).join(QLatin1Char(','))));
}

void TestMsgModelPages::randomOperationsKeepTheList()
{
    // A one-to-one conversation, so that failed sends bring their Block rows; sends never succeed,
    // so that every row keeps its place in the id order. Some messages are on the server only,
    // some are never shown; the server answers when the step says so.
    auto *chat = ChatEngine::instance();
    chat->setAutoRespond(false);
    QRandomGenerator random(20260311);
    std::set<quint64> serverIDs;
    quint64 nextID = 10301;
    uint now = timeOf(nextID - 1);
    for (quint64 msgID = 10001; msgID < nextID; ++msgID) {
        ChatMsg msg = text(Friend, msgID);
        msg.setIsIgnore(random.bounded(10) == 0);
        store(msg, random.bounded(6) != 0);
        serverIDs.insert(msgID);
    }
    // Out of sight, so that no step waits for the view's layout; new messages then stay unread.
    m_page->widget()->hide();
    LogCapture log(false);
    m_page->open(Friend);
    QVERIFY(drain(*m_page));
    std::vector<quint64> unsent;

    for (int step = 0; step < 250; ++step) {
        log.clear();
        const quint64 someID = 10001 + quint64(random.bounded(int(nextID - 10001)));
        QString done;
        switch (random.bounded(12)) {
        case 0:
        case 1: {
            // The page's holes answered before the page, or after it.
            const bool answerFirst = random.bounded(2) == 0;
            const bool started = !isLoading(*m_page) && m_page->model()->rowCount() > 0
                && m_page->item(0)->type() == Kind::More;
            clickMore(*m_page);
            if (started && answerFirst && waitForLogLine(log, QStringLiteral("older page read:")))
                chat->flushRequests();
            done = QStringLiteral("older page, answered %1").arg(answerFirst ? "first" : "after");
            break;
        }
        case 2:
            m_page->model()->locateMsg(someID);
            done = QStringLiteral("locate %1").arg(someID);
            break;
        case 3:
            m_page->model()->loadNewerPage();
            done = QStringLiteral("newer page");
            break;
        case 4: {
            // A page handed over as the answers do: it reaches the rows, and is whole.
            quint64 firstShown = 0;
            quint64 lastShown = 0;
            for (const QString &line : rows(m_page->model())) {
                const quint64 msgID = line.section(QLatin1Char(' '), 1).remove(QRegularExpression("[!~]")).toULongLong();
                if (msgID != 0 && firstShown == 0)
                    firstShown = msgID;
                lastShown = std::max(lastShown, msgID);
            }
            if (firstShown == 0)
                break;
            const quint64 to = std::max<quint64>({10001, firstShown - 1, firstShown - 30 + quint64(random.bounded(int(lastShown - firstShown + 70)))});
            quint64 from = to;
            const quint64 lowest = to - std::min<quint64>(to - 10001, quint64(random.bounded(40)));
            for (ChatMsgPtr stored; from > lowest && (serverIDs.count(from - 1) == 0 || chat->getChatMsg(Friend, from - 1, stored));)
                --from;
            ChatMsgs page;
            chat->queryChatMsgs(Friend, page, from, to);
            done = QStringLiteral("page %1 .. %2").arg(from).arg(to);
            m_page->model()->onAppendTop(page, false);
            break;
        }
        case 5: {
            now += uint(random.bounded(300));
            ChatMsg msg = text(Friend, nextID);
            msg.setTime(now);
            chat->receiveMessage(msg);
            serverIDs.insert(nextID++);
            done = QStringLiteral("receive %1").arg(nextID - 1);
            break;
        }
        case 6:
            chat->setSendAnswer(random.bounded(2) ? ChatEngine::SendAnswer::Fail : ChatEngine::SendAnswer::TimeOut,
                                0x3060016);
            unsent.push_back(chat->sendText(Friend, QStringLiteral("mine"))->localID());
            done = QStringLiteral("send");
            break;
        case 7:
            chat->deleteMessage(Friend, someID);
            done = QStringLiteral("delete %1").arg(someID);
            break;
        case 8:
            if (!unsent.empty()) {
                const size_t which = size_t(random.bounded(int(unsent.size())));
                chat->deleteUnsentMessage(Friend, unsent[which]);
                done = QStringLiteral("delete own unsent %1").arg(unsent[which]);
                unsent.erase(unsent.begin() + long(which));
            }
            break;
        case 9:
            chat->recallMessage(Friend, someID);
            done = QStringLiteral("recall %1").arg(someID);
            break;
        case 10:
            if (random.bounded(2))
                chat->shieldMessage(Friend, someID);
            else
                chat->recoverMessage(Friend, someID);
            done = QStringLiteral("block or restore %1").arg(someID);
            break;
        default:
            CoreEngine::instance()->reconnect();
            done = QStringLiteral("reconnect");
            break;
        }
        // Every load comes back, or stops waiting.
        QVERIFY2(drain(*m_page), qPrintable(done));
        checkRows(QStringLiteral("step %1, %2").arg(step).arg(done), Friend, serverIDs);
        if (QTest::currentTestFailed())
            return;
        if (step % 10 == 9) {
            checkNewestReached(QStringLiteral("step %1, %2").arg(step).arg(done), Friend, serverIDs);
            checkRows(QStringLiteral("step %1, scrolled to the end").arg(step), Friend, serverIDs);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

QTEST_MAIN(TestMsgModelPages)
#include "tst_msgmodelpages.moc"
