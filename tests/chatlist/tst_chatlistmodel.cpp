// The conversation list model: its order, drafts, the current conversation, detached windows,
// the search for the next unread conversation and its life as a singleton.
#include "ChatListFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace KivEngine;
namespace F = ChatListFixture;

namespace {

const ClusterID GroupA(501, ClusterType::Group);
const ClusterID GroupB(502, ClusterType::Group);
const ClusterID GroupC(503, ClusterType::Group);

QTextDocumentFragment text(const QString &plain)
{
    return QTextDocumentFragment::fromPlainText(plain);
}

// One side of an order case: the fields of a row and the time of its draft (0: none; negative:
// a draft cleared at minus that time, so the stored draft is empty).
struct RowCase
{
    bool top = false;
    uint lesson = 0;
    bool task = false;
    int draft = 0;
    uint msg = 0;
};

} // namespace

Q_DECLARE_METATYPE(RowCase)

class TestChatListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void order_data();
    void order();
    void addFriendsRowStaysLast_data();
    void addFriendsRowStaysLast();
    void draftSetAndClearedResortsTheRow();
    void emptyDraftsOnlyRepaint();
    void draftLeavesAnEntryBehind();
    void rolesOfARow();
    void dataOutsideTheRows();
    void chatWithSelectsAndTellsTheEngine();
    void chatWithARowStillToComeStartsTheTimer();
    void chatWithANewSchoolTeacherAddsAFirstRow();
    void detachingTheCurrentConversation();
    void detachedSingleLessonRowMatchesById();
    void closingAnUnknownWindowStillTellsTheEngine();
    void pollUnread_data();
    void pollUnread();
    void instanceIsOneModelUntilReleased();
    void connectionsWaitForTheNextTurn();
};

void TestChatListModel::init()
{
    F::reset();
}

void TestChatListModel::cleanupTestCase()
{
    F::close();
}

// ---- Order ----

void TestChatListModel::order_data()
{
    QTest::addColumn<RowCase>("a");
    QTest::addColumn<RowCase>("b");
    QTest::addColumn<QString>("first"); // "a", "b" or "any"

    auto row = [](bool top, uint lesson, bool task, int draft, uint msg) {
        RowCase setup;
        setup.top = top;
        setup.lesson = lesson;
        setup.task = task;
        setup.draft = draft;
        setup.msg = msg;
        return setup;
    };
    // Times are offsets from the fixture clock; lessons are absolute non-zero values.
    QTest::newRow("newer message first") << row(false, 0, false, 0, 100) << row(false, 0, false, 0, 200) << "b";
    QTest::newRow("same message time: greater id first")
        << row(false, 0, false, 0, 100) << row(false, 0, false, 0, 100) << "b";
    QTest::newRow("pinned before a newer message")
        << row(true, 0, false, 0, 100) << row(false, 0, false, 0, 900) << "a";
    QTest::newRow("pinned before a lesson") << row(true, 0, false, 0, 100) << row(false, 5000, false, 0, 900) << "a";
    QTest::newRow("lesson before none, within the pinned block")
        << row(true, 0, false, 0, 900) << row(true, 5000, false, 0, 100) << "b";
    QTest::newRow("lesson before a newer message")
        << row(false, 5000, false, 0, 100) << row(false, 0, false, 0, 900) << "a";
    QTest::newRow("earlier lesson first") << row(false, 6000, false, 0, 900) << row(false, 5000, false, 0, 100) << "b";
    QTest::newRow("lesson before task") << row(false, 0, true, 0, 900) << row(false, 5000, false, 0, 100) << "b";
    QTest::newRow("task before a newer message") << row(false, 0, true, 0, 100) << row(false, 0, false, 0, 900) << "a";
    QTest::newRow("task before a newer draft") << row(false, 0, true, 0, 100) << row(false, 0, false, 950, 50) << "a";
    QTest::newRow("draft newer than the other's message")
        << row(false, 0, false, 300, 100) << row(false, 0, false, 0, 200) << "a";
    QTest::newRow("draft older than the other's message")
        << row(false, 0, false, 150, 100) << row(false, 0, false, 0, 200) << "b";
    QTest::newRow("the other's draft against a message")
        << row(false, 0, false, 0, 500) << row(false, 0, false, 400, 100) << "a";
    QTest::newRow("newer draft first") << row(false, 0, false, 300, 100) << row(false, 0, false, 400, 100) << "b";
    QTest::newRow("cleared draft keeps its time")
        << row(false, 0, false, -300, 100) << row(false, 0, false, 0, 200) << "a";
    QTest::newRow("draft time equal to a message time: no order")
        << row(false, 0, false, 200, 100) << row(false, 0, false, 0, 200) << "any";
}

void TestChatListModel::order()
{
    QFETCH(RowCase, a);
    QFETCH(RowCase, b);
    QFETCH(QString, first);

    const uint base = F::now();
    const std::pair<ClusterID, RowCase> setups[] = {{GroupA, a}, {GroupB, b}};
    for (const auto &entry : setups) {
        const SessionPtr record = F::addConversation(entry.first, base + entry.second.msg, entry.second.top);
        record->setHelpTime(entry.second.lesson);
        record->setHasTask(entry.second.task);
    }
    ChatListModel *model = F::open();
    for (const auto &entry : setups) {
        const int draft = entry.second.draft;
        if (draft == 0)
            continue;
        F::setNow(base + uint(qAbs(draft)));
        model->setDraft(entry.first, text(QStringLiteral("draft")));
        if (draft < 0)
            model->setDraft(entry.first, QTextDocumentFragment());
    }

    const QStringList rows = F::rows(model);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.last(), QStringLiteral("tip")); // the add-friends row closes the list
    if (first == QLatin1String("a"))
        QCOMPARE(rows.mid(0, 2), QStringList({GroupA.toString(), GroupB.toString()}));
    else if (first == QLatin1String("b"))
        QCOMPARE(rows.mid(0, 2), QStringList({GroupB.toString(), GroupA.toString()}));
    else
        QVERIFY(rows.contains(GroupA.toString()) && rows.contains(GroupB.toString()));
}

void TestChatListModel::addFriendsRowStaysLast_data()
{
    // The kind decides before every other key: what the add-friends row is given.
    QTest::addColumn<QString>("given");
    QTest::newRow("pinned") << QStringLiteral("top");
    QTest::newRow("a lesson") << QStringLiteral("lesson");
    QTest::newRow("a task") << QStringLiteral("task");
    QTest::newRow("the newest message") << QStringLiteral("msg");
}

void TestChatListModel::addFriendsRowStaysLast()
{
    QFETCH(QString, given);
    const uint base = F::now();
    F::addConversation(GroupA, base - 100);
    F::addConversation(GroupB, base - 200);
    ChatListModel *model = F::open();
    const SessionPtr tip = model->sessions().back();
    QCOMPARE(tip->fsType(), FakeSessionType::AddFriendsTip);
    if (given == QLatin1String("top"))
        tip->setIsTop(true);
    else if (given == QLatin1String("lesson"))
        tip->setHelpTime(base + 600);
    else if (given == QLatin1String("task"))
        tip->setHasTask(true);
    else
        tip->setMsgTime(base + 100);

    model->setDraft(GroupB, text(QStringLiteral("re-sorts the rows")));
    QCOMPARE(F::rows(model), QStringList({GroupB.toString(), GroupA.toString(), QStringLiteral("tip")}));
}

// ---- Drafts ----

void TestChatListModel::draftSetAndClearedResortsTheRow()
{
    const uint base = F::now();
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupB, base + 200);
    const SessionPtr c = F::addConversation(GroupC, base + 100);
    ChatListModel *model = F::open();
    QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);

    F::setNow(base + 400);
    model->setDraft(GroupC, text(QStringLiteral("see you")));
    QCOMPARE(moves.count(), 1);
    QCOMPARE(F::rowOf(model, GroupC), 0);
    QVERIFY(model->hasDraft(GroupC));

    // A newer message elsewhere overtakes the draft.
    Session newer = *ChatEngine::instance()->session(GroupA);
    newer.setMsgTime(base + 500);
    ChatEngine::instance()->addSession(newer);
    QCOMPARE(F::rowOf(model, GroupA), 0);

    // Taking the draft out (the conversation opened) keeps the draft's time: the row stays.
    F::setNow(base + 600);
    moves.clear();
    model->setDraft(GroupC, QTextDocumentFragment());
    QCOMPARE(moves.count(), 0);
    QCOMPARE(F::rowOf(model, GroupC), 1);
    QVERIFY(!model->hasDraft(GroupC));
    QCOMPARE(c->msgTime(), base + 100); // the record keeps its own time
}

void TestChatListModel::emptyDraftsOnlyRepaint()
{
    const uint base = F::now();
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupB, base + 200);
    ChatListModel *model = F::open();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    F::setNow(base + 900);
    model->setDraft(GroupB, QTextDocumentFragment());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(F::rowOf(model, GroupB), 1); // time 0: still sorted by its message

    // A draft that does not move its row re-sorts without a reset.
    model->setDraft(GroupA, text(QStringLiteral("x")));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(F::rowOf(model, GroupA), 0);

    // B's two empty fragments stored no time: against A's cleared draft it sorts by its message.
    F::setNow(base + 250);
    model->setDraft(GroupA, QTextDocumentFragment());
    QCOMPARE(F::rows(model), QStringList({GroupA.toString(), GroupB.toString(), QStringLiteral("tip")}));
}

void TestChatListModel::draftLeavesAnEntryBehind()
{
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    QVERIFY(model->draft(GroupA).isEmpty());
    QVERIFY(!model->hasDraft(GroupB));
    model->setDraft(GroupA, text(QStringLiteral("kept")));
    QCOMPARE(model->draft(GroupA).toPlainText(), QStringLiteral("kept"));
    // A draft for a conversation without a row is kept too.
    model->setDraft(GroupB, text(QStringLiteral("later")));
    QCOMPARE(model->draft(GroupB).toPlainText(), QStringLiteral("later"));
}

// ---- Roles ----

void TestChatListModel::rolesOfARow()
{
    const ClusterID peer(700, ClusterType::Private);
    ContactsEngine::instance()->addUser([] {
        UserInfo user;
        user.uid = 2001;
        user.nickname = QStringLiteral("Amara");
        return user;
    }());
    F::addClusterInfo(peer, false, false, QString(), 1, 2001);
    Session session(peer);
    session.setMsgTime(F::now());
    ChatEngine::instance()->addSession(session);
    F::addConversation(GroupA, F::now() - 10, false, 0, QStringLiteral("Class 7B"));
    // A group the user left: its name is not shown.
    Session left(GroupB);
    left.setMsgTime(F::now() - 20);
    ContactsEngine::instance()->addCluster(ClusterBuilder(GroupB).named(QStringLiteral("Old group")));
    ChatEngine::instance()->addSession(left);

    ChatListModel *model = F::open();
    const QModelIndex first = model->index(0);
    QCOMPARE(first.data().toString(), QStringLiteral("Amara"));
    QCOMPARE(first.data(ChatListRole::ClusterIdRole).value<ClusterID>(), peer);
    QCOMPARE(first.data(ChatListRole::SessionRole).value<SessionPtr>(), ChatEngine::instance()->session(peer));
    QCOMPARE(first.data(ChatListRole::FakeSessionTypeRole).toInt(), 0);
    QCOMPARE(first.data(ChatListRole::DetachedRole).toBool(), false);
    QCOMPARE(first.data(ChatListRole::HasLessonRole).toBool(), false);
    QVERIFY(!first.data(ChatListRole::LessonsRole).isValid());
    QVERIFY(first.data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>().isEmpty());
    QVERIFY(!first.data(ChatListRole::EnterLessonRole).isValid());
    QCOMPARE(model->index(1).data().toString(), QStringLiteral("Class 7B"));
    QCOMPARE(model->index(2).data().toString(), QString());
    QCOMPARE(model->index(3).data(ChatListRole::FakeSessionTypeRole).toInt(), 1);
    QCOMPARE(model->index(3).data().toString(), QString());

    // Role 260 stores the lesson under the row's course id and repaints the row.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model->setData(model->index(1), quint64(9001), ChatListRole::EnterLessonRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->index(1).data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>(), QList<quint64>({9001}));
    QVERIFY(!model->setData(model->index(1), QStringLiteral("x"), Qt::DisplayRole));
    QCOMPARE(changed.count(), 1);
}

void TestChatListModel::dataOutsideTheRows()
{
    F::addConversation(GroupA, F::now());
    F::addConversation(GroupB, F::now() - 10);
    ChatListModel *model = F::open();
    QCOMPARE(model->rowCount(), 3);
    const QModelIndex last = model->index(2);
    QVERIFY(last.data(ChatListRole::FakeSessionTypeRole).isValid());

    // After a removal the old index points one past the rows.
    ChatEngine::instance()->removeSession(GroupB);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(last.row(), model->rowCount());
    QVERIFY(!model->data(last, Qt::DisplayRole).isValid());
    QVERIFY(!model->data(last, ChatListRole::SessionRole).isValid());
    QVERIFY(!model->data(last, ChatListRole::FakeSessionTypeRole).isValid());
    QVERIFY(!model->setData(last, quint64(1), ChatListRole::EnterLessonRole));
    QVERIFY(!model->data(QModelIndex(), ChatListRole::ClusterIdRole).isValid());
    QCOMPARE(model->rowCount(model->index(0)), 0); // rows have no children
}

// ---- Current conversation ----

void TestChatListModel::chatWithSelectsAndTellsTheEngine()
{
    F::addConversation(GroupA, F::now());
    F::addConversation(GroupB, F::now() - 10);
    ChatListModel *model = F::open();
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    model->onChatWith(GroupB, true);
    QCOMPARE(chatWith.count(), 1);
    QCOMPARE(chatWith.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(chatWith.first().at(1).toBool(), true);
    const auto calls = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.at(0).value<ClusterID>(), GroupB);
    QCOMPARE(calls.first().args.at(1).value<ClusterID>(), ClusterID());

    // Without scrolling nothing is selected here; the engine hears the switch.
    model->onChatWith(GroupA, false);
    QCOMPARE(chatWith.count(), 1);
    const auto second = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).last();
    QCOMPARE(second.args.at(0).value<ClusterID>(), GroupA);
    QCOMPARE(second.args.at(1).value<ClusterID>(), GroupB);
}

void TestChatListModel::chatWithARowStillToComeStartsTheTimer()
{
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    model->onChatWith(GroupB, true);
    QCOMPARE(chatWith.count(), 1);
    QVERIFY(!chatWith.first().at(0).toModelIndex().isValid());

    // Within 200 ms the arriving row is selected and scrolled to.
    chatWith.clear();
    F::addConversation(GroupB, F::now() - 100);
    QCOMPARE(chatWith.count(), 1);
    QCOMPARE(chatWith.first().at(0).toModelIndex().row(), F::rowOf(model, GroupB));
    QCOMPARE(chatWith.first().at(1).toBool(), true);

    // Once the timer has run out, changes select without scrolling.
    QTest::qWait(260);
    chatWith.clear();
    F::addConversation(GroupC, F::now() - 200);
    QCOMPARE(chatWith.count(), 1);
    QCOMPARE(chatWith.first().at(1).toBool(), false);
}

void TestChatListModel::chatWithANewSchoolTeacherAddsAFirstRow()
{
    F::addConversation(GroupA, F::now() - 50);
    ChatListModel *model = F::open();
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);

    model->onChatWith(teacher, false);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(F::rowOf(model, teacher), 0);
    QCOMPARE(model->sessions().front()->msgTime(), F::now());
    QCOMPARE(chatWith.count(), 1);
    QCOMPARE(chatWith.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(chatWith.first().at(1).toBool(), true);
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("setCurrentChat")), 0);
}

// ---- Detached windows ----

void TestChatListModel::detachingTheCurrentConversation()
{
    F::addConversation(GroupA, F::now());
    F::addConversation(GroupB, F::now() - 10);
    ChatListModel *model = F::open();
    model->onChatWith(GroupB, false);
    ChatEngine::instance()->recorder().clear();
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    auto *bus = ImSignalObject::instance();
    emit bus->showSingleChat(GroupB);
    QCOMPARE(changed.count(), 0); // queued
    F::settle();

    QVERIFY(model->index(1).data(ChatListRole::DetachedRole).toBool());
    QVERIFY(!model->index(0).data(ChatListRole::DetachedRole).toBool());
    QCOMPARE(chatWith.count(), 1);
    QVERIFY(!chatWith.first().at(0).toModelIndex().isValid());
    QCOMPARE(chatWith.first().at(1).toBool(), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>({Qt::SizeHintRole}));
    const auto calls = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).args.at(0).value<ClusterID>(), ClusterID());
    QCOMPARE(calls.at(0).args.at(1).value<ClusterID>(), GroupB);
    QCOMPARE(calls.at(1).args.at(0).value<ClusterID>(), GroupB);
    QCOMPARE(calls.at(1).args.at(1).value<ClusterID>(), ClusterID());

    // The current conversation is none now: a change selects nothing.
    chatWith.clear();
    model->setDraft(GroupA, text(QStringLiteral("x")));
    QVERIFY(!chatWith.last().at(0).toModelIndex().isValid());

    emit bus->closeSingleChat(GroupB);
    F::settle();
    QVERIFY(!model->index(F::rowOf(model, GroupB)).data(ChatListRole::DetachedRole).toBool());
    const auto closed = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).last();
    QCOMPARE(closed.args.at(0).value<ClusterID>(), ClusterID());
    QCOMPARE(closed.args.at(1).value<ClusterID>(), GroupB);
}

void TestChatListModel::detachedSingleLessonRowMatchesById()
{
    const uint base = F::now();
    F::addCourse(801, 3);
    F::addLesson(801, 80101, base + 3 * 86400, 1, 3);
    F::addConversation(GroupA, base);
    ChatListModel *model = F::open();
    const ClusterID single(801, ClusterType::SingleLessonCourse);
    const int row = F::rowOf(model, single);
    QVERIFY(row >= 0);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // The host knows the lesson's conversation as a course.
    auto *bus = ImSignalObject::instance();
    emit bus->showSingleChat(ClusterID(801, ClusterType::Course));
    F::settle();
    QVERIFY(model->index(row).data(ChatListRole::DetachedRole).toBool());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
    // Other rows need the exact key.
    QVERIFY(!model->index(F::rowOf(model, GroupA)).data(ChatListRole::DetachedRole).toBool());
}

void TestChatListModel::closingAnUnknownWindowStillTellsTheEngine()
{
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    auto *bus = ImSignalObject::instance();
    emit bus->closeSingleChat(GroupB);
    F::settle();
    QCOMPARE(changed.count(), 0);
    const auto calls = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.at(0).value<ClusterID>(), ClusterID());
    QCOMPARE(calls.first().args.at(1).value<ClusterID>(), GroupB);
}

// ---- Next unread conversation ----

void TestChatListModel::pollUnread_data()
{
    // Three rows, newest first: for each, "u" three unread messages, "1" one unread message,
    // "f" do-not-disturb, "n" no cluster information, "p" data still to be synchronised;
    // "-" nothing.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("opened"); // row whose conversation is opened, -1: scrollToTop

    QTest::newRow("nothing unread") << QStringList({"-", "-", "-"}) << -1;
    QTest::newRow("first unread") << QStringList({"-", "u", "u"}) << 1;
    QTest::newRow("one unread message") << QStringList({"-", "1", "u"}) << 1;
    QTest::newRow("do-not-disturb skipped") << QStringList({"uf", "-", "u"}) << 2;
    QTest::newRow("only do-not-disturb") << QStringList({"uf", "-", "-"}) << -1;
    QTest::newRow("no information, synchronised") << QStringList({"-", "un", "u"}) << 1;
    QTest::newRow("no information, pending sync ends the walk") << QStringList({"unp", "u", "u"}) << -1;
    QTest::newRow("pending sync of a read row is passed") << QStringList({"np", "u", "-"}) << 1;
}

void TestChatListModel::pollUnread()
{
    QFETCH(QStringList, rows);
    QFETCH(int, opened);

    const uint base = F::now();
    QVector<ClusterID> ids;
    for (int i = 0; i < rows.size(); ++i) {
        const QString &setup = rows.at(i);
        const ClusterID id(quint64(510 + i), ClusterType::Group);
        ids << id;
        if (!setup.contains(QLatin1Char('n')))
            F::addClusterInfo(id, false, setup.contains(QLatin1Char('f')));
        if (setup.contains(QLatin1Char('p')))
            ContactsEngine::instance()->setSyncPending(id, true);
        Session session(id);
        session.setMsgTime(base - uint(i) * 10);
        session.setUnreadCount(setup.contains(QLatin1Char('1')) ? 1 : setup.contains(QLatin1Char('u')) ? 3 : 0);
        ChatEngine::instance()->addSession(session);
    }
    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model).mid(0, 3), QStringList({ids.at(0).toString(), ids.at(1).toString(), ids.at(2).toString()}));
    QSignalSpy busChatWith(ImSignalObject::instance(), &ImSignalObject::chatWith);
    QSignalSpy scrollToTop(model, &ChatListModel::scrollToTop);

    model->onPollUnread();
    if (opened < 0) {
        QCOMPARE(busChatWith.count(), 0);
        QCOMPARE(scrollToTop.count(), 1);
    } else {
        QCOMPARE(scrollToTop.count(), 0);
        QCOMPARE(busChatWith.count(), 1);
        const QList<QVariant> args = busChatWith.first();
        QCOMPARE(args.at(0).value<ClusterID>(), ids.at(opened));
        QCOMPARE(args.at(1).toBool(), true);
        QCOMPARE(args.at(2).toBool(), false);
        QCOMPARE(args.at(3).toBool(), false);
        QCOMPARE(args.at(4).toBool(), false);
    }
}

// ---- Singleton ----

void TestChatListModel::instanceIsOneModelUntilReleased()
{
    F::addConversation(GroupA, F::now());
    QSignalSpy synced(ImSignalObject::instance(), &ImSignalObject::sigImSyncSessionFinished);
    QPointer<ChatListModel> model = F::open();
    QCOMPARE(synced.count(), 1); // the first fill runs at once
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(ChatListModel::instance(), model.data());

    ChatListModel::release();
    QVERIFY(model); // deleted later, by the event loop
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!model);
    ChatListModel::release(); // nothing to release

    F::addConversation(GroupB, F::now() - 10);
    ChatListModel *fresh = F::open();
    QCOMPARE(fresh->rowCount(), 3);
}

void TestChatListModel::connectionsWaitForTheNextTurn()
{
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open(false);
    QCOMPARE(model->rowCount(), 2);

    // Before the next event-loop turn the engines are not heard yet.
    F::addConversation(GroupB, F::now() - 10);
    QCOMPARE(model->rowCount(), 2);

    F::settle();
    F::addConversation(GroupC, F::now() - 20);
    QCOMPARE(F::rows(model), QStringList({GroupA.toString(), GroupC.toString(), QStringLiteral("tip")}));
    ChatEngine::instance()->completeInit();
    QCOMPARE(F::rows(model),
             QStringList({GroupA.toString(), GroupB.toString(), GroupC.toString(), QStringLiteral("tip")}));

    // A model released before its connections were made never makes them.
    F::close();
    ChatListModel *next = F::open(false);
    F::close();
    QCoreApplication::processEvents();
    Q_UNUSED(next)
}

QTEST_MAIN(TestChatListModel)
#include "tst_chatlistmodel.moc"
