// Course rows of the conversation list: which lessons are listed, how lesson and course
// signals change the rows, the snapshot reconciliation and classroom start responses.
#include "ChatListFixture.h"
#include "EngineFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>

#include <QApplication>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
namespace F = ChatListFixture;

namespace {

const ClusterID GroupA(501, ClusterType::Group);
const ClusterID Algebra(601, ClusterType::Course);
const ClusterID History(602, ClusterType::Course);

// Reads the lessons a row shows. An invalid QVariant converts to an empty list here, so this
// helper cannot tell "no data" from "no lessons"; listedLessons checks isValid() itself for that
// reason.
SnapshotLessons listed(const ChatListModel *model, int row)
{
    return model->index(row).data(ChatListRole::LessonsRole).value<SnapshotLessons>();
}

// Keeps the order of the lessons, so comparing the result with a list checks their sequence as
// well as their ids.
QStringList ids(const SnapshotLessons &lessons)
{
    QStringList texts;
    for (const SnapshotLessonPtr &lesson : lessons)
        texts << QString::number(lesson->classId);
    return texts;
}

// The row signals, and the course engine's signal that a listed lesson went missing.
struct Signals : ChatListFixture::RowSignals
{
    // Counting starts at construction. The tests create this after F::open, so rows built while
    // the model opens do not add to the counts.
    explicit Signals(QAbstractItemModel *model)
        : RowSignals(model)
        , missed(CourseEngine::instance(), &CourseEngine::signalLessonMissedFromCourseRecentLessons)
    {
    }

    QSignalSpy missed;
};

} // namespace

// The tests change the engine singletons and then look at the model's rows and signals. Data put
// in before F::open is picked up while the model is built; changes made afterwards reach it
// through engine signals, unless a QSignalBlocker holds them back.
class TestChatListCourses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void listedLessons_data();
    void listedLessons();
    void getLessonCountsListedLessonsOnly();
    void singleLessonNameWaitsForTheDetails();
    void unknownRoleCourseIsLeftToTheRecentLessons();
    void lessonTicks_data();
    void lessonTicks();
    void lessonMovedReplacesTheRow();
    void lessonsGoneKeepAConversationTheEngineHas();
    void lessonsGoneRemoveALocalCourseRow_data();
    void lessonsGoneRemoveALocalCourseRow();
    void firstLessonAddsACourseRow_data();
    void firstLessonAddsACourseRow();
    void onlyTemporaryLessonsMakeNoRow();
    void missingLessonIsReportedOnce();
    void snapshotReconciliation();
    void courseAdded();
    void removingTheCurrentCourse();
    void removedCourseKeepsAConversationTheEngineHas();
    void removedSingleLessonCourseLeavesTheList();
    void singleLessonRowAnswersToItsCourseIdWhileListed();
    void classroomStartResponses();
    void inClassroomCountRepaints();
    void recordsTheCourseEngineDoesNotHold();
};

// Runs before each test function and each data row. The engines are singletons, so courses,
// lessons and settings such as setLoadSessionAvailable(false) would otherwise carry over into the
// next test.
void TestChatListCourses::init()
{
    F::reset();
}

void TestChatListCourses::cleanupTestCase()
{
    F::close();
}

// ---- Which lessons are listed ----

void TestChatListCourses::listedLessons_data()
{
    QTest::addColumn<int>("courseType");
    QTest::addColumn<qint64>("startsIn"); // seconds from now
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("status"); // -1: as the engine computes it
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<bool>("isListed");
    QTest::addColumn<bool>("isStored"); // hasLesson: the course has stored lessons

    // This row and the next mark the edge of the listing window for an ordinary course: a start
    // 86399 seconds away is listed, one 86400 seconds away is not. Both lessons are stored and
    // both courses have a row.
    QTest::newRow("a second less than a day") << 1 << qint64(86399) << 1 << -1 << true << true << true;
    QTest::newRow("exactly a day") << 1 << qint64(86400) << 1 << -1 << true << false << true;
    QTest::newRow("started") << 1 << qint64(-600) << 2 << -1 << true << true << true;
    // Not a valid lesson: the recent-lesson pass stores nothing; the row sorts by no lesson.
    QTest::newRow("state not listed") << 1 << qint64(600) << 0 << -1 << true << false << false;
    // One-lesson courses are exempt from the one-day window: this lesson is 604800 seconds away
    // and still listed.
    QTest::newRow("one-lesson course, a week away") << 3 << qint64(7 * 86400) << 1 << -1 << true << true << true;
    QTest::newRow("one-lesson course of type 6") << 6 << qint64(2 * 86400) << 2 << -1 << true << true << true;
    // Status 3 removes the row altogether, while state 0 above keeps a row without lessons. The
    // start time is the same 600 seconds ahead in both cases, so the time is not what decides it.
    QTest::newRow("ended lesson is never valid") << 1 << qint64(600) << 1 << 3 << false << false << false;
    QTest::newRow("ended one-lesson course") << 3 << qint64(600) << 1 << 3 << false << false << false;
}

void TestChatListCourses::listedLessons()
{
    QFETCH(int, courseType);
    QFETCH(qint64, startsIn);
    QFETCH(int, state);
    QFETCH(int, status);
    QFETCH(bool, hasRow);
    QFETCH(bool, isListed);
    QFETCH(bool, isStored);

    const bool single = courseType != 1;
    F::addConversation(GroupA, F::now());
    F::addCourse(601, quint16(courseType));
    const SnapshotLessonPtr lesson =
        F::addLesson(601, 60101, qint64(F::now()) + startsIn, quint8(state), quint16(single ? courseType : 1));
    // The override comes after the lesson is added and before the model opens, so the model
    // already sees the forced status when it builds its rows.
    if (status >= 0)
        CourseEngine::instance()->setLessonStatus(60101, status);
    ChatListModel *model = F::open();

    // A one-lesson course has the same number, 601, but a different cluster type, so looking it up
    // as a plain Course key would not test the row's real id.
    const ClusterID key(601, single ? ClusterType::SingleLessonCourse : ClusterType::Course);
    const int row = F::rowOf(model, key);
    QCOMPARE(row >= 0, hasRow);
    if (!hasRow)
        return;
    // helpTime takes the start of the stored lesson even when that lesson is not listed. In the
    // "exactly a day" row it is now + 86400 although the row shows nothing; with nothing stored it
    // is 0.
    QCOMPARE(model->sessions().at(size_t(row))->helpTime(), isStored ? uint(lesson->startTime) : 0u);
    if (isListed) {
        QCOMPARE(ids(listed(model, row)), QStringList({QStringLiteral("60101")}));
        QCOMPARE(model->getLesson(row, 0), lesson);
    } else {
        // A row with no listed lessons gives an invalid variant, not an empty list, so a reader of
        // LessonsRole has to allow for that.
        QVERIFY(!model->index(row).data(ChatListRole::LessonsRole).isValid());
        QVERIFY(!model->getLesson(row, 0));
    }
    // A stored lesson counts for a course row even when it is not listed.
    QCOMPARE(model->index(row).data(ChatListRole::HasLessonRole).toBool(), !single && isStored);
    // This holds for one-lesson courses too, whereas HasLessonRole is false for them even when a
    // lesson is stored.
    QCOMPARE(model->hasLesson(key), isStored);
}

// The second argument of getLesson is a position among the listed lessons. Lesson 60101 is stored
// but not listed, so position 0 is 60102 and position 1 is 60103. Position 2 is past the end,
// because 60104 starts 90000 seconds away, beyond the 86400-second window.
void TestChatListCourses::getLessonCountsListedLessonsOnly()
{
    const qint64 now = F::now();
    F::addCourse(601, 1, false);            // its lessons come from the snapshot pass only
    F::addLesson(601, 60101, now + 100, 0); // stored, not listed
    const SnapshotLessonPtr second = F::addLesson(601, 60102, now + 200);
    const SnapshotLessonPtr third = F::addLesson(601, 60103, now + 300);
    F::addLesson(601, 60104, now + 90000); // more than a day away
    ChatListModel *model = F::open();
    const int row = F::rowOf(model, Algebra);
    QVERIFY(row >= 0);

    QCOMPARE(ids(listed(model, row)), QStringList({QStringLiteral("60102"), QStringLiteral("60103")}));
    QCOMPARE(model->getLesson(row, 0), second);
    QCOMPARE(model->getLesson(row, 1), third);
    // Positions past the end, negative positions and a row equal to rowCount() must all give a
    // null lesson, so callers can pass an outdated position without checking it first.
    QVERIFY(!model->getLesson(row, 2));
    QVERIFY(!model->getLesson(row, -1));
    QVERIFY(!model->getLesson(model->rowCount(), 0));
    // The row sorts by its first stored lesson.
    QCOMPARE(model->sessions().at(size_t(row))->helpTime(), uint(now + 100));
}

void TestChatListCourses::singleLessonNameWaitsForTheDetails()
{
    F::addCourse(801, 3);
    F::addLesson(801, 80101, F::now() + 3600, 1, 3);
    LessonInfo info;
    info.classId = 80101;
    info.name = QStringLiteral("Linear equations");
    // Passing false leaves the details pending: the name is set here, but the row does not show it
    // until completeLessonInfo is called.
    CourseEngine::instance()->setLessonInfo(info, false);
    ChatListModel *model = F::open();
    const int row = F::rowOf(model, ClusterID(801, ClusterType::SingleLessonCourse));
    QVERIFY(row >= 0);

    QCOMPARE(model->index(row).data().toString(), QString()); // never waits
    CourseEngine::instance()->completeLessonInfo(80101);
    QCOMPARE(model->index(row).data().toString(), QStringLiteral("Linear equations"));
}

void TestChatListCourses::unknownRoleCourseIsLeftToTheRecentLessons()
{
    // The engine does not know the user's role yet (course identity 0, lesson identity 1):
    // the snapshot pass skips the course, the recent-lesson pass lists its valid lessons.
    const qint64 now = F::now();
    // The third argument keeps the course out of the recent-lesson pass and the identity 0 keeps
    // it out of the snapshot pass. With neither pass taking it, course 601 gets no row despite its
    // valid lesson.
    F::addCourse(601, 1, false, 0);
    F::addLesson(601, 60101, now + 600);
    F::addCourse(602, 1, true, 0);
    F::addLesson(602, 60201, now + 600, 0); // not a valid state
    F::addLesson(602, 60202, now + 1200);
    ChatListModel *model = F::open();
    QCOMPARE(F::rowOf(model, Algebra), -1);
    const int row = F::rowOf(model, History);
    QVERIFY(row >= 0);
    QCOMPARE(ids(listed(model, row)), QStringList({QStringLiteral("60202")}));
    // The row sorts by 60202 because this pass did not store 60201, although that lesson starts
    // earlier. The snapshot pass differs: in getLessonCountsListedLessonsOnly an unlisted lesson
    // does set the sort time.
    QCOMPARE(model->sessions().at(size_t(row))->helpTime(), uint(now + 1200));
}

// ---- Lesson signals ----

void TestChatListCourses::lessonTicks_data()
{
    QTest::addColumn<bool>("ended");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("coming lesson") << false << 1 << true;
    QTest::newRow("ended lesson") << true << 1 << false;
    QTest::newRow("identity 0") << false << 0 << false;
}

void TestChatListCourses::lessonTicks()
{
    QFETCH(bool, ended);
    QFETCH(int, identity);
    QFETCH(bool, refreshes);

    F::addCourse(601);
    // Dereferencing copies the record, so the test can edit isEnd and hand the changed copy back
    // through updateLesson.
    SnapshotLesson lesson = *F::addLesson(601, 60101, F::now() + 600, 1, 1, quint32(identity));
    ChatListModel *model = F::open();
    {
        // The engine's record changes without a signal: only the tick tells.
        QSignalBlocker quiet(CourseEngine::instance());
        lesson.isEnd = ended;
        CourseEngine::instance()->updateLesson(lesson);
    }
    // The spy is created after the blocked update, so what it counts comes from the clock tick
    // below.
    Signals spy(model);
    CoreEngine::instance()->advanceClock(1); // the lesson is near: the engine ticks it
    if (refreshes) {
        QCOMPARE(spy.changed.count(), 1);
        // Argument 2 of dataChanged is the list of roles. Vectors compare element by element, so a
        // change in the order of the roles fails this check as well as a missing role.
        QCOMPARE(
            spy.changed.first().at(2).value<QVector<int>>(),
            QVector<int>({Qt::SizeHintRole, Qt::DisplayRole, ChatListRole::LessonsRole, ChatListRole::SessionRole}));
    } else {
        QCOMPARE(spy.total(), 0);
    }
    QCOMPARE(spy.missed.count(), 0);
}

void TestChatListCourses::lessonMovedReplacesTheRow()
{
    const qint64 now = F::now();
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    F::addLesson(601, 60101, now + 600);
    F::addCourse(602);
    SnapshotLesson later = *F::addLesson(602, 60201, now + 1200);
    ChatListModel *model = F::open();
    // Courses with lessons come first, earliest start on top: 601 at now + 600, then 602 at now +
    // 1200. The plain conversation follows, and the tip row is last.
    QCOMPARE(F::rows(model),
             QStringList({Algebra.toString(), History.toString(), GroupA.toString(), QStringLiteral("tip")}));
    Signals spy(model);

    // Moving lesson 60201 from now + 1200 to now + 300 puts it ahead of 60101 at now + 600, so
    // course 602 has to change places with course 601.
    later.startTime = now + 300;
    CourseEngine::instance()->updateLesson(later);
    QCOMPARE(F::rows(model),
             QStringList({History.toString(), Algebra.toString(), GroupA.toString(), QStringLiteral("tip")}));
    QCOMPARE(spy.resets.count(), 0);
    // The change of place must show up as one removal and one insertion. A reset would make views
    // drop their selection and scroll position.
    QCOMPARE(spy.removed.count(), 1);
    QCOMPARE(spy.inserted.count(), 1);
    QCOMPARE(model->sessions().front()->helpTime(), uint(now + 300));
    QCOMPARE(Org::SchoolSettingManager::getInstance()->recorder().count(QStringLiteral("getShoolSettingInfo")), 1);
    QCOMPARE(spy.missed.count(), 0);
}

void TestChatListCourses::lessonsGoneKeepAConversationTheEngineHas()
{
    const qint64 now = F::now();
    F::addConversation(GroupA, F::now() - 100);
    // Older than GroupA on purpose. While the lesson exists the course stands at row 0; without it
    // the row sorts by conversation time, and now - 200 falls behind now - 100.
    F::addConversation(Algebra, F::now() - 200);
    F::addCourse(601);
    F::addLesson(601, 60101, now + 600);
    ChatListModel *model = F::open();
    QCOMPARE(F::rowOf(model, Algebra), 0);

    CourseEngine::instance()->removeLesson(60101);
    QCOMPARE(F::rows(model), QStringList({GroupA.toString(), Algebra.toString(), QStringLiteral("tip")}));
    // With no lesson left, helpTime goes back to 0, which lets the row drop from the lesson block
    // to its place among the conversations.
    QCOMPARE(model->sessions().at(1)->helpTime(), 0u);
    QVERIFY(!model->hasLesson(Algebra));
}

void TestChatListCourses::lessonsGoneRemoveALocalCourseRow_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("another conversation open") << false;
    QTest::newRow("the course is open") << true;
}

void TestChatListCourses::lessonsGoneRemoveALocalCourseRow()
{
    QFETCH(bool, current);
    // With loading off and no conversation added for the course, its row rests on a local record
    // alone. That is why the row can go when its last lesson goes.
    ChatEngine::instance()->setLoadSessionAvailable(false);
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    QCOMPARE(F::rowOf(model, Algebra), 0);
    // Sets which conversation is open before the spies are attached, so the chatWith signals seen
    // below come from the lesson's removal.
    model->onChatWith(current ? Algebra : GroupA, false);
    QSignalSpy deleted(ChatEngine::instance(), &ChatEngine::deleteSessions);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    CourseEngine::instance()->removeLesson(60101);
    QCOMPARE(F::rows(model), QStringList({GroupA.toString(), QStringLiteral("tip")}));
    QVERIFY(!model->hasLesson(Algebra));
    // The row goes in both cases, but deleteSessions is sent only when the removed course was the
    // open conversation.
    QCOMPARE(deleted.count(), current ? 1 : 0);
    if (current) {
        QCOMPARE(deleted.first().at(0).value<Sessions>().front()->clusterID(), Algebra);
        QVERIFY(!chatWith.last().at(0).toModelIndex().isValid()); // nothing is current now
    }
}

void TestChatListCourses::firstLessonAddsACourseRow_data()
{
    QTest::addColumn<bool>("loadable");
    QTest::newRow("the engine loads the conversation") << true;
    QTest::newRow("a local record") << false;
}

void TestChatListCourses::firstLessonAddsACourseRow()
{
    QFETCH(bool, loadable);
    ChatEngine::instance()->setLoadSessionAvailable(loadable);
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    ChatListModel *model = F::open();
    QCOMPARE(F::rowOf(model, Algebra), -1);
    Signals spy(model);

    // The course was known but had no lesson, hence no row. Adding the lesson now sends the
    // engine's signal, and the new row must go in at 0, above the conversation.
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    QCOMPARE(F::rowOf(model, Algebra), 0);
    QCOMPARE(spy.inserted.count(), 1);
    // Argument 1 of rowsInserted is the first inserted row.
    QCOMPARE(spy.inserted.first().at(1).toInt(), 0);
    // The row appears either way; the flag decides whether the chat engine ends up holding a
    // session for it.
    QCOMPARE(bool(ChatEngine::instance()->session(Algebra)), loadable);
    QCOMPARE(ids(listed(model, 0)), QStringList({QStringLiteral("60101")}));
    QCOMPARE(spy.missed.count(), 0);
}

void TestChatListCourses::onlyTemporaryLessonsMakeNoRow()
{
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    ChatListModel *model = F::open();
    Signals spy(model);
    // The last argument, 2, makes this a temporary lesson. Its start time and state would
    // otherwise list it, so the type alone keeps the course out of the list.
    F::addLesson(601, 60101, qint64(F::now()) + 600, 1, 2);
    QCOMPARE(F::rowOf(model, Algebra), -1);
    QCOMPARE(spy.total(), 0);
    QCOMPARE(spy.missed.count(), 0); // the refresh stopped early
}

void TestChatListCourses::missingLessonIsReportedOnce()
{
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    Signals spy(model);

    // Reaching the start time does not make a lesson missing: 60101 is still held by the engine,
    // so nothing is reported.
    F::setNow(F::now() + 600); // the lesson starts
    QCOMPARE(spy.missed.count(), 0);
    // Adding 60199 and removing it again must give one report in total, and that report names the
    // removed lesson. Lesson 60101 stays in the course, so the row remains.
    F::addLesson(601, 60199, qint64(F::now()) + 3600);
    CourseEngine::instance()->removeLesson(60199);
    QCOMPARE(spy.missed.count(), 1);
    QCOMPARE(spy.missed.first(), QVariantList({1ULL, 601ULL, 60199ULL}));

    // Grouped reports: once per missing lesson, whatever the repeats.
    spy.missed.clear();
    // Three devices name two lessons. The engine holds 60101, so it gives no report; 60198 is
    // unknown and named twice, by the phone and the tablet, yet reported once.
    UserDeviceManager::instance()->updateDevices(
        {UserDeviceInfo{QStringLiteral("pc"), UserDeviceInfo::Computer, LessonTriple{1, 601, 60101}},
         UserDeviceInfo{QStringLiteral("phone"), UserDeviceInfo::Phone, LessonTriple{1, 601, 60198}},
         UserDeviceInfo{QStringLiteral("pad"), UserDeviceInfo::Tablet, LessonTriple{1, 601, 60198}}});
    QCOMPARE(spy.missed.count(), 1);
    QCOMPARE(spy.missed.first(), QVariantList({1ULL, 601ULL, 60198ULL}));
    spy.missed.clear();
    CourseEngine::instance()->updateLessons({*CourseEngine::instance()->snapshotLesson(60101)});
    QCOMPARE(spy.missed.count(), 0);
    QVERIFY(model->hasLesson(Algebra));
}

// ---- Courses ----

void TestChatListCourses::snapshotReconciliation()
{
    const qint64 now = F::now();
    F::addConversation(GroupA, F::now());
    F::addConversation(Algebra, F::now() - 500); // the chat engine keeps this conversation
    F::addCourse(601);
    F::addLesson(601, 60101, now + 600);
    F::addCourse(801, 3);
    F::addLesson(801, 80101, now + 700, 1, 3);
    // Applies to the rows the model makes when it opens below. The chat engine then has a
    // conversation for 601, which was added explicitly, but none for the other courses, and this
    // decides which rows outlive their course.
    ChatEngine::instance()->setLoadSessionAvailable(false);
    F::addCourse(602);
    F::addLesson(602, 60201, now + 800);
    F::addCourse(603);
    F::addLesson(603, 60301, now + 900);
    ChatListModel *model = F::open();
    const ClusterID single(801, ClusterType::SingleLessonCourse);
    const ClusterID kept(603, ClusterType::Course);
    const ClusterID added(604, ClusterType::Course);
    QCOMPARE(F::rows(model),
             QStringList({Algebra.toString(), single.toString(), History.toString(), kept.toString(), GroupA.toString(),
                          QStringLiteral("tip")}));

    {
        // The snapshot is taken anew: 601, 602 and 801 are gone, 604 is new.
        QSignalBlocker quiet(CourseEngine::instance());
        // With signals blocked the model keeps its old rows, so the differences pile up and
        // completeSnapshot has to settle them all at once.
        for (quint64 id : {601, 602, 801})
            CourseEngine::instance()->removeCourse(id);
        F::addCourse(604);
        F::addLesson(604, 60401, now + 1000);
    }
    Signals spy(model);
    CourseEngine::instance()->completeSnapshot();

    // Several rows change together, so one reset is expected in place of separate insertions and
    // removals.
    QCOMPARE(spy.resets.count(), 1);
    QCOMPARE(spy.removed.count() + spy.inserted.count(), 0);
    // 601 stays with no lessons (the chat engine has it), 602 and 801 go, 604 comes.
    QCOMPARE(
        F::rows(model),
        QStringList({kept.toString(), added.toString(), GroupA.toString(), Algebra.toString(), QStringLiteral("tip")}));
    QVERIFY(!model->hasLesson(Algebra));
    QCOMPARE(model->sessions().at(3)->helpTime(), 0u);
    QVERIFY(!model->hasLesson(History));
    QVERIFY(!model->hasLesson(single));
    QVERIFY(model->hasLesson(kept));
    QVERIFY(model->hasLesson(added));
}

void TestChatListCourses::courseAdded()
{
    const qint64 now = F::now();
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    {
        QSignalBlocker quiet(CourseEngine::instance());
        // The lessons go in silently before their courses exist. When addCourse signals later, the
        // lesson is already there and the row can be made at once.
        F::addLesson(601, 60101, now + 600);
        F::addLesson(602, 60201, now + 600);
        CourseEngine::instance()->setLessonStatus(60201, 3); // ended: no lesson to list
    }
    Signals spy(model);
    F::addCourse(601);
    QCOMPARE(F::rowOf(model, Algebra), 0);
    QCOMPARE(spy.inserted.count(), 1);
    // Adding a listed course again must not create a second row. Course 602 has just an ended
    // lesson, so it gets no row either, and the insertion count stays at 1.
    F::addCourse(601); // listed already
    F::addCourse(602, 1, true, 0);
    QCOMPARE(spy.inserted.count(), 1);
    QCOMPARE(F::rows(model), QStringList({Algebra.toString(), GroupA.toString(), QStringLiteral("tip")}));
}

void TestChatListCourses::removingTheCurrentCourse()
{
    // As the chat engine cannot load a conversation, nothing keeps the row once the course is
    // gone. Removing the course must then also announce the deleted session and clear the current
    // conversation.
    ChatEngine::instance()->setLoadSessionAvailable(false);
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    model->onChatWith(Algebra, false);
    QSignalSpy deleted(ChatEngine::instance(), &ChatEngine::deleteSessions);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    Signals spy(model);

    CourseEngine::instance()->removeCourse(601);
    QCOMPARE(F::rows(model), QStringList({GroupA.toString(), QStringLiteral("tip")}));
    QCOMPARE(spy.removed.count(), 1);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().at(0).value<Sessions>().front()->clusterID(), Algebra);
    QVERIFY(!chatWith.last().at(0).toModelIndex().isValid());
    QVERIFY(!model->hasLesson(Algebra));
}

void TestChatListCourses::removedCourseKeepsAConversationTheEngineHas()
{
    F::addConversation(GroupA, F::now());
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    QVERIFY(ChatEngine::instance()->session(Algebra)); // loaded when the row was made
    Signals spy(model);
    CourseEngine::instance()->removeCourse(601);
    QCOMPARE(F::rowOf(model, Algebra), 0);
    // The removal must cause no row signal at all: the row stays at 0 and is neither replaced nor
    // repainted.
    QCOMPARE(spy.total(), 0);
}

void TestChatListCourses::removedSingleLessonCourseLeavesTheList()
{
    F::addConversation(GroupA, F::now());
    F::addCourse(801, 3);
    F::addLesson(801, 80101, qint64(F::now()) + 900, 1, 3);
    ChatListModel *model = F::open();
    const ClusterID single(801, ClusterType::SingleLessonCourse);
    QVERIFY(F::rowOf(model, single) >= 0);
    Signals spy(model);

    // Loading conversations has not been switched off here, yet the row goes. A one-lesson course
    // does not outlive its removal the way an ordinary course with a conversation does.
    CourseEngine::instance()->removeCourse(801);
    QCOMPARE(F::rowOf(model, single), -1);
    QCOMPARE(spy.removed.count(), 1);
    QVERIFY(!model->hasLesson(single));
}

void TestChatListCourses::singleLessonRowAnswersToItsCourseIdWhileListed()
{
    F::addConversation(GroupA, F::now());
    F::addCourse(801, 3);
    F::addLesson(801, 80101, qint64(F::now()) + 900, 1, 3);
    ChatListModel *model = F::open();
    const ClusterID single(801, ClusterType::SingleLessonCourse);
    const ClusterID asCourse(801, ClusterType::Course);
    // Equality alone would also hold if both lookups failed with -1, so the validity check that
    // follows is needed.
    QCOMPARE(model->indexOfConversation(asCourse).row(), F::rowOf(model, single));
    QVERIFY(model->indexOfConversation(asCourse).isValid());

    CourseEngine::instance()->removeCourse(801);
    // The plain course id is an alias that lasts as long as the one-lesson row. Once the course is
    // removed, neither id may find anything.
    QVERIFY(!model->indexOfConversation(asCourse).isValid());
    QVERIFY(!model->indexOfConversation(single).isValid());

    // Listed again, and open: the open conversation's row is found under either name.
    F::addCourse(801, 3);
    F::addLesson(801, 80102, qint64(F::now()) + 1200, 1, 3);
    QVERIFY(F::rowOf(model, single) >= 0);
    QCOMPARE(model->indexOfConversation(asCourse).row(), F::rowOf(model, single));
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    // Opens the conversation under the plain course id; the index reported through chatWith must
    // still be the row of the one-lesson id.
    model->onChatWith(asCourse, true);
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), F::rowOf(model, single));
    QCOMPARE(model->indexOfConversation(GroupA).row(), F::rowOf(model, GroupA));
}

void TestChatListCourses::classroomStartResponses()
{
    MemoryClassRoomMgr classrooms;
    Extension::instance()->addObject(&classrooms);
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    F::addCourse(801, 3);
    F::addLesson(801, 80101, qint64(F::now()) + 900, 1, 3);
    ChatListModel *model = F::open();
    const int row = F::rowOf(model, Algebra);
    // Sorts the ids before returning them, so the tests do not depend on the order in which the
    // role delivers them.
    auto entering = [model](int at) {
        QList<quint64> ids = model->index(at).data(ChatListRole::EnteringLessonIdsRole).value<QList<quint64>>();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    Signals spy(model);

    // Code 2 marks the lesson as being entered and code 0 clears the mark. A response that changes
    // nothing must not repaint, so the count goes 1, 1, 2, 3, 3 over the five responses for course
    // 601.
    classrooms.respondStartup(601, 60101, 2);
    QCOMPARE(entering(row), QList<quint64>({60101}));
    QCOMPARE(spy.changed.count(), 1);
    classrooms.respondStartup(601, 60101, 2); // held already: nothing
    QCOMPARE(spy.changed.count(), 1);
    // Lesson 60102 was not added to the course engine, so marks are kept by id and do not require
    // a known lesson.
    classrooms.respondStartup(601, 60102, 2);
    QCOMPARE(entering(row), QList<quint64>({60101, 60102}));
    QCOMPARE(spy.changed.count(), 2);
    classrooms.respondStartup(601, 60101, 0);
    QCOMPARE(entering(row), QList<quint64>({60102}));
    QCOMPARE(spy.changed.count(), 3);
    classrooms.respondStartup(601, 60101, 0); // not held: nothing
    QCOMPARE(spy.changed.count(), 3);

    // A first response with another code leaves the lesson free; a start under way marks it.
    const int singleRow = F::rowOf(model, ClusterID(801, ClusterType::SingleLessonCourse));
    classrooms.respondStartup(801, 80101, 7);
    QVERIFY(entering(singleRow).isEmpty());
    QCOMPARE(spy.changed.count(), 3);
    classrooms.respondStartup(801, 80101, 2);
    QCOMPARE(entering(singleRow), QList<quint64>({80101}));
    QCOMPARE(spy.changed.count(), 4);
    QCOMPARE(spy.changed.last().at(0).toModelIndex().row(), singleRow);

    // The delegate's enter button marks a lesson the same way.
    model->setData(model->index(row), quint64(60103), ChatListRole::EnterLessonRole);
    // The mark set through setData joins 60102, which is still held from the responses above;
    // 60101 was cleared by its code 0.
    QCOMPARE(entering(row), QList<quint64>({60102, 60103}));
}

void TestChatListCourses::inClassroomCountRepaints()
{
    F::addCourse(601);
    F::addLesson(601, 60101, qint64(F::now()) + 600);
    ChatListModel *model = F::open();
    Signals spy(model);
    CourseEngine::instance()->setInClassroomCount(60101, 3, 20);
    QCOMPARE(spy.changed.count(), 1);
    QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), F::rowOf(model, Algebra));
    F::addLesson(699, 69901, qint64(F::now()) + 600, 1, 2); // a temporary lesson: no row
    // No row shows lesson 69901, so its count must not repaint anything and the total stays at 1.
    CourseEngine::instance()->setInClassroomCount(69901, 3, 20);
    QCOMPARE(spy.changed.count(), 1);
}

void TestChatListCourses::recordsTheCourseEngineDoesNotHold()
{
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    const QStringList before = F::rows(model);
    Signals spy(model);

    // No course record and a lesson that has ended: no lessons, no row.
    SnapshotLesson ended = *F::addLesson(699, 69901, qint64(F::now()) - 7200);
    // Adding the lesson may already have caused a report, so the spy is cleared to count the next
    // update on its own.
    spy.missed.clear();
    CourseEngine::instance()->updateLesson(ended);
    QCOMPARE(spy.missed.count(), 1); // the lesson is not among the (empty) recent lessons
    // A course with nothing to list comes and goes.
    F::addCourse(699);
    CourseEngine::instance()->removeCourse(699);
    CourseEngine::instance()->completeSnapshot();
    QCOMPARE(F::rows(model), before);
    // Resets are left out of this sum because completeSnapshot may reset the model, as
    // snapshotReconciliation expects. Unchanged rows are checked by comparing with before.
    QCOMPARE(spy.inserted.count() + spy.removed.count() + spy.changed.count(), 0);
    QVERIFY(!model->hasLesson(ClusterID(699, ClusterType::Course)));
}

QTEST_MAIN(TestChatListCourses)
#include "tst_chatlistcourses.moc"
