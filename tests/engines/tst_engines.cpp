// The stand-in engines behave as the plug-in relies on them to.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "UrlCapture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivSettings.h>

#include <QDesktopServices>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QDir>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <limits>

using namespace KivEngine;

namespace {

const ClusterID Group(501, ClusterType::Group);

// Course 601 of school 1 with one lesson, 60101, from 09:40 to 10:25 on the fixture's day.
const QDateTime LessonStart(QDate(2026, 3, 2), QTime(9, 40));

// Each call builds a new record, so a test can alter its copy, as the renaming in
// lessonChangesAreState does, without touching the others.
SnapshotLesson lesson60101()
{
    SnapshotLesson lesson;
    lesson.schoolId = 1;
    lesson.courseId = 601;
    lesson.classId = 60101;
    lesson.state = 1;
    lesson.identity = 1;
    lesson.startTime = LessonStart.toSecsSinceEpoch();
    lesson.endTime = LessonStart.addSecs(45 * 60).toSecsSinceEpoch();
    return lesson;
}

// The lesson signals of the course engine, as "prepare 60101", "start ...", "end ...", "tick ...".
struct LessonSignals
{
    // The handlers capture this, so the object must stay where it was built for as long as the
    // connections last. They have no receiver object that would end them, which is why each handle
    // is kept.
    LessonSignals()
    {
        auto *courses = CourseEngine::instance();
        auto note = [this](const char *what) {
            return [this, what](quint64, quint64, quint64 lessonId) {
                heard << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(lessonId);
            };
        };
        connections << QObject::connect(courses, &CourseEngine::signalLessonPrepare, note("prepare"))
                    << QObject::connect(courses, &CourseEngine::signalLessonStart, note("start"))
                    << QObject::connect(courses, &CourseEngine::signalLessonEnd, note("end"))
                    << QObject::connect(courses, &CourseEngine::signalLessonTicTac, note("tick"));
    }
    // The course engine outlives this object. A connection left behind would write to a destroyed
    // list on the next lesson signal, in a later test.
    ~LessonSignals()
    {
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
    }
    // Hands over what was heard and starts afresh, so a second call returns only what came in
    // between.
    QStringList take()
    {
        const QStringList all = heard;
        heard.clear();
        return all;
    }

    QStringList heard;
    QList<QMetaObject::Connection> connections;
};

} // namespace

class TestEngines : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void clusterIdTravelsInQueuedSignals();
    void clusterIdText_data();
    void clusterIdText();
    void malformedJsonReadsAsDefaults_data();
    void malformedJsonReadsAsDefaults();
    void encodeToExtraKeepsOtherKeys();
    void encodeToExtraKeepsWholeNumbers();
    void clockCanBeSetAndAdvanced();
    void openedLinksAreCaptured();
    void switchesTurnTheUserConfigOver_data();
    void switchesTurnTheUserConfigOver();
    void contactsLoadAndChange();
    void memberSettingsRefreshEndsRunOutMutes();
    void clusterRequestsAnswerFromAnEngineThread();
    void clockDrivesTheLessons_data();
    void clockDrivesTheLessons();
    void lessonChangesAreState();
    void devicesInClassrooms();
    void busArgumentsTravelQueued();
    void singletonsLiveInTheGuiThread();
    void standInsResetThemselves();
    // Adding members to a group.
    void addingMembers_data();
    void addingMembers();
};

void TestEngines::init()
{
    EngineFixture::reset();
}

// A queued signal copies its arguments and delivers them later in the receiver's thread, which
// works only if ClusterID is a type the meta-object system knows. The second half covers the other
// things a key type needs: hashing, ordering and conversion to text through QVariant.
void TestEngines::clusterIdTravelsInQueuedSignals()
{
    QObject receiver;
    ClusterID received;
    QThread thread;
    // With the receiver living in the other thread, its handler runs in that thread's event loop,
    // so the id really crosses from one thread to another.
    receiver.moveToThread(&thread);
    thread.start();
    QObject::connect(
        ContactsEngine::instance(), &ContactsEngine::signalDelFriend, &receiver,
        [&received](const ClusterID &id) { received = id; }, Qt::QueuedConnection);
    const ClusterID pair(7, ClusterType::Private);
    ContactsEngine::instance()->addCluster(ClusterBuilder(pair));
    // Removing a private cluster is what raises signalDelFriend here.
    ContactsEngine::instance()->removeCluster(pair);
    QTRY_COMPARE(received, pair);
    // The thread has to be finished before the locals go out of scope, since destroying a running
    // QThread aborts the program.
    thread.quit();
    thread.wait();

    QHash<ClusterID, int> byId;
    byId.insert(Group, 1);
    std::map<ClusterID, int> ordered{{Group, 1}};
    // The key is built anew, so the entry is found by value and not by being the same object.
    QCOMPARE(byId.value(ClusterID(501, ClusterType::Group)), 1);
    QCOMPARE(ordered.count(Group), size_t(1));
    QCOMPARE(QVariant::fromValue(Group).toString(), Group.toString());
}

void TestEngines::clusterIdText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    // The text is the number of the type, an underscore and the id: "2_501" is group 501 and
    // "0_601" is course 601.
    QTest::newRow("group") << QStringLiteral("2_501") << false;
    QTest::newRow("course") << QStringLiteral("0_601") << false;
    QTest::newRow("garbage") << QStringLiteral("x_y") << true;
    QTest::newRow("no separator") << QStringLiteral("2501") << true;
}

void TestEngines::clusterIdText()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    const ClusterID id = ClusterID::fromString(text);
    QCOMPARE(id.isEmpty(), empty);
    // Only ids that could be read have to give back the same text. Those that could not are just
    // empty.
    if (!empty)
        QCOMPARE(id.toString(), text);
}

void TestEngines::malformedJsonReadsAsDefaults_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("empty") << QString();
    QTest::newRow("not json") << QStringLiteral("{name: oops");
    QTest::newRow("array") << QStringLiteral("[1,2]");
    // The key is present but null, and must still give the caller's default, the same as a missing
    // key.
    QTest::newRow("null key") << QStringLiteral("{\"fileId\":null}");
}

void TestEngines::malformedJsonReadsAsDefaults()
{
    QFETCH(QString, json);
    // The same text goes into both the content and the extra, so each row tests the two readers at
    // once.
    ChatMsg msg;
    msg.setContent(json);
    msg.setExtra(json);
    QCOMPARE(msg.decodeFromContent(QStringLiteral("fileId"), QStringLiteral("0")).toString(), QStringLiteral("0"));
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead"), false).toBool(), false);
}

void TestEngines::encodeToExtraKeepsOtherKeys()
{
    ChatMsg msg;
    msg.setExtra(QStringLiteral("{\"transferState\":4}"));
    msg.encodeToExtra(QStringLiteral("hasRead"), true);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("transferState")).toInt(), 4);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);

    // Text that cannot be parsed does not block the write: the key must be readable afterwards, as
    // if the extra had been empty.
    msg.setExtra(QStringLiteral("not json"));
    msg.encodeToExtra(QStringLiteral("hasRead"), true);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);
}

// Ids past 2^53 as peers send them stay exact when the plug-in writes another key; the rest of
// the extra reads as before.
void TestEngines::encodeToExtraKeepsWholeNumbers()
{
    ChatMsg msg;
    // The number 9007199254740993 is 2^53 + 1, which a double cannot hold: it would come back as
    // 9007199254740992. The limits of qint64, a nested id, an escaped quote and a null character
    // are there to show that nothing else is bent when hasRead is written.
    const QString extra = QStringLiteral(R"({"contentID":9007199254740993,"max":9223372036854775807,)"
                                         R"("min":-9223372036854775808,"list":[1,{"id":9007199254740995}],)"
                                         R"("fraction":0.1,"text":"a\"b\u0000c","none":null,"yes":true})");
    msg.setExtra(extra);
    msg.encodeToExtra(QStringLiteral("hasRead"), true);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("contentID")).toULongLong(), quint64(9007199254740993));
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("max")).toLongLong(), qint64(9223372036854775807));
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("min")).toLongLong(), std::numeric_limits<qint64>::min());
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);
    // Compares meaning first: apart from the new key, the extra must parse to the same object as
    // before.
    QJsonObject expected = jsonObjectFromText(extra);
    expected.insert(QStringLiteral("hasRead"), true);
    QCOMPARE(jsonObjectFromText(msg.extra()), expected);
    // Compares the text too, which pins every digit, also of the id nested in the list, where the
    // checks above do not look at single values. The keys come out in alphabetical order, so
    // hasRead lands between fraction and list.
    QCOMPARE(msg.extra(),
             QStringLiteral(R"({"contentID":9007199254740993,"fraction":0.1,"hasRead":true,)"
                            R"("list":[1,{"id":9007199254740995}],"max":9223372036854775807,)"
                            R"("min":-9223372036854775808,"none":null,"text":"a\"b\u0000c","yes":true})"));
}

void TestEngines::clockCanBeSetAndAdvanced()
{
    auto *core = CoreEngine::instance();
    const uint start = core->serverTime();
    core->advanceClock(86400);
    // The exact sum can be expected because the clock stands still between the calls. The step is
    // in seconds, so 86400 is one day.
    QCOMPARE(core->serverTime(), start + 86400);
    QCOMPARE(core->currentDateTime().toSecsSinceEpoch(), qint64(start) + 86400);
}

void TestEngines::openedLinksAreCaptured()
{
    // The capture has to exist before the link is opened, so that the link ends up in its list.
    UrlCapture links;
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.org/help?id=1"))));
    QCOMPARE(links.opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.org/help?id=1"))});
}

void TestEngines::switchesTurnTheUserConfigOver_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("pin") << true;
    QTest::newRow("do not disturb") << false;
}

void TestEngines::switchesTurnTheUserConfigOver()
{
    QFETCH(bool, top);
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Group));
    // Taken before the switch to show below that the engine puts a new record in place instead of
    // writing to the one it has handed out.
    const ClusterInfoPtr before = contacts->clusterInfo(Group);
    QSignalSpy updated(contacts, &ContactsEngine::updateClusterInfo);

    // Passing false leaves the flag true, so the argument does not name the wanted state: a caller
    // passes the state that is being left.
    if (top)
        contacts->switchMsgTop(Group, false);
    else
        contacts->switchMsgFree(Group, false);

    QCOMPARE(updated.count(), 1);
    const ClusterInfoPtr after = contacts->clusterInfo(Group);
    // The configuration is null until something is switched, as the older record shows, so it must
    // be checked before it is read.
    QVERIFY(after->userConfig);
    QCOMPARE(after->userConfig->isMsgTop, top);
    // The other flag keeps its default: pinning must not silence the cluster, nor the reverse.
    QCOMPARE(after->userConfig->isMsgFree, !top);
    QVERIFY(!before->userConfig); // a reader's record is never changed under it
    QCOMPARE(contacts->recorder().count(top ? QStringLiteral("switchMsgTop") : QStringLiteral("switchMsgFree")), 1);
}

void TestEngines::contactsLoadAndChange()
{
    auto *contacts = ContactsEngine::instance();
    QSignalSpy loaded(contacts, &ContactsEngine::initComplete);
    QSignalSpy synced(contacts, &ContactsEngine::syncComplete);
    QSignalSpy information(contacts, &ContactsEngine::updateClusterInformation);
    QSignalSpy friends(contacts, &ContactsEngine::signalDelFriend);

    // The local data is there before the server has been heard: the list shows its strip.
    contacts->load(true);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!contacts->isSyncComplete());
    // Setting the flag also raises syncComplete once, so listeners need not poll for it.
    contacts->setSyncComplete(true);
    QCOMPARE(synced.count(), 1);
    QVERIFY(contacts->isSyncComplete());

    ClusterInfo info = ClusterBuilder(Group).named(QStringLiteral("Class 3"));
    // The expectation has to be set before the call that warns. It also makes the warning
    // compulsory, as a test fails when an ignored message does not turn up.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no cluster to update")));
    QVERIFY(!contacts->updateCluster(info)); // not held yet
    contacts->addCluster(info);
    const ClusterInfoPtr before = contacts->clusterInfo(Group);
    // The change is made to the test's own copy, and the engine learns of it only through
    // updateCluster.
    info.name = QStringLiteral("Class 3 (2026)");
    QVERIFY(contacts->updateCluster(info));
    QCOMPARE(information.count(), 1);
    // The signal carries a list of ids, even when a single cluster has changed.
    QCOMPARE(information.first().at(0).value<std::vector<ClusterID>>(), std::vector<ClusterID>{Group});
    QCOMPARE(contacts->clusterInfo(Group)->name, QStringLiteral("Class 3 (2026)"));
    // The older pointer still shows the old name, so code that wants the new one has to ask the
    // engine again.
    QCOMPARE(before->name, QStringLiteral("Class 3"));

    // A friend who is no friend any more keeps the conversation.
    const ClusterID pair(700, ClusterType::Private);
    contacts->addCluster(ClusterBuilder(pair));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no one-to-one conversation")));
    // Only a one-to-one conversation can end a friendship. A group is refused with a warning and
    // raises no signal, which keeps the count below at one.
    QVERIFY(!contacts->deleteFriend(Group));
    QVERIFY(contacts->deleteFriend(pair));
    QCOMPARE(friends.count(), 1);
    // Unlike removeCluster, this keeps the record and only clears isFriendly. Both ways raise
    // signalDelFriend, so a listener cannot take the signal to mean that the cluster is gone.
    QVERIFY(contacts->clusterInfo(pair));
    QVERIFY(!contacts->clusterInfo(pair)->isFriendly);
}

void TestEngines::memberSettingsRefreshEndsRunOutMutes()
{
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Group).members({1000, 2001, 2002}));
    const uint now = CoreEngine::instance()->serverTime();
    QSignalSpy settings(contacts, &ContactsEngine::updateClusterMemberSetting);
    // The last argument is the end of the mute in server seconds, with 0 for a mute without end.
    // User 2999 is not in the group, so that call returns false and signals nothing, and the count
    // stays at two.
    QVERIFY(contacts->setMemberMute(Group, 2001, true, now + 5));
    QVERIFY(contacts->setMemberMute(Group, 2002, true, 0));
    QVERIFY(!contacts->setMemberMute(Group, 2999, true, 0));
    QCOMPARE(settings.count(), 2);
    const ClusterInfoPtr before = contacts->clusterInfo(Group);

    contacts->requestMemberSetting(Group);
    QCOMPARE(settings.count(), 2); // answered on a later turn
    QTRY_COMPARE(settings.count(), 3);
    // A refresh alone does not lift a mute. The clock has not moved, so the end is still five
    // seconds away.
    QVERIFY(contacts->clusterInfo(Group)->getMember(2001)->isMute); // not run out yet

    // This moves the clock exactly to the end of the mute, now + 5. The next refresh must lift it,
    // so a mute is over as soon as the time equals its end, not a second later.
    CoreEngine::instance()->advanceClock(5);
    contacts->requestMemberSetting(Group);
    QTRY_COMPARE(settings.count(), 4);
    // The signal lists all the members of the group, though only user 2001 has changed.
    QCOMPARE(settings.last().at(1).value<std::vector<quint64>>(), (std::vector<quint64>{1000, 2001, 2002}));
    QVERIFY(!contacts->clusterInfo(Group)->getMember(2001)->isMute);
    QVERIFY(contacts->clusterInfo(Group)->getMember(2002)->isMute); // without end
    QVERIFY(before->getMember(2001)->isMute);                       // readers keep the record they hold
}

void TestEngines::clusterRequestsAnswerFromAnEngineThread()
{
    auto *contacts = ContactsEngine::instance();
    const ClusterID pending(1001, ClusterType::SchoolTeacher);
    const ClusterID resolved(1001, ClusterType::Private);
    // Tells the engine which id to answer with when the pending one is asked for. The other id in
    // the request gets no such entry and must be left out of the answer, not returned as it came.
    contacts->setClusterResolution(pending, resolved);
    // The callback runs on another thread, so everything it writes is read and written under this
    // mutex. It also captures these locals by reference, so the test must not return before the
    // answer has come.
    QMutex mutex;
    std::vector<ClusterID> answer;
    bool onGuiThread = true;
    bool answered = false;
    contacts->requestCluster({ClusterID(7, ClusterType::SchoolTeacher), pending},
                             [&](const std::vector<ClusterID> &ids) {
                                 QMutexLocker locker(&mutex);
                                 answer = ids;
                                 onGuiThread = QThread::currentThread() == qApp->thread();
                                 answered = true;
                             });
    // The lock is taken and released anew for each attempt. Holding it across the wait would keep
    // the callback from ever storing its answer.
    QTRY_VERIFY([&]() {
        QMutexLocker locker(&mutex);
        return answered;
    }());
    QMutexLocker locker(&mutex);
    QCOMPARE(answer, std::vector<ClusterID>{resolved});
    QVERIFY(!onGuiThread);
    QCOMPARE(contacts->recorder().count(QStringLiteral("requestCluster")), 1);
}

void TestEngines::clockDrivesTheLessons_data()
{
    QTest::addColumn<QList<int>>("moves"); // minutes after 09:00, in order
    QTest::addColumn<QStringList>("heard");
    // At 09:05 the lesson is 35 minutes away and nothing is raised. At 09:10, with 30 minutes
    // left, preparation is due, and a tick comes with it.
    QTest::newRow("nothing near yet") << QList<int>{5} << QStringList();
    QTest::newRow("preparation") << QList<int>{10} << QStringList({"prepare 60101", "tick 60101"});
    QTest::newRow("ticks while near") << QList<int>{20, 21}
                                      << QStringList({"prepare 60101", "tick 60101", "tick 60101"});
    // A jump does not skip a stage: going straight to 09:40 raises the preparation first and then
    // the start, followed by one tick for the move.
    QTest::newRow("straight to the start")
        << QList<int>{40} << QStringList({"prepare 60101", "start 60101", "tick 60101"});
    // At 10:30 the lesson, which ends at 10:25, is over. The three stages are caught up in order,
    // but there is no tick any more.
    QTest::newRow("past the end") << QList<int>{90} << QStringList({"prepare 60101", "start 60101", "end 60101"});
    // The second move lands on 10:25, exactly the end, and this already counts as ended: the end
    // is raised and no tick follows.
    QTest::newRow("in class, then the end")
        << QList<int>{50, 85} << QStringList({"prepare 60101", "start 60101", "tick 60101", "end 60101"});
    // Going back from 09:50 to 09:20 raises no stage a second time, but the lesson is still near,
    // so the move ticks.
    QTest::newRow("back in time") << QList<int>{50, 20}
                                  << QStringList({"prepare 60101", "start 60101", "tick 60101", "tick 60101"});
}

void TestEngines::clockDrivesTheLessons()
{
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, heard);
    auto *courses = CourseEngine::instance();
    SnapshotCourse course;
    course.schoolId = 1;
    course.courseId = 601;
    courses->addCourse(course);
    courses->addLesson(lesson60101());
    // Made after the lesson has been added, so the list holds only what the moves below bring
    // about.
    LessonSignals lessons;
    const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0));
    // Each move is one call to setClock, and so gives at most one tick, however many minutes it
    // spans.
    for (int minutes : moves)
        CoreEngine::instance()->setClock(nine.addSecs(minutes * 60));
    QCOMPARE(lessons.take(), heard);
}

void TestEngines::lessonChangesAreState()
{
    auto *courses = CourseEngine::instance();
    courses->addLesson(lesson60101());
    QSignalSpy counts(courses, &CourseEngine::signalInClassroomCountChanged);
    QSignalSpy invalid(courses, &CourseEngine::signalLessonRoleInvalid);
    QSignalSpy several(courses, &CourseEngine::signalLessonsInfoChanged);

    int in = -1;
    int total = -1;
    // Until a count has been set there is none to give, and the call says so by returning false
    // instead of reporting zero.
    QVERIFY(!courses->inClassroomCount(60101, in, total));
    QVERIFY(courses->setInClassroomCount(60101, 3, 20));
    QCOMPARE(counts.count(), 1);
    // The arguments are the school, the course, the lesson, the number in class and the total. The
    // engine finds the first two from the lesson it holds, as the caller passes only the lesson's
    // id.
    QCOMPARE(counts.first(), QVariantList({1ULL, 601ULL, 60101ULL, 3, 20}));
    QVERIFY(courses->inClassroomCount(60101, in, total));
    QCOMPARE(in, 3);
    QCOMPARE(total, 20);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not hold: 69999")));
    // The count can only be stored for a lesson the engine holds. For others it warns and returns
    // false.
    QVERIFY(!courses->setInClassroomCount(69999, 1, 2)); // no such lesson

    // The changed lesson is returned, and an identity of 0 raises signalLessonRoleInvalid.
    QCOMPARE(courses->setLessonIdentity(60101, 0)->identity, 0u);
    QCOMPARE(invalid.count(), 1);
    SnapshotLesson renamed = lesson60101();
    renamed.name = QStringLiteral("Fractions");
    courses->updateLessons({renamed});
    // The update takes a list of lessons and raises one signal for the call.
    QCOMPARE(several.count(), 1);
    QCOMPARE(courses->snapshotLesson(60101)->name, QStringLiteral("Fractions"));

    // Near the lesson, a frozen clock does not tick by itself.
    CoreEngine::instance()->setClock(LessonStart);
    // Listening begins only after the clock has been set to the start of the lesson, because that
    // jump raises signals of its own. The wait is a little over a second, enough for a timer that
    // ticks every second to give itself away.
    LessonSignals lessons;
    QTest::qWait(1100);
    QCOMPARE(lessons.take(), QStringList());
}

void TestEngines::devicesInClassrooms()
{
    auto *devices = UserDeviceManager::instance();
    QSignalSpy status(devices, &UserDeviceManager::signalClassroomStatusChanged);
    const LessonTriple lesson{1, 601, 60101};
    const LessonTriple other{1, 601, 60102};
    UserDeviceInfo phone{QStringLiteral("phone-1"), UserDeviceInfo::Phone, lesson};
    UserDeviceInfo pad{QStringLiteral("pad-1"), UserDeviceInfo::Tablet, lesson};
    devices->updateDevices({phone, pad});
    QCOMPARE(status.count(), 1);
    // One update gives one signal with an entry for each device that changed, so two devices
    // entering the same lesson name it twice. Receivers have to cope with repeated entries.
    QCOMPARE(status.first().at(0).value<LessonTriples>(), LessonTriples({lesson, lesson}));

    const UserDeviceInfos inClass = devices->findInClassRoomDeviceInfoByClassroomID(60101);
    QCOMPARE(inClass.size(), 2);
    // Devices come back in the order in which they were passed in.
    QCOMPARE(inClass.first().deviceId, QStringLiteral("phone-1"));
    // Both forms of the icon must name a file that exists, so a path that is merely not empty is
    // not enough. Without devices there is no icon and the path is empty.
    for (bool single : {false, true}) {
        const QString icon = devices->getDeviceIconPathString(inClass, single);
        QVERIFY2(QFile::exists(icon), qPrintable(icon));
    }
    QVERIFY(devices->getDeviceIconPathString({}, false).isEmpty());

    // The phone moves to another lesson: both classrooms changed; an unchanged device says nothing.
    phone.classroom = other;
    devices->updateDevices({phone, pad});
    QCOMPARE(status.count(), 2);
    // The lesson that was left comes first and the one that was entered second. The tablet has not
    // moved and adds no entry.
    QCOMPARE(status.last().at(0).value<LessonTriples>(), LessonTriples({lesson, other}));
    QCOMPARE(devices->findInClassRoomDeviceInfoByClassroomID(60101).size(), 1);
    // Repeating a known state raises nothing, and neither does leaving the phone out of the
    // update.
    devices->updateDevices({pad});
    QCOMPARE(status.count(), 2);
}

// Every argument of the bus's signals is a registered type, so a queued connection delivers it.
void TestEngines::busArgumentsTravelQueued()
{
    auto *bus = ImSignalObject::instance();
    const QMetaObject *meta = bus->metaObject();
    // Starting at methodOffset limits the loop to what the bus's own class declares, without the
    // signals inherited from QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        for (const QByteArray &type : method.parameterTypes()) {
            if (type.endsWith('&'))
                continue; // an answer filled in by a direct receiver
            // An unregistered type would not fail to compile in a connection made by name: Qt
            // would only print a warning when the signal is queued and drop it. The message names
            // the signal and the type to register.
            QVERIFY2(QMetaType::type(type.constData()) != QMetaType::UnknownType,
                     (method.methodSignature() + " " + type).constData());
        }
    }

    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();
    QString key;
    QVariant data;
    // The loop looks at types only. This sends one signal with a shared pointer through a real
    // queued connection, and the value behind the pointer must arrive as well.
    QObject::connect(
        bus, &ImSignalObject::menuSearchLmsCourse, &receiver,
        [&key, &data](const QString &k, quint64, QSharedPointer<QVariant> d) {
            key = k;
            data = d ? *d : QVariant();
        },
        Qt::QueuedConnection);
    emit bus->menuSearchLmsCourse(QStringLiteral("algebra"), 601, QSharedPointer<QVariant>::create(42));
    QTRY_COMPARE(key, QStringLiteral("algebra"));
    QCOMPARE(data.toInt(), 42);
    // Stops the event loop and waits for it, as receiver and the captured locals are about to be
    // destroyed.
    thread.quit();
    thread.wait();
}

// A singleton first asked for by a worker thread still lives in the application's thread.
void TestEngines::singletonsLiveInTheGuiThread()
{
    QThread *gui = QCoreApplication::instance()->thread();
    // The singletons may exist already when other tests have run before. The settings name is used
    // nowhere else here, so at least that object is first made by the worker.
    QFuture<QList<QThread *>> asked = QtConcurrent::run([]() {
        return QList<QThread *>{TaskSyncManager::instance()->thread(), ExamManager::instance()->thread(),
                                AvatarManager::instance()->thread(), ImSignalObject::instance()->thread(),
                                KivSettings::instance(QStringLiteral("first-asked-by-a-worker"))->thread()};
    });
    // The result blocks the GUI thread until the worker has answered. A singleton whose creation
    // waited for the GUI event loop would therefore hang here.
    for (QThread *home : asked.result())
        QCOMPARE(home, gui);
}

// Each stand-in registered its own reset when it was made: the fixture empties them all.
void TestEngines::standInsResetThemselves()
{
    // Each of these calls leaves a state behind that differs from the empty one, so every check
    // after the reset would fail if its engine had been passed over.
    TaskSyncManager::instance()->completeSync({601});
    UserDeviceManager::instance()->updateDevices(
        {UserDeviceInfo{QStringLiteral("pc-1"), UserDeviceInfo::Computer, LessonTriple{1, 601, 60101}}});
    CourseEngine::instance()->addLesson(lesson60101());
    auto rating = std::make_shared<AssistantEvaluateInfo>();
    rating->setClusterId(Group);
    rating->setMsgId(10001);
    ChatEngine::instance()->saveAssistantEvaluateInfo(rating);
    ImSignalObject::instance()->setMultiSelectingState(true);

    EngineFixture::reset();
    QVERIFY(!TaskSyncManager::instance()->isSynced());
    QVERIFY(UserDeviceManager::instance()->findInClassRoomDeviceInfoByClassroomID(60101).isEmpty());
    QVERIFY(!CourseEngine::instance()->snapshotLesson(60101));
    AssistantEvaluateInfoPtr out;
    // A rating is looked up by cluster and message id together, so the same pair has to be asked
    // for as was saved above.
    QVERIFY(!ChatEngine::instance()->assistantEvaluateInfo(Group, 10001, out));
    QVERIFY(!ImSignalObject::instance()->isMultiSelecting());
}

void TestEngines::addingMembers_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<std::vector<quint64>>("added");

    // User 2001 is in the group already, so of the three asked for only 2003 and 2004 are reported
    // as added.
    QTest::newRow("a member adds, those in already are skipped") << true << std::vector<quint64>{2003, 2004};
    QTest::newRow("no member: refused") << false << std::vector<quint64>{};
}

void TestEngines::addingMembers()
{
    QFETCH(bool, member);
    QFETCH(std::vector<quint64>, added);

    const quint64 me = CoreEngine::instance()->myUid();
    auto *contacts = ContactsEngine::instance();
    ClusterBuilder group(Group);
    group.members({2001, 2002});
    // The own user's membership is what decides: without it the engine must refuse the whole
    // request.
    if (member)
        group.member(me);
    contacts->addCluster(group);
    QSignalSpy joined(contacts, &ContactsEngine::addClusterMember);
    contacts->addClusterMembers(Group, {{2001, 0}, {2003, 0}, {2004, 0}});
    QCOMPARE(joined.count(), 0); // answered on a later turn
    // A fixed wait, not one that ends at the first signal, because the refused row has to show
    // that nothing arrives at all.
    QTest::qWait(20);
    QCOMPARE(joined.count(), added.empty() ? 0 : 1);
    const ClusterInfoPtr info = contacts->clusterInfo(Group);
    // The new users must be in the group exactly when the own user is a member, so one comparison
    // serves both rows.
    for (quint64 uid : {2003, 2004})
        QCOMPARE(info->hasMember(uid), member);
    // The refused row has no signal to look at, and taking the first entry of an empty spy is not
    // allowed.
    if (!added.empty())
        QCOMPARE(joined.first().at(1).value<std::vector<quint64>>(), added);
}

// The test class is defined in this source file, so its moc output has to be included below, after
// the class.
QTEST_MAIN(TestEngines)
#include "tst_engines.moc"
