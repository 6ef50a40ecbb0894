// The order of the conversation list holds after every change: the comparator is a strict weak
// order, each handler leaves the rows in order, and a single row that changes place is announced
// as a move of that row.
#include "ChatListFixture.h"
#include "EngineFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListSortKey.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>

#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

#include <map>
#include <random>

using namespace KivEngine;
namespace F = ChatListFixture;

namespace {

const ClusterID GroupA(501, ClusterType::Group);
const ClusterID GroupB(502, ClusterType::Group);
const ClusterID GroupC(503, ClusterType::Group);
const ClusterID GroupD(504, ClusterType::Group);
const ClusterID Algebra(601, ClusterType::Course);

// One row of a comparator case: "f" the add-friends row, "p" pinned, "l<n>" a lesson at n, "t" a
// task, "d<n>" a draft at n, "m<n>" the last message at n, "#<n>" the group's id.
Session sessionOf(const QString &text, uint *draftTime)
{
    Session session;
    *draftTime = 0;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const uint value = part.mid(1).toUInt();
        switch (part.at(0).toLatin1()) {
        case 'p':
            session.setIsTop(true);
            break;
        case 'l':
            session.setHelpTime(value);
            break;
        case 't':
            session.setHasTask(true);
            break;
        case 'd':
            *draftTime = value;
            break;
        case 'm':
            session.setMsgTime(value);
            break;
        case '#':
            session.setClusterID(ClusterID(value, ClusterType::Group));
            break;
        case 'f':
            session.setFsType(FakeSessionType::AddFriendsTip);
            break;
        default:
            qWarning() << "unknown part of a row case:" << part;
        }
    }
    return session;
}

ChatListSortKey keyOf(const QString &text)
{
    uint draftTime = 0;
    const Session session = sessionOf(text, &draftTime);
    return ChatListSortKey(session, draftTime);
}

QTextDocumentFragment text(const QString &plain)
{
    return plain.isEmpty() ? QTextDocumentFragment() : QTextDocumentFragment::fromPlainText(plain);
}

QStringList keys(std::initializer_list<ClusterID> ids, bool tip = true)
{
    QStringList texts;
    for (const ClusterID &id : ids)
        texts << id.toString();
    if (tip)
        texts << QStringLiteral("tip");
    return texts;
}

using Signals = ChatListFixture::RowSignals;

// A, B and C with their last messages 300, 200 and 100 s after base, C with a draft written
// 400 s after it: C comes first.
ChatListModel *openWithDraftOnTheOldest(uint base)
{
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupB, base + 200);
    F::addConversation(GroupC, base + 100);
    ChatListModel *model = F::open();
    F::setNow(base + 400);
    model->setDraft(GroupC, text(QStringLiteral("see you")));
    return model;
}

// Sets a draft as the messages page does and notes the time the model stores for it: none when
// both the old and the new draft are empty, else the clock.
void setDraft(ChatListModel *model, std::map<ClusterID, uint> &draftTimes, const ClusterID &id, const QString &plain,
              std::map<ClusterID, QString> *texts = nullptr)
{
    const bool wasEmpty = model->draft(id).isEmpty();
    model->setDraft(id, text(plain));
    // A draft taken out (cleared) keeps its time; the texts put back are never the same.
    if (wasEmpty || !plain.isEmpty())
        draftTimes[id] = wasEmpty && plain.isEmpty() ? 0 : F::now();
    if (texts)
        (*texts)[id] = plain;
}

// A one-to-one conversation that replaced the row of a conversation with that teacher of the
// school took over its draft: the notes follow what the model did.
void followCarriedDrafts(ChatListModel *model, const QVector<ClusterID> &peers, std::map<ClusterID, uint> &draftTimes,
                         std::map<ClusterID, QString> &texts)
{
    for (const ClusterID &peer : peers) {
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(peer);
        const ClusterMemberInfoPtr target = info ? info->targetMember(EngineFixture::MyUid) : nullptr;
        if (!target)
            continue;
        const ClusterID teacher(target->id, ClusterType::SchoolTeacher);
        if (texts[teacher].isEmpty() || !model->draft(teacher).isEmpty())
            continue;
        draftTimes[peer] = draftTimes[teacher];
        texts[peer] = texts[teacher];
        draftTimes[teacher] = 0;
        texts[teacher].clear();
    }
}

// The first pair of neighbouring rows out of order, or a repeated conversation; empty when the
// rows are in order.
QString orderFault(const ChatListModel *model, const std::map<ClusterID, uint> &draftTimes)
{
    const Sessions &rows = model->sessions();
    if (int(rows.size()) != model->rowCount())
        return QStringLiteral("%1 rows, %2 counted").arg(rows.size()).arg(model->rowCount());
    QSet<ClusterID> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ClusterID &id = rows[i]->clusterID();
        if (seen.contains(id))
            return QStringLiteral("%1 listed twice").arg(id.toString());
        seen.insert(id);
    }
    auto keyAt = [&](size_t i) {
        const auto draft = draftTimes.find(rows[i]->clusterID());
        return ChatListSortKey(*rows[i], draft == draftTimes.end() ? 0 : draft->second);
    };
    // Within a block of rows alike in kind, pin, lesson and task, the latest activity (a message
    // or a draft) goes first, whatever the key says.
    auto activityAt = [&](size_t i) {
        const auto draft = draftTimes.find(rows[i]->clusterID());
        return qMax(rows[i]->msgTime(), draft == draftTimes.end() ? 0u : draft->second);
    };
    auto sameBlock = [&](size_t i, size_t j) {
        const Session &a = *rows[i];
        const Session &b = *rows[j];
        return a.fsType() == b.fsType() && a.isTop() == b.isTop() && a.helpTime() == b.helpTime()
            && a.hasTask() == b.hasTask();
    };
    for (size_t i = 1; i < rows.size(); ++i) {
        if (sameBlock(i - 1, i) && activityAt(i - 1) < activityAt(i))
            return QStringLiteral("row %1 (%2, active at %3) is listed after row %4 (%5, active at %6)")
                .arg(i)
                .arg(rows[i]->clusterID().toString())
                .arg(activityAt(i))
                .arg(i - 1)
                .arg(rows[i - 1]->clusterID().toString())
                .arg(activityAt(i - 1));
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!(keyAt(i - 1) < keyAt(i)))
            return QStringLiteral("row %1 (%2) is listed after row %3 (%4)")
                .arg(i)
                .arg(rows[i]->clusterID().toString())
                .arg(i - 1)
                .arg(rows[i - 1]->clusterID().toString());
    }
    return QString();
}

} // namespace

class TestChatListOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void comparatorIsAStrictWeakOrder_data();
    void comparatorIsAStrictWeakOrder();
    void equalSortTimesGoByTheGreaterKey();
    void editedDraftMovesItsRow();
    void draftLeftEmptyGoesBackToItsMessage();
    void draftTakenOutAndPutBackKeepsItsRow();
    void severalUpdatedRecordsKeepTheOrder();
    void singleRowChangesAreMoves_data();
    void singleRowChangesAreMoves();
    void newSingleRowsAreInsertions_data();
    void newSingleRowsAreInsertions();
    void failedFirstClassroomStartIsNotEntering();
    void courseRowKeptWithoutLessonsSortsByItsMessage();
    void randomOperationsKeepTheOrder_data();
    void randomOperationsKeepTheOrder();
};

void TestChatListOrder::init()
{
    F::reset();
}

void TestChatListOrder::cleanupTestCase()
{
    F::close();
}

// ---- The comparator ----

void TestChatListOrder::comparatorIsAStrictWeakOrder_data()
{
    QTest::addColumn<QStringList>("rows"); // a, b and c
    QTest::addColumn<QString>("order");    // the three, first to last

    QTest::newRow("draft time equal to two message times")
        << QStringList{"m200 #501", "m200 #502", "d200 m100 #503"} << "cba";
    QTest::newRow("drafts equal to each other") << QStringList{"d300 m100 #501", "d300 m50 #502", "m300 #503"} << "cba";
    QTest::newRow("cleared draft against messages") << QStringList{"d150 m100 #501", "m150 #502", "m149 #503"} << "bac";
    QTest::newRow("by message time") << QStringList{"m100 #501", "m300 #502", "m200 #503"} << "bca";
    QTest::newRow("a message newer than a cleared draft")
        << QStringList{"d100 m300 #501", "m200 #502", "m100 #503"} << "abc";
    QTest::newRow("pin, lesson and task") << QStringList{"t m900 #501", "l5000 m100 #502", "p m1 #503"} << "cba";
    QTest::newRow("earlier lesson first") << QStringList{"l6000 #501", "l5000 #502", "l5000 m9 #503"} << "cba";
    QTest::newRow("pinned lessons") << QStringList{"p l7000 #501", "p #502", "p l6000 #503"} << "cab";
    QTest::newRow("task before a newer draft") << QStringList{"t m100 #501", "d950 m50 #502", "t d120 #503"} << "cab";
    QTest::newRow("the add-friends row last") << QStringList{"f p l10 t m999 #501", "m1 #502", "d2 #503"} << "cba";
    QTest::newRow("one row three times") << QStringList{"d5 m5 #501", "d5 m5 #501", "d5 m5 #501"} << "aaa";
    QTest::newRow("the latest lesson time still before none")
        << QStringList{"l4294967295 #501", "m4294967295 #502", "l1 #503"} << "cab";
    QTest::newRow("a task under the latest lesson time") << QStringList{"l4294967295 #501", "t #502", "t l4294967295 #503"}
                                                       << "cab";
    QTest::newRow("the latest times") << QStringList{"m4294967295 #501", "d4294967295 #502", "m4294967294 #503"} << "bac";
    QTest::newRow("unpinned with everything else after pinned")
        << QStringList{"l1 t m4294967295 #501", "p l4294967295 #502", "p l4294967295 t #503"} << "cba";
}

void TestChatListOrder::comparatorIsAStrictWeakOrder()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, order);

    const QMap<QChar, ChatListSortKey> byName{
        {'a', keyOf(rows.at(0))}, {'b', keyOf(rows.at(1))}, {'c', keyOf(rows.at(2))}};
    const QList<ChatListSortKey> all = byName.values();
    for (const ChatListSortKey &x : all) {
        QVERIFY(!(x < x));
        for (const ChatListSortKey &y : all) {
            QVERIFY(!(x < y && y < x));
            const bool xy = !(x < y) && !(y < x);
            for (const ChatListSortKey &z : all) {
                if (x < y && y < z)
                    QVERIFY(x < z);
                const bool yz = !(y < z) && !(z < y);
                if (xy && yz)
                    QVERIFY(!(x < z) && !(z < x));
            }
        }
    }
    if (order == QLatin1String("aaa")) {
        QVERIFY(byName['a'] == byName['b'] && byName['b'] == byName['c']);
        return;
    }
    QVERIFY(byName[order.at(0)] < byName[order.at(1)]);
    QVERIFY(byName[order.at(1)] < byName[order.at(2)]);
}

// ---- Mended faults ----

void TestChatListOrder::equalSortTimesGoByTheGreaterKey()
{
    // A draft at the time of two messages: the three rows tie on time and go by their keys.
    const uint base = F::now();
    F::addConversation(GroupA, base + 200);
    F::addConversation(GroupB, base + 200);
    F::addConversation(GroupC, base + 100);
    ChatListModel *model = F::open();
    std::map<ClusterID, uint> draftTimes;
    F::setNow(base + 200);
    setDraft(model, draftTimes, GroupC, QStringLiteral("later"));
    QCOMPARE(F::rows(model), keys({GroupC, GroupB, GroupA}));

    // A row that comes later finds its place among them.
    F::addConversation(GroupD, base + 200);
    QCOMPARE(F::rows(model), keys({GroupD, GroupC, GroupB, GroupA}));
    QCOMPARE(orderFault(model, draftTimes), QString());
}

void TestChatListOrder::editedDraftMovesItsRow()
{
    const uint base = F::now();
    ChatListModel *model = openWithDraftOnTheOldest(base);
    QCOMPARE(F::rows(model), keys({GroupC, GroupA, GroupB}));

    F::setNow(base + 500);
    ChatMsg msg;
    msg.setClusterID(GroupA);
    msg.setTalkerUID(2001);
    msg.setTime(F::now());
    ChatEngine::instance()->receiveMessage(msg);
    QCOMPARE(F::rows(model), keys({GroupA, GroupC, GroupB}));

    // Editing the draft gives it a new time: the row goes back to the top.
    F::setNow(base + 600);
    Signals spy(model);
    model->setDraft(GroupC, text(QStringLiteral("see you at nine")));
    QCOMPARE(F::rows(model), keys({GroupC, GroupA, GroupB}));
    QCOMPARE(spy.moved.count(), 1);
    QCOMPARE(spy.resets.count(), 0);
}

void TestChatListOrder::draftTakenOutAndPutBackKeepsItsRow()
{
    // A, B and C with their last messages 300, 200 and 100 s after base; C's draft was written
    // at 250: A, C, B.
    const uint base = F::now();
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupB, base + 200);
    F::addConversation(GroupC, base + 100);
    ChatListModel *model = F::open();
    F::setNow(base + 250);
    model->setDraft(GroupC, text(QStringLiteral("see you")));
    QCOMPARE(F::rows(model), keys({GroupA, GroupC, GroupB}));

    // Opened much later: the draft goes into the composer, the row stays; left again with the
    // same draft, it stays too.
    F::setNow(base + 900);
    Signals spy(model);
    model->setDraft(GroupC, QTextDocumentFragment());
    QCOMPARE(F::rows(model), keys({GroupA, GroupC, GroupB}));
    QVERIFY(!model->hasDraft(GroupC));
    model->setDraft(GroupC, text(QStringLiteral("see you")));
    QCOMPARE(F::rows(model), keys({GroupA, GroupC, GroupB}));
    QCOMPARE(spy.moved.count(), 0);

    // Changed while it was open, it is a draft of now: the row goes to the top.
    model->setDraft(GroupC, QTextDocumentFragment());
    model->setDraft(GroupC, text(QStringLiteral("see you at nine")));
    QCOMPARE(F::rows(model), keys({GroupC, GroupA, GroupB}));
    QCOMPARE(spy.moved.count(), 1);
}

void TestChatListOrder::draftLeftEmptyGoesBackToItsMessage()
{
    const uint base = F::now();
    ChatListModel *model = openWithDraftOnTheOldest(base);
    F::setNow(base + 450);
    model->setDraft(GroupC, QTextDocumentFragment()); // taken out: keeps its time, stays on top
    QCOMPARE(F::rows(model), keys({GroupC, GroupA, GroupB}));

    // Left once more with an empty composer: no draft time, the row sorts by its message.
    Signals spy(model);
    model->setDraft(GroupC, QTextDocumentFragment());
    QCOMPARE(F::rows(model), keys({GroupA, GroupB, GroupC}));
    QCOMPARE(spy.moved.count(), 1);
    QCOMPARE(spy.moved.first().at(1).toInt(), 0);
    QCOMPARE(spy.moved.first().at(4).toInt(), 3);
}

void TestChatListOrder::severalUpdatedRecordsKeepTheOrder()
{
    const uint base = F::now();
    const ClusterID ids[] = {GroupA, GroupB, GroupC, GroupD};
    for (int i = 0; i < 4; ++i)
        F::addConversation(ids[i], base + uint(400 - 100 * i));
    ChatListModel *model = F::open();

    // The engine changes every record before it tells: each row's neighbours have changed too.
    std::vector<Session> changes;
    for (const auto &change : {std::make_pair(GroupA, 350u), std::make_pair(GroupC, 500u)}) {
        Session session = *ChatEngine::instance()->session(change.first);
        session.setMsgTime(base + change.second);
        changes.push_back(session);
    }
    ChatEngine::instance()->changeSessions(changes);
    QCOMPARE(F::rows(model), keys({GroupC, GroupA, GroupB, GroupD}));
}

void TestChatListOrder::singleRowChangesAreMoves_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("before"); // destination row of the move, in the rows before it

    QTest::newRow("draft") << "draft" << keys({GroupC, GroupA, GroupB}) << 2 << 0;
    QTest::newRow("pin") << "pin" << keys({GroupB, GroupA, GroupC}) << 1 << 0;
    QTest::newRow("unpin") << "unpin" << keys({GroupA, GroupB, GroupC}) << 0 << 3;
    QTest::newRow("task") << "task" << keys({Algebra, GroupA, GroupB}) << 2 << 0;
}

void TestChatListOrder::singleRowChangesAreMoves()
{
    QFETCH(QString, change);
    QFETCH(QStringList, order);
    QFETCH(int, from);
    QFETCH(int, before);

    const uint base = F::now();
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupB, base + 200);
    F::addConversation(change == QLatin1String("task") ? Algebra : GroupC, base + 100,
                       change == QLatin1String("unpin"));
    ChatListModel *model = F::open();
    Signals spy(model);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    F::setNow(base + 400);
    if (change == QLatin1String("draft"))
        model->setDraft(GroupC, text(QStringLiteral("x")));
    else if (change == QLatin1String("pin"))
        ContactsEngine::instance()->switchMsgTop(GroupB, false);
    else if (change == QLatin1String("unpin"))
        ContactsEngine::instance()->switchMsgTop(GroupC, true);
    else
        HomeworkManager::instance()->setHasHomework(601, true);
    F::settle();

    QCOMPARE(F::rows(model), order);
    QCOMPARE(spy.resets.count(), 0);
    QCOMPARE(spy.removed.count() + spy.inserted.count(), 0);
    QCOMPARE(spy.moved.count(), 1);
    QCOMPARE(spy.moved.first().at(1).toInt(), from);
    QCOMPARE(spy.moved.first().at(2).toInt(), from);
    QCOMPARE(spy.moved.first().at(4).toInt(), before);
    // The moved row is repainted at its new place: its marks or its draft changed.
    QCOMPARE(spy.changed.count(), 1);
    QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), before > from ? before - 1 : before);
    QCOMPARE(chatWith.count(), 1);
}

void TestChatListOrder::newSingleRowsAreInsertions_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("row");

    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    QTest::newRow("conversation with a teacher of the school") << "teacher" << keys({teacher, GroupA}) << 0;
    QTest::newRow("course") << "course" << keys({Algebra, GroupA}) << 0;
}

void TestChatListOrder::newSingleRowsAreInsertions()
{
    QFETCH(QString, change);
    QFETCH(QStringList, order);
    QFETCH(int, row);

    F::addConversation(GroupA, F::now() - 100);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    Signals spy(model);
    if (change == QLatin1String("teacher"))
        model->onChatWith(ClusterID(2002, ClusterType::SchoolTeacher), false);
    else
        F::addCourse(601);

    QCOMPARE(F::rows(model), order);
    QCOMPARE(spy.resets.count(), 0);
    QCOMPARE(spy.moved.count() + spy.removed.count(), 0);
    QCOMPARE(spy.inserted.count(), 1);
    QCOMPARE(spy.inserted.first().at(1).toInt(), row);
}

void TestChatListOrder::failedFirstClassroomStartIsNotEntering()
{
    MemoryClassRoomMgr classrooms;
    Extension::instance()->addObject(&classrooms);
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    const int row = F::rowOf(model, Algebra);
    Signals spy(model);

    classrooms.respondStartup(601, 60101, 7);
    QVERIFY(model->index(row).data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>().isEmpty());
    QCOMPARE(spy.total(), 0);

    // The start that then succeeds marks it.
    classrooms.respondStartup(601, 60101, 2);
    QCOMPARE(model->index(row).data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>(),
             QList<quint64>({60101}));
    QCOMPARE(spy.changed.count(), 1);
}

void TestChatListOrder::courseRowKeptWithoutLessonsSortsByItsMessage()
{
    // The course's only lesson is not scheduled: the recent lessons hold none, the chat engine
    // keeps the conversation, and its row sorts by its message like any other.
    const uint base = F::now();
    F::addConversation(GroupA, base - 100);
    F::addConversation(Algebra, base - 200);
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(base) + 600, 0);
    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model), keys({GroupA, Algebra}));
    QCOMPARE(model->sessions().at(1)->helpTime(), 0u);

    CourseEngine::instance()->completeSnapshot();
    QCOMPARE(F::rows(model), keys({GroupA, Algebra}));
    QCOMPARE(model->sessions().at(1)->helpTime(), 0u);
}

// ---- Random operations ----

void TestChatListOrder::randomOperationsKeepTheOrder_data()
{
    QTest::addColumn<uint>("seed");
    for (uint seed = 1; seed <= 10; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestChatListOrder::randomOperationsKeepTheOrder()
{
    QFETCH(uint, seed);
    std::mt19937 random(seed);
    auto pick = [&random](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };
    auto chance = [&pick](int percent) { return pick(100) < percent; };

    // Groups and one-to-one conversations with two teachers of the school, course conversations,
    // and the first rows of conversations with those teachers.
    QVector<ClusterID> conversations;
    for (quint64 id = 501; id <= 508; ++id)
        conversations << ClusterID(id, ClusterType::Group);
    conversations << ClusterID(701, ClusterType::Private) << ClusterID(702, ClusterType::Private);
    F::addClusterInfo(conversations.at(8), false, false, QString(), 1, 2001);
    F::addClusterInfo(conversations.at(9), false, false, QString(), 1, 2002);
    const QVector<quint64> courses{601, 602, 603};
    for (quint64 course : courses) {
        F::addCourse(course);
        conversations << ClusterID(course, ClusterType::Course);
    }
    F::addCourse(801, 3);
    const QVector<ClusterID> teachers{ClusterID(2001, ClusterType::SchoolTeacher),
                                      ClusterID(2002, ClusterType::SchoolTeacher)};
    QVector<ClusterID> everyone = conversations + teachers;
    everyone << ClusterID(801, ClusterType::SingleLessonCourse);

    auto *chat = ChatEngine::instance();
    auto *contacts = ContactsEngine::instance();
    auto *lessons = CourseEngine::instance();
    // No add-friends row at first: the model's checker sees every row arrive (a rebuild later
    // brings the add-friends row).
    UserGuidanceHelper::getInstance()->setNeedProcess(true);
    ChatListModel *model = F::open();
    UserGuidanceHelper::getInstance()->setNeedProcess(false);
    QCOMPARE(model->rowCount(), 0);
    std::map<ClusterID, uint> draftTimes;
    std::map<ClusterID, QString> draftTexts;
    const QVector<ClusterID> peers{conversations.at(8), conversations.at(9)};
    quint64 nextLesson = 1;
    auto someConversation = [&]() { return conversations.at(pick(conversations.size())); };
    auto someListed = [&]() -> SessionPtr {
        Sessions listed;
        chat->sessions(listed);
        return listed.empty() ? nullptr : listed.at(size_t(pick(int(listed.size()))));
    };
    auto someLesson = [&]() -> SnapshotLessonPtr {
        SnapshotLessons all;
        for (quint64 course : courses + QVector<quint64>{801})
            all += lessons->snapshotLessons(1, course, false);
        return all.isEmpty() ? nullptr : all.at(pick(all.size()));
    };

    for (int step = 0; step < 250; ++step) {
        QString done;
        switch (pick(18)) {
        case 0: { // a conversation added, or changed with the engine's record
            const ClusterID id = someConversation();
            if (!contacts->clusterInfo(id) && id.type() != ClusterType::Course)
                F::addClusterInfo(id, chance(20));
            const SessionPtr record = chat->session(id);
            Session session = record ? *record : Session(id);
            session.setMsgTime(F::now() - uint(pick(600)));
            session.setUnreadCount(uint(pick(3)));
            chat->addSession(session);
            done = QStringLiteral("add or update %1").arg(id.toString());
            break;
        }
        case 1: { // a message arrives
            ChatMsg msg;
            msg.setClusterID(someConversation());
            msg.setTalkerUID(chance(30) ? EngineFixture::MyUid : 2001);
            msg.setTime(F::now());
            chat->receiveMessage(msg);
            done = QStringLiteral("message in %1").arg(msg.clusterID().toString());
            break;
        }
        case 2: { // several records change at once
            std::vector<Session> changes;
            for (int i = pick(4) + 1; i > 0; --i) {
                if (const SessionPtr record = someListed()) {
                    Session session = *record;
                    session.setMsgTime(F::now() - uint(pick(900)));
                    changes.push_back(session);
                }
            }
            chat->changeSessions(changes);
            done = QStringLiteral("%1 records changed").arg(changes.size());
            break;
        }
        case 3: { // a conversation deleted
            const ClusterID id = someConversation();
            chat->removeSession(id);
            done = QStringLiteral("delete %1").arg(id.toString());
            break;
        }
        case 4:
        case 5: { // a draft set, edited or cleared
            const ClusterID id = everyone.at(pick(everyone.size()));
            const QString plain = chance(50) ? QStringLiteral("draft %1").arg(step) : QString();
            setDraft(model, draftTimes, id, plain, &draftTexts);
            done = QStringLiteral("draft \"%1\" for %2").arg(plain, id.toString());
            break;
        }
        case 6: { // pinned or unpinned
            const ClusterID id = someConversation();
            const ClusterInfoPtr info = contacts->clusterInfo(id);
            if (info && info->userConfig)
                contacts->switchMsgTop(id, info->userConfig->isMsgTop);
            done = QStringLiteral("pin switch of %1").arg(id.toString());
            break;
        }
        case 7: { // a task comes or goes
            const quint64 course = courses.at(pick(courses.size()));
            HomeworkManager::instance()->setHasHomework(course, chance(60));
            F::settle();
            done = QStringLiteral("homework of %1").arg(course);
            break;
        }
        case 8: { // a lesson added
            const bool single = chance(20);
            const quint64 course = single ? 801 : courses.at(pick(courses.size()));
            F::addLesson(course, 90000 + nextLesson++, qint64(F::now()) - 600 + pick(3 * 3600), quint8(1 + pick(2)),
                         single ? 3 : (chance(10) ? 2 : 1));
            done = QStringLiteral("lesson for %1").arg(course);
            break;
        }
        case 9: { // a lesson moved or removed
            if (const SnapshotLessonPtr lesson = someLesson()) {
                if (chance(50)) {
                    SnapshotLesson moved = *lesson;
                    moved.startTime = qint64(F::now()) - 300 + pick(2 * 3600);
                    lessons->updateLesson(moved);
                    done = QStringLiteral("lesson %1 moved").arg(lesson->classId);
                } else {
                    lessons->removeLesson(lesson->classId);
                    done = QStringLiteral("lesson %1 removed").arg(lesson->classId);
                }
            }
            break;
        }
        case 10: { // a conversation detached into a window, or its window closed
            const ClusterID id = everyone.at(pick(everyone.size()));
            auto *bus = ImSignalObject::instance();
            if (chance(50))
                emit bus->showSingleChat(id);
            else
                emit bus->closeSingleChat(id);
            F::settle();
            done = QStringLiteral("window of %1").arg(id.toString());
            break;
        }
        case 11: { // a conversation opened
            const ClusterID id = everyone.at(pick(everyone.size()));
            model->onChatWith(id, chance(50));
            done = QStringLiteral("open %1").arg(id.toString());
            break;
        }
        case 12:
        case 13: // time passes
            F::setNow(F::now() + uint(pick(120) + 1));
            done = QStringLiteral("clock");
            break;
        case 14: { // unread count read or grown
            if (const SessionPtr record = someListed())
                chat->setUnreadCount(record->clusterID(), uint(pick(4)));
            done = QStringLiteral("unread");
            break;
        }
        case 15: // the course engine's snapshot taken anew
            lessons->completeSnapshot();
            done = QStringLiteral("snapshot");
            break;
        case 16: { // a conversation left with text in its composer, and entered again later
            const ClusterID id = everyone.at(pick(everyone.size()));
            setDraft(model, draftTimes, id, QStringLiteral("typed %1").arg(step), &draftTexts);
            F::setNow(F::now() + uint(pick(60) + 1));
            setDraft(model, draftTimes, id, QString(), &draftTexts);
            done = QStringLiteral("left and entered %1").arg(id.toString());
            break;
        }
        default: // the whole list rebuilt
            if (chance(30))
                chat->completeInit();
            done = QStringLiteral("rebuild");
            break;
        }
        followCarriedDrafts(model, peers, draftTimes, draftTexts);
        const QString fault = orderFault(model, draftTimes);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(done, fault)));
        if (QTest::currentTestFailed())
            return; // the model checker has spoken
    }
}

QTEST_MAIN(TestChatListOrder)
#include "tst_chatlistorder.moc"
