/*
 * Checks when the composer lets the user write and what becomes of a send whose conversation is
 * not yet known. Tests put cluster records into the engine, open a composer on one of them, and
 * then change the record, the server clock or the shown conversation, watching the blocking text,
 * the controls and the engine's recorded calls. A send to a school teacher is held until the
 * engine names the one-to-one conversation, then goes through the ordinary checks. Many tests
 * depend on timing: the delay of that answer is chosen to fall before or after the editor's
 * one-second protection ends.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolChartManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// Has the same user ID as the teacher in Peer but another type. To the engine it is a separate
// conversation until it resolves to Peer.
const ClusterID PendingTeacher(1001, ClusterType::SchoolTeacher);

const QString LoggedOut = QStringLiteral("This user has closed their account");
const QString Dissolved = QStringLiteral("The class has been dissolved");
const QString LeftTheClass = QStringLiteral("You left the class");
const QString Muted = QStringLiteral("You are muted");

// What a case sets up in the group (or the one-to-one conversation).
enum class Setup {
    // Nothing is stored, yet the ID of the group is still returned, so a composer opens on a
    // conversation the engine has no record of.
    NoRecord,
    LoggedOutPeer,
    LoggedOutPeerNotAContact,
    StrangerPeer,
    EmployeePeer,
    DissolvedClass,
    LeftClass,
    MemberOfDissolvedClass,
    StudentInMutedClass,
    TeacherInMutedClass,
    AssistantTeacherInMutedClass,
    // The user's own mute comes on top of the class's, which a teacher would otherwise be exempt
    // from.
    TeacherMutedAloneInMutedClass,
    NoIdentityInMutedClass,
    MutedWithoutEnd,
    // The mute flag is still set although its end has passed by the server's clock.
    MuteRunOut
};

ClusterInfo group(int myRole)
{
    // Makes a new record on each call and stores nothing. Callers change it first and then hand it
    // to the engine with addCluster().
    return makeCluster(Group, 1001,
                       {{Me, QStringLiteral("Me"), myRole},
                        {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher},
                        {2001, QStringLiteral("Amara Diallo")}});
}

ClusterID setUp(Setup setup)
{
    auto *contacts = ContactsEngine::instance();
    ClusterInfo info = group(ClusterMemberInfo::Student);
    ClusterInfo peer = makeCluster(Peer, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}});
    // Looks the member up at the time of the call. The index operator would add an empty entry for
    // a missing key, so me() is not used in the cases that erase the user.
    const auto me = [&info]() { return info.members[Me]; };
    switch (setup) {
    case Setup::NoRecord:
        return Group;
    case Setup::LoggedOutPeer:
        contacts->addCluster(peer);
        // The peer's record alone says nothing of a closed account. The engine keeps that by user
        // ID, so it is set separately.
        contacts->setLoggedOutUser(1001, true);
        return Peer;
    case Setup::LoggedOutPeerNotAContact:
        // Without the user among its members, the record describes a peer who is no longer a
        // contact.
        peer.members.erase(Me);
        contacts->addCluster(peer);
        contacts->setLoggedOutUser(1001, true);
        return Peer;
    case Setup::StrangerPeer:
        peer.members.erase(Me);
        contacts->addCluster(peer);
        return Peer;
    case Setup::EmployeePeer:
        peer.members.erase(Me);
        contacts->addCluster(peer);
        SchoolChartManager::instance()->setEmployee(1001, 1, true);
        return Peer;
    case Setup::DissolvedClass:
        // The user is gone and the class is dissolved, so two texts could apply. The row expects
        // the dissolved one, which shows that it comes before "left".
        info.members.erase(Me);
        info.status = ClusterInfo::Dissolved;
        break;
    case Setup::LeftClass:
        info.members.erase(Me);
        break;
    case Setup::MemberOfDissolvedClass:
        info.status = ClusterInfo::Dissolved;
        break;
    case Setup::StudentInMutedClass:
        info.mutedAll = true;
        break;
    case Setup::TeacherInMutedClass:
        info.mutedAll = true;
        // group() gave the user a student's role, and only the lesson identity is raised here.
        // That is enough to be exempt from the class's mute.
        me()->lessonIdentity = ClusterMemberInfo::Teacher;
        break;
    case Setup::AssistantTeacherInMutedClass:
        info.mutedAll = true;
        me()->lessonIdentity = ClusterMemberInfo::AssistantTeacher;
        break;
    case Setup::TeacherMutedAloneInMutedClass:
        info.mutedAll = true;
        me()->lessonIdentity = ClusterMemberInfo::Teacher;
        me()->isMute = true;
        break;
    case Setup::NoIdentityInMutedClass:
        info.mutedAll = true;
        me()->identity = ClusterMemberInfo::Privileged;
        break;
    case Setup::MutedWithoutEnd:
        // No end is set, so the bar shows the plain muted text and no countdown.
        me()->isMute = true;
        break;
    case Setup::MuteRunOut:
        me()->isMute = true;
        // A minute in the past, so the mute is over by the clock while the record still says
        // muted.
        me()->allowSpeakTime = CoreEngine::instance()->serverTime() - 60;
        break;
    }
    // Reached by the cases that break, which all describe the group. The one-to-one cases have
    // stored their own record and returned.
    contacts->addCluster(info);
    return Group;
}

// The user is muted in the group until that many seconds from now.
void muteFor(qint64 seconds)
{
    ClusterInfo info = group(ClusterMemberInfo::Student);
    info.members[Me]->isMute = true;
    // The end is an absolute time on the server's clock. Tests that call advanceClock() thereby
    // shorten the mute without touching the record.
    info.members[Me]->allowSpeakTime = uint(CoreEngine::instance()->serverTime() + seconds);
    ContactsEngine::instance()->addCluster(info);
}

QTimer *countdownTimer(const QWidget *composer)
{
    for (QTimer *timer : composer->findChildren<QTimer *>()) {
        // The countdown is recognised by its interval of one minute. Once a test calls start(0)
        // the interval is 0 and this search no longer finds it, so such a test keeps the pointer
        // from before. Null means no countdown was created.
        if (timer->interval() == 60000)
            return timer;
    }
    return nullptr;
}

bool writable(const QWidget *composer)
{
    // The bar, the editor and the button are checked together, so a composer that opens only in
    // part does not count as writable.
    return blockingText(composer).isEmpty() && editor(composer)->isEnabled()
        && button(composer, QStringLiteral("btnSend"))->isEnabled();
}

void send(ChatSendWidget *composer)
{
    button(composer, QStringLiteral("btnSend"))->click();
}

// A composer in a conversation with a teacher of the school, that the engine resolves to the
// one-to-one conversation answerMs after it is asked; the text is typed and sent.
std::unique_ptr<ChatSendWidget> sendToPendingTeacher(const QString &text, int answerMs)
{
    // The one-to-one record and the engine's answer are both in place before the click that leads
    // to the request. With answerMs at 0 the send is still held when this function returns, as the
    // answer comes through the event loop.
    ContactsEngine::instance()->addCluster(makeCluster(Peer, 0, {{Me, "Me"}, {1001, "Mr. Okafor"}}));
    ContactsEngine::instance()->setClusterResolution(PendingTeacher, Peer, answerMs);
    auto composer = openComposer(PendingTeacher);
    type(composer.get(), text);
    send(composer.get());
    return composer;
}

int memberSettingRequests()
{
    // Tests compare totals, not differences, and so depend on init() for a count that starts at
    // zero.
    return ContactsEngine::instance()->recorder().count(QStringLiteral("requestMemberSetting"));
}

} // namespace

// Needed for Setup to be a test data column. It has to stand at global scope, after the enum and
// before the first addColumn or QFETCH of it.
Q_DECLARE_METATYPE(Setup)

// Whether the user may write: the bar and its texts, the countdown of a timed mute, sends held
// while a conversation with a teacher of the school is being resolved.
class TestSendPermission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void blockingTextsInTheirOrder_data();
    void blockingTextsInTheirOrder();
    void blockingClearsTheEditorAndTheEngineOpensItAgain();
    void dissolvedOrLeftClassHidesTheNoticeDot();
    void temporaryClassroomHiddenForOutsidersOnEngineChanges();
    void temporaryClassroomFollowsTheOutsiderRule_data();
    void temporaryClassroomFollowsTheOutsiderRule();

    void countdownRoundsUp_data();
    void countdownRoundsUp();
    void countdownRefreshesOnceAMinute();
    void countdownGivesWayFiveSecondsBeforeTheEnd();
    void countdownTickAtTheEndAsksTheEngine();
    void lastSecondsAskTheEngineOncePerAnswer_data();
    void lastSecondsAskTheEngineOncePerAnswer();
    void switchingStopsTheCountdown();

    void heldSendGoesToTheResolvedConversation();
    void switchToTheResolvedConversationKeepsTheText();
    void heldTextIsSentAfterTheSwitchClearedTheEditor();
    void heldSendIsDroppedWhenAnotherConversationIsShown();
    void heldSendPassesTheChecksOfAnySend_data();
    void heldSendPassesTheChecksOfAnySend();
    void textWaitingToBeSentStaysOnlyWithItsConversation_data();
    void textWaitingToBeSentStaysOnlyWithItsConversation();
    void sendingTwiceWhileHeldSendsOnce();
    void unresolvedConversationSendsNothing();
    void composerClosedBeforeTheAnswer();
};

void TestSendPermission::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestSendPermission::init()
{
    EngineFixture::reset();
}

void TestSendPermission::blockingTextsInTheirOrder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("text");
    QTest::newRow("no cluster record") << Setup::NoRecord << QString();
    QTest::newRow("logged-out peer") << Setup::LoggedOutPeer << LoggedOut;
    // The peer is both logged out and no contact. The closed account decides, since a peer who is
    // merely no contact is not blocked at all, as the next row shows.
    QTest::newRow("logged out before not a contact") << Setup::LoggedOutPeerNotAContact << LoggedOut;
    QTest::newRow("peer no longer a contact") << Setup::StrangerPeer << QString();
    QTest::newRow("peer of the school's staff") << Setup::EmployeePeer << QString();
    QTest::newRow("dissolved class") << Setup::DissolvedClass << Dissolved;
    QTest::newRow("left the class") << Setup::LeftClass << LeftTheClass;
    // Membership counts for more than the status: a dissolved class blocks only those who are no
    // longer in it.
    QTest::newRow("still a member of a dissolved class") << Setup::MemberOfDissolvedClass << QString();
    QTest::newRow("student in a muted class") << Setup::StudentInMutedClass << Muted;
    QTest::newRow("teacher in a muted class") << Setup::TeacherInMutedClass << QString();
    QTest::newRow("assistant teacher in a muted class") << Setup::AssistantTeacherInMutedClass << QString();
    QTest::newRow("teacher muted alone") << Setup::TeacherMutedAloneInMutedClass << Muted;
    QTest::newRow("no identity in a muted class") << Setup::NoIdentityInMutedClass << QString();
    QTest::newRow("muted without end") << Setup::MutedWithoutEnd << Muted;
    QTest::newRow("mute run out") << Setup::MuteRunOut << QString();
}

void TestSendPermission::blockingTextsInTheirOrder()
{
    QFETCH(Setup, setup);
    QFETCH(QString, text);
    const ClusterID id = setUp(setup);
    auto composer = openComposer(id);
    QCOMPARE(blockingText(composer.get()), text);
    // Ties the bar to the controls: without a text the composer has to be writable, and with one
    // it must not be.
    QCOMPARE(writable(composer.get()), text.isEmpty());
    // Only a mute that has run out by the server's clock asks the engine for news.
    QCOMPARE(memberSettingRequests(), setup == Setup::MuteRunOut ? 1 : 0);
    // None of these cases has a mute ending in the future, so no countdown may exist, not even an
    // idle one.
    QVERIFY(!countdownTimer(composer.get()));
}

void TestSendPermission::blockingClearsTheEditorAndTheEngineOpensItAgain()
{
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Student));
    auto composer = openComposer(Group);
    type(composer.get(), QStringLiteral("half a sentence"));

    // The open composer follows the engine's change with no call to refreshState() and no wait for
    // events.
    ContactsEngine::instance()->setClusterMute(Group, true);
    QCOMPARE(blockingText(composer.get()), Muted);
    // The half sentence is discarded when the bar goes up and is not restored when the mute is
    // lifted.
    QVERIFY(editor(composer.get())->isEmpty());
    QVERIFY(!editor(composer.get())->isEnabled());
    // While the bar is up, the editor takes no keyboard.
    composer->activateInput(false);
    QVERIFY(!editor(composer.get())->isEnabled());

    ContactsEngine::instance()->setClusterMute(Group, false);
    QVERIFY(writable(composer.get()));
    // Another class's mute changes nothing here.
    ContactsEngine::instance()->addCluster(makeCluster(Other, 1001, {{Me, QStringLiteral("Me")}}));
    ContactsEngine::instance()->setClusterMute(Other, true);
    QVERIFY(writable(composer.get()));
}

void TestSendPermission::dissolvedOrLeftClassHidesTheNoticeDot()
{
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Teacher));
    auto composer = openComposer(Group);
    auto *dot = composer->findChild<RedDotLabel *>();
    // isHidden() tells whether the dot itself was hidden, whatever the visibility of its parents.
    // Without this check the later one could pass on a dot that was hidden from the start.
    QVERIFY(!dot->isHidden());
    ContactsEngine::instance()->removeMember(Group, Me);
    // The test asks for the refresh itself, so this covers the explicit path. The next test relies
    // on the engine's change alone.
    composer->refreshState();
    QCOMPARE(blockingText(composer.get()), LeftTheClass);
    QVERIFY(dot->isHidden());
}

void TestSendPermission::temporaryClassroomHiddenForOutsidersOnEngineChanges()
{
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Student));
    auto composer = openComposer(Group);
    QAbstractButton *tempClass = button(composer.get(), QStringLiteral("btnTempClass"));
    QVERIFY(!tempClass->isHidden());
    ClusterInfo left = group(ClusterMemberInfo::Student);
    // The same class is stored again without the user, which is how leaving it reaches an open
    // composer here.
    left.members.erase(Me);
    ContactsEngine::instance()->addCluster(left); // updateClusterInfo
    QVERIFY(tempClass->isHidden());
    QCOMPARE(blockingText(composer.get()), LeftTheClass);
}

void TestSendPermission::temporaryClassroomFollowsTheOutsiderRule_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("shown");
    // Neither the stranger nor the staff member is blocked from being written to. The classroom
    // button is where the two differ.
    QTest::newRow("peer no longer a contact") << Setup::StrangerPeer << false;
    // The school's staff may still be met in a classroom by someone who is no contact.
    QTest::newRow("peer of the school's staff") << Setup::EmployeePeer << true;
    QTest::newRow("left the class") << Setup::LeftClass << false;
}

void TestSendPermission::temporaryClassroomFollowsTheOutsiderRule()
{
    QFETCH(Setup, setup);
    QFETCH(bool, shown);
    // setUp() stores the records before it returns the ID, so the composer opens on a finished
    // state.
    auto composer = openComposer(setUp(setup));
    // As the chat page does once the conversation is open.
    composer->refreshState();
    QCOMPARE(!button(composer.get(), QStringLiteral("btnTempClass"))->isHidden(), shown);
}

void TestSendPermission::countdownRoundsUp_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Minutes are rounded up: 59 s give 1 and 90 s give 2.
    QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("You may speak again in 1 minute(s)");
    QTest::newRow("90 seconds") << qint64(90) << QStringLiteral("You may speak again in 2 minute(s)");
    QTest::newRow("exactly 60 minutes") << qint64(3600) << QStringLiteral("You may speak again in 60 minute(s)");
    // More than 60 minutes switches to hours, also rounded up. 3600 s are exactly 60 minutes and
    // stay in minutes. 3601 s round up to 61 minutes, so hours are used, and 3601 / 3600 rounds up
    // to 2.
    QTest::newRow("60 minutes and a second") << qint64(3601) << QStringLiteral("You may speak again in 2 hour(s)");
    QTest::newRow("61 minutes") << qint64(3660) << QStringLiteral("You may speak again in 2 hour(s)");
    QTest::newRow("two hours") << qint64(7200) << QStringLiteral("You may speak again in 2 hour(s)");
    QTest::newRow("two hours and a minute") << qint64(7260) << QStringLiteral("You may speak again in 3 hour(s)");
    // The shortest mute that still counts down. At 5 s the composer gives way, as
    // countdownGivesWayFiveSecondsBeforeTheEnd() checks.
    QTest::newRow("six seconds") << qint64(6) << QStringLiteral("You may speak again in 1 minute(s)");
}

void TestSendPermission::countdownRoundsUp()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // The record comes first because the composer works out its text from it while opening.
    muteFor(seconds);
    auto composer = openComposer(Group);
    QCOMPARE(blockingText(composer.get()), text);
    QVERIFY(!editor(composer.get())->isEnabled());
    QVERIFY(!button(composer.get(), QStringLiteral("btnSend"))->isEnabled());
    QTimer *timer = countdownTimer(composer.get());
    QVERIFY(timer && timer->isActive());
    // As long as more than five seconds are left the countdown manages alone, without asking the
    // engine.
    QCOMPARE(memberSettingRequests(), 0);
}

void TestSendPermission::countdownRefreshesOnceAMinute()
{
    muteFor(10 * 60);
    auto composer = openComposer(Group);
    QCOMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 10 minute(s)"));

    // The clock moves, the text waits for the minute's tick.
    CoreEngine::instance()->advanceClock(150);
    settle();
    // Events have run and 450 s are left, yet the text is the one from opening. Only a tick works
    // it out anew.
    QCOMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 10 minute(s)"));

    // The minute is up (its tick brought forward).
    QTimer *timer = countdownTimer(composer.get());
    // An interval of 0 fires as soon as the event loop runs. Of the 600 s, 450 are left, which is
    // 7.5 minutes and rounds up to 8.
    timer->start(0);
    QTRY_COMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 8 minute(s)"));
    // Ends the shortened interval so that it does not go on firing without a pause.
    timer->stop();
}

void TestSendPermission::countdownGivesWayFiveSecondsBeforeTheEnd()
{
    // A fresh evaluation this close to the end opens the composer at once and asks the engine.
    muteFor(5);
    auto composer = openComposer(Group);
    // The record still says muted with five seconds to go, but the composer already counts as
    // open.
    QVERIFY(writable(composer.get()));
    QCOMPARE(memberSettingRequests(), 1);
    // Unlike a mute that has run out, this one has a timer object, only stopped. The lookup works
    // because its interval is still a minute.
    QVERIFY(!countdownTimer(composer.get())->isActive());
}

void TestSendPermission::countdownTickAtTheEndAsksTheEngine()
{
    muteFor(90);
    auto composer = openComposer(Group);
    QTimer *timer = countdownTimer(composer.get());

    // A tick this close to the end: the bar stays until the engine's word.
    CoreEngine::instance()->advanceClock(86);
    timer->start(0);
    QTRY_COMPARE(memberSettingRequests(), 1);
    QVERIFY(!timer->isActive());
    // The text is still the one worked out from 90 s. The tick neither counts down further nor
    // takes the bar away by itself.
    QCOMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 2 minute(s)"));

    // The mute is over by the server's clock: the engine's answer opens the composer.
    CoreEngine::instance()->advanceClock(10);
    // The clock now stands at 96 s, 6 past the end of the mute, so the engine's answer can lift
    // it.
    QTRY_VERIFY(writable(composer.get()));
    QVERIFY(!timer->isActive());
}

void TestSendPermission::lastSecondsAskTheEngineOncePerAnswer_data()
{
    QTest::addColumn<bool>("fromTick");
    QTest::newRow("a fresh evaluation") << false;
    QTest::newRow("the countdown's tick") << true;
}

void TestSendPermission::lastSecondsAskTheEngineOncePerAnswer()
{
    QFETCH(bool, fromTick);
    // Three seconds of the mute are left when the composer gives way to the engine's word.
    muteFor(fromTick ? 63 : 3);
    // Opened with 63 s left, the composer starts a countdown, and moving the clock by 60 leaves 3.
    // Opened with 3 s left, it gives way at once. Both paths meet at the same point.
    auto composer = openComposer(Group);
    if (fromTick) {
        CoreEngine::instance()->advanceClock(60);
        countdownTimer(composer.get())->start(0);
    }

    // The engine answers at once, still muted: a second of its answers asks no more.
    QTest::qWait(1000);
    // If each answer that still says muted led to a new request, the count would climb during this
    // second.
    QCOMPARE(memberSettingRequests(), 1);
    QVERIFY(writable(composer.get()));

    // At the mute's end it is asked once more, and its answer lifts the mute.
    CoreEngine::instance()->advanceClock(3);
    // The clock was moved by hand, but the next request is awaited in real time, hence the longer
    // limit of 4 s.
    QTRY_COMPARE_WITH_TIMEOUT(memberSettingRequests(), 2, 4000);
    // Checks the engine's own record, since the composer was writable before the mute was lifted
    // and could not show the difference.
    QTRY_VERIFY(!ContactsEngine::instance()->clusterInfo(Group, false)->getMember(Me)->isMute);
    QTest::qWait(1200);
    // Once the mute is lifted the asking ends. A third request would show up within the wait
    // above.
    QCOMPARE(memberSettingRequests(), 2);
    QVERIFY(writable(composer.get()));
}

void TestSendPermission::switchingStopsTheCountdown()
{
    muteFor(30 * 60);
    ClusterInfo other = makeCluster(Other, 1001, {{Me, QStringLiteral("Me")}});
    other.members[Me]->isMute = true;
    // Three hours, against thirty minutes in the first class, so the two texts cannot be mistaken
    // for each other.
    other.members[Me]->allowSpeakTime = CoreEngine::instance()->serverTime() + 3 * 3600;
    ContactsEngine::instance()->addCluster(other);
    auto composer = openComposer(Group);
    // The pointer is kept over both switches. The composer stops this timer and later starts the
    // same one again.
    QTimer *timer = countdownTimer(composer.get());
    QVERIFY(timer->isActive());

    ContactsEngine::instance()->addCluster(makeCluster(ClusterID(503, ClusterType::Group), 1001, {{Me, "Me"}}));
    composer->setCluster(ClusterID(503, ClusterType::Group));
    QVERIFY(!timer->isActive());
    QVERIFY(writable(composer.get()));

    // A countdown in the next conversation reads that conversation's record only.
    composer->setCluster(Other);
    QVERIFY(timer->isActive());
    QCOMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 3 hour(s)"));
    // Forces a tick after the switch. A countdown still bound to the first class would now show
    // its 30 minutes.
    timer->start(0);
    settle();
    QCOMPARE(blockingText(composer.get()), QStringLiteral("You may speak again in 3 hour(s)"));
    timer->stop();
}

void TestSendPermission::heldSendGoesToTheResolvedConversation()
{
    auto composer = sendToPendingTeacher(QStringLiteral("hello, teacher"), 0);

    // Even with a delay of 0 nothing has gone out right after the click, and the text stays
    // visible while it waits.
    QVERIFY(sentTexts(PendingTeacher).isEmpty());
    QCOMPARE(editorText(composer.get()), QStringLiteral("hello, teacher"));
    QTRY_COMPARE(sentTexts(Peer), QStringList{"hello, teacher"});
    QVERIFY(editor(composer.get())->isEmpty());

    // The composer goes on in the resolved conversation.
    type(composer.get(), QStringLiteral("and another"));
    send(composer.get());
    // Compared without waiting: the conversation is known by now, so the second send goes straight
    // out. The single request below confirms that it was not resolved again.
    QCOMPARE(sentTexts(Peer), (QStringList{"hello, teacher", "and another"}));
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("requestCluster")), 1);
}

void TestSendPermission::switchToTheResolvedConversationKeepsTheText()
{
    ContactsEngine::instance()->addCluster(makeCluster(Peer, 0, {{Me, "Me"}, {1001, "Mr. Okafor"}}));
    ContactsEngine::instance()->setClusterResolution(PendingTeacher, Peer, 200);
    auto composer = openComposer(PendingTeacher);
    type(composer.get(), QStringLiteral("hello"));
    editor(composer.get())->insertEmoji(QStringLiteral(":/emoji/images/emoji/1.svg"), QStringLiteral("[smile]"));
    send(composer.get());
    // The page follows the engine to the resolved conversation at once.
    composer->setCluster(Peer);
    // The switch comes well within the second of protection, so the editor keeps its document,
    // with the emoji as an object and not flattened to its code.
    QCOMPARE(editorText(composer.get()), QStringLiteral("hello") + QChar(QChar::ObjectReplacementCharacter));
    QTRY_COMPARE(sentTexts(Peer), QStringList{"hello[smile]"});
    QVERIFY(editor(composer.get())->isEmpty());
}

void TestSendPermission::heldTextIsSentAfterTheSwitchClearedTheEditor()
{
    // The answer takes 1600 ms and the switch comes after 1250, so the editor is cleared while the
    // send is still held.
    auto composer = sendToPendingTeacher(QStringLiteral("are you there?"), 1600);

    // Past the editor's protection (a timer of a second), the switch to the resolved
    // conversation clears it.
    QTest::qWait(1250);
    composer->setCluster(Peer);
    QVERIFY(editor(composer.get())->isEmpty());
    // The editor is empty by now, so the text has to come from what the composer set aside for the
    // held send.
    QTRY_COMPARE(sentTexts(Peer), QStringList{"are you there?"});
    QVERIFY(sentTexts(PendingTeacher).isEmpty());
}

void TestSendPermission::heldSendIsDroppedWhenAnotherConversationIsShown()
{
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Student));
    auto composer = sendToPendingTeacher(QStringLiteral("for the teacher"), 1600);

    // Past the editor's protection (a timer of a second), the user opens the class.
    QTest::qWait(1250);
    composer->setCluster(Group);
    QVERIFY(editor(composer.get())->isEmpty());
    // 1250 and 500 ms make 1750, past the answer at 1600. An unwanted send would have happened by
    // now.
    QTest::qWait(500);
    settle();
    QVERIFY(sentTexts(Peer).isEmpty());
    // The held text must not end up in the class on screen either, only because that is where the
    // composer now stands.
    QVERIFY(sentTexts(Group).isEmpty());
    // The user is told.
    QCOMPARE(tipText(composer.get()),
             QStringLiteral("Your message was not sent: you left its conversation before it was ready"));

    // The composer stays with the conversation on screen.
    type(composer.get(), QStringLiteral("for the class"));
    send(composer.get());
    QCOMPARE(sentTexts(Group), QStringList{"for the class"});
    QVERIFY(sentTexts(Peer).isEmpty());
}

void TestSendPermission::heldSendPassesTheChecksOfAnySend_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("switchedOut");
    QTest::addColumn<QString>("tip");
    const QString blank = QStringLiteral("You cannot send an empty message");
    // Only the start of the tip is given, as the seconds in it depend on how long the test has
    // been running.
    const QString tooFast = QStringLiteral("Sending pictures and files too fast: wait ");
    QTest::newRow("emptied to spaces while it waits") << false << false << blank;
    QTest::newRow("a picture within the pause") << true << false << tooFast;
    QTest::newRow("a picture within the pause, switched out of the editor") << true << true << tooFast;
}

void TestSendPermission::heldSendPassesTheChecksOfAnySend()
{
    QFETCH(bool, picture);
    QFETCH(bool, switchedOut);
    QFETCH(QString, tip);
    // This test starts pauses of its own, and the timer outlives the composers. One left from the
    // row before would have the other composer's pictures refused.
    if (QTimer *pause = ChatSendWidget::fileSendingTimer())
        pause->stop();
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Student));
    QTemporaryDir files;
    const QString pic = files.filePath(QStringLiteral("held.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(pic));
    ContactsEngine::instance()->addCluster(makeCluster(Peer, 0, {{Me, "Me"}, {1001, "Mr. Okafor"}}));
    // Resolved well after the editor's protection (a timer of a second) has run out.
    ContactsEngine::instance()->setClusterResolution(PendingTeacher, Peer, switchedOut ? 4000 : 1600);
    auto composer = openComposer(PendingTeacher);
    type(composer.get(), QStringLiteral("look"));
    if (picture)
        editor(composer.get())->insertUrls({QUrl::fromLocalFile(pic)});
    // At this moment no pause is running. The picture would pass if the checks were made at the
    // click and not when the answer comes.
    send(composer.get());
    if (picture) {
        // Meanwhile another composer sends three pictures: the shared pause runs for 9 s.
        auto other = openComposer(Group);
        for (int i = 0; i < 3; ++i)
            editor(other.get())->insertUrls({QUrl::fromLocalFile(pic)});
        send(other.get());
        // Three pictures at 3 s each. The pause is still running when the answer comes, after 1600
        // ms or after 4000.
        QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("sendImage")), 3);
    } else {
        // The document is changed after the click, so the blank tip shows that the check reads
        // what the editor holds when the answer comes.
        editor(composer.get())->setPlainText(QStringLiteral("   "));
    }
    if (switchedOut) {
        // Past the editor's protection, the page follows the engine to the resolved conversation.
        QTest::qWait(1250);
        composer->setCluster(Peer);
        QVERIFY(editor(composer.get())->isEmpty());
    }

    // The limit of 8 s leaves room for the slower answer at 4 s on top of the waiting already
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(tipText(composer.get()).startsWith(tip), 8000);
    QVERIFY(sentTexts(Peer).isEmpty());
    // The three pictures are the other composer's. The held one has not been added to them.
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("sendImage")), picture ? 3 : 0);
    if (picture) {
        // Refused, what waited is in the editor, to be sent once the pause is over.
        QCOMPARE(editorText(composer.get()), QStringLiteral("look") + QChar(QChar::ObjectReplacementCharacter));
        ChatSendWidget::fileSendingTimer()->stop();
        send(composer.get());
        // The retry goes straight to Peer, so the refusal did not undo the resolution. The picture
        // follows as the fourth.
        QCOMPARE(sentTexts(Peer), QStringList{"look"});
        QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("sendImage")), 4);
    }
}

void TestSendPermission::textWaitingToBeSentStaysOnlyWithItsConversation_data()
{
    QTest::addColumn<ClusterID>("shown");
    QTest::addColumn<bool>("kept");

    QTest::newRow("the conversation itself") << PendingTeacher << true;
    // The shown conversation has another ID than the one written to, but the same teacher is
    // behind it, so the text stays.
    QTest::newRow("the one-to-one conversation with its teacher") << Peer << true;
    QTest::newRow("a class") << Group << false;
    QTest::newRow("a one-to-one conversation with someone else") << ClusterID(1002, ClusterType::Private) << false;
    // The same type as the pending conversation is not enough. The teacher has to be the same one.
    QTest::newRow("another teacher of the school") << ClusterID(1003, ClusterType::SchoolTeacher) << false;
}

void TestSendPermission::textWaitingToBeSentStaysOnlyWithItsConversation()
{
    QFETCH(ClusterID, shown);
    QFETCH(bool, kept);
    ContactsEngine::instance()->addCluster(group(ClusterMemberInfo::Student));
    ContactsEngine::instance()->addCluster(
        makeCluster(ClusterID(1002, ClusterType::Private), 0, {{Me, "Me"}, {2001, "Amara Diallo"}}));
    // The answer after 300 ms and the switch right away both fall within the protection. An editor
    // cleared here was cleared because of the conversation, not because the second had run out.
    auto composer = sendToPendingTeacher(QStringLiteral("for the teacher"), 300);

    // Within the editor's protection the user opens another conversation and sends there.
    composer->setCluster(shown);
    QCOMPARE(editorText(composer.get()), kept ? QStringLiteral("for the teacher") : QString());
    // A second click while the first send is held. Where the text stayed it must not lead to a
    // second message, and elsewhere the empty editor has nothing to send.
    send(composer.get());
    // Waits past the answer at 300 ms, so that a late or doubled send would be on record.
    QTest::qWait(400);
    settle();
    if (!kept) {
        // A typed empty list, because QCOMPARE needs both sides to have the same type.
        const QStringList nothing;
        QCOMPARE(sentTexts(shown), nothing);
        QCOMPARE(sentTexts(Peer), nothing);
    } else {
        // Once, to the teacher.
        QCOMPARE(sentTexts(Peer), QStringList{"for the teacher"});
    }
    QVERIFY(sentTexts(Group).isEmpty());
    QVERIFY(sentTexts(PendingTeacher).isEmpty());
}

void TestSendPermission::sendingTwiceWhileHeldSendsOnce()
{
    auto composer = sendToPendingTeacher(QStringLiteral("once"), 100);
    // Again, from the keyboard.
    QTest::keyClick(editor(composer.get()), Qt::Key_Return);
    QTRY_COMPARE(sentTexts(Peer), QStringList{"once"});
    // The first message has arrived. This wait gives a second one time to show up before the list
    // is compared again.
    QTest::qWait(150);
    QCOMPARE(sentTexts(Peer), QStringList{"once"});
}

void TestSendPermission::unresolvedConversationSendsNothing()
{
    // No resolution is set for this teacher, so the engine is asked but names no conversation.
    auto composer = openComposer(PendingTeacher);
    type(composer.get(), QStringLiteral("lost?"));
    send(composer.get());
    QTRY_COMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("requestCluster")), 1);
    settle();
    // Looks at sendText calls to any conversation, since there is no resolved one to check by
    // name.
    QVERIFY(ChatEngine::instance()->recorder().calls(QStringLiteral("sendText")).isEmpty());
    // The text remains in the editor, so the user can try again.
    QCOMPARE(editorText(composer.get()), QStringLiteral("lost?"));
}

void TestSendPermission::composerClosedBeforeTheAnswer()
{
    // Destroys the composer at once, 50 ms before the answer is due. The answer then finds no
    // composer, and the held text goes with it.
    sendToPendingTeacher(QStringLiteral("bye"), 50).reset();
    QTest::qWait(150);
    settle();
    QVERIFY(sentTexts(Peer).isEmpty());
}

// Each test source has its own main and runs as its own process, so the shared pause of the
// sending tests does not reach into this one.
QTEST_MAIN(TestSendPermission)
#include "tst_sendpermission.moc"
