/*
 * Checks what the composer's permission object answers for a class the user belongs to, has left
 * or is muted in, and what it does with a send that comes too early. A test registers a cluster
 * with the contacts engine, points a ChatSendPermission at it with setCluster and reads the
 * verdict from evaluate. The engine's clock is set by hand, so the seconds left can be compared
 * exactly. The engines are shared by the whole process, so init resets them before each test.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivChat/composer/ChatSendPermission.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

using Verdict = ChatSendPermission::Verdict;

// The teacher's conversation before it is resolved. It is given no cluster record; the held-send
// test only maps it to Peer.
const ClusterID PendingTeacher(1001, ClusterType::SchoolTeacher);

enum class Mine { Member, LeftClass, MutedClass, MutedFor90Minutes };

// Builds the record without registering it; the caller passes it to addCluster. Both people are
// members at first, and each case then changes the part it is about.
ClusterInfo groupWithMe(Mine mine)
{
    ClusterInfo info = makeCluster(Group, 1001,
                                   {{Me, QStringLiteral("Me")},
                                    {1001, QStringLiteral("Mr. Okafor"), ClusterMemberInfo::Teacher}});
    switch (mine) {
    case Mine::Member:
        break;
    case Mine::LeftClass:
        // Having left shows as the user's absence from the members, not as a flag.
        info.members.erase(Me);
        break;
    case Mine::MutedClass:
        info.mutedAll = true;
        break;
    case Mine::MutedFor90Minutes:
        info.members[Me]->isMute = true;
        // The end of the mute is a point on the engine's clock, not a duration: now plus 90 * 60 =
        // 5400 seconds.
        info.members[Me]->allowSpeakTime = uint(CoreEngine::instance()->serverTime() + 90 * 60);
        break;
    }
    return info;
}

} // namespace

// The data columns carry these enums inside QVariant, which needs the declaration. The macro works
// only at global scope, so it has to follow the closed namespace.
Q_DECLARE_METATYPE(Mine)
Q_DECLARE_METATYPE(Verdict::Kind)

// The answers the composer shows, read without a composer: the verdict's kind, what a timed
// mute has left in seconds, and the hold of a send until its conversation is resolved.
class TestChatSendPermission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void verdicts_data();
    void verdicts();
    void countdownTicksCarryTheSecondsLeft();
    void heldSendRunsOnceInTheResolvedConversation();
};

void TestChatSendPermission::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestChatSendPermission::init()
{
    EngineFixture::reset();
    // Whole seconds: the countdown reads the clock to the second.
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
}

void TestChatSendPermission::verdicts_data()
{
    QTest::addColumn<Mine>("mine");
    QTest::addColumn<Verdict::Kind>("kind");
    QTest::addColumn<bool>("leftClass");
    // QtTest checks a streamed value against its column's type, so the rows wrap their numbers in
    // qint64; a plain 0 is an int and would not fit.
    QTest::addColumn<qint64>("secondsLeft");
    QTest::newRow("member") << Mine::Member << Verdict::Open << false << qint64(0);
    QTest::newRow("left the class") << Mine::LeftClass << Verdict::Blocked << true << qint64(0);
    QTest::newRow("muted class") << Mine::MutedClass << Verdict::Blocked << false << qint64(0);
    QTest::newRow("timed mute") << Mine::MutedFor90Minutes << Verdict::Counting << false << qint64(90 * 60);
}

void TestChatSendPermission::verdicts()
{
    QFETCH(Mine, mine);
    QFETCH(Verdict::Kind, kind);
    QFETCH(bool, leftClass);
    QFETCH(qint64, secondsLeft);
    ContactsEngine::instance()->addCluster(groupWithMe(mine));
    ChatSendPermission permission;
    permission.setCluster(Group);
    const Verdict verdict = permission.evaluate();
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.leftClass, leftClass);
    // Only a blocked verdict carries a reason; a timed mute leaves it empty, as an open
    // conversation does.
    QCOMPARE(verdict.reason.isEmpty(), kind != Verdict::Blocked);
    QCOMPARE(verdict.secondsLeft, secondsLeft);
}

void TestChatSendPermission::countdownTicksCarryTheSecondsLeft()
{
    ContactsEngine::instance()->addCluster(groupWithMe(Mine::MutedFor90Minutes));
    ChatSendPermission permission;
    QSignalSpy ticks(&permission, &ChatSendPermission::countdownTicked);
    permission.setCluster(Group);
    QCOMPARE(permission.evaluate().kind, Verdict::Counting);

    // Moving the clock emits nothing by itself. Of the 5400 seconds 1800 have now passed, so the
    // next tick has to report 3600.
    CoreEngine::instance()->advanceClock(30 * 60);
    QCOMPARE(ticks.count(), 0);
    auto *timer = permission.findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    // With a zero interval the timer fires on the next turn of the event loop, so the test need
    // not wait for its real interval.
    timer->start(0);
    QTRY_VERIFY(!ticks.isEmpty());
    // Once it is stopped here, only the evaluate call below can make the timer active again.
    timer->stop();
    QCOMPARE(ticks.first().at(0).toLongLong(), qint64(60 * 60));

    // A switch stops the countdown: no tick comes for the conversation left.
    QCOMPARE(permission.evaluate().kind, Verdict::Counting);
    QVERIFY(timer->isActive());
    permission.setCluster(Other);
    QVERIFY(!timer->isActive());
}

void TestChatSendPermission::heldSendRunsOnceInTheResolvedConversation()
{
    ContactsEngine::instance()->addCluster(
        makeCluster(Peer, 0, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor")}}));
    // The answer comes later, through the event loop, so nothing has been sent when sends is
    // compared with 0 below.
    ContactsEngine::instance()->setClusterResolution(PendingTeacher, Peer);
    ChatSendPermission permission;
    QSignalSpy resolved(&permission, &ChatSendPermission::conversationResolved);
    int sends = 0;
    ClusterID sentIn;
    // Reads the permission's cluster at the moment of sending, which shows that the switch to Peer
    // came before the send.
    const auto send = [&]() {
        ++sends;
        sentIn = permission.clusterID();
    };

    // Only a school teacher's conversation waits.
    permission.setCluster(Group);
    QVERIFY(!permission.holdSend(QStringLiteral("<p>hello</p>"), send));
    QVERIFY(!permission.keepsTextFor(Group));

    permission.setCluster(PendingTeacher);
    QVERIFY(permission.holdSend(QStringLiteral("<p>hello</p>"), send));
    // The same content again is held already; the switch to its conversation keeps the text.
    QVERIFY(permission.holdSend(QStringLiteral("<p>hello</p>"), send));
    QVERIFY(permission.keepsTextFor(PendingTeacher));
    QVERIFY(permission.keepsTextFor(Peer));
    QVERIFY(!permission.keepsTextFor(Group));
    QCOMPARE(sends, 0);

    QTRY_COMPARE(sends, 1);
    QCOMPARE(sentIn, Peer);
    QCOMPARE(resolved.count(), 1);
    QCOMPARE(resolved.at(0).at(0).value<ClusterID>(), Peer);
    QVERIFY(!permission.keepsTextFor(Peer));
    // Gives a second send the chance to run: two holds of the same content must still make one
    // send.
    settle();
    QCOMPARE(sends, 1);
}

QTEST_MAIN(TestChatSendPermission)
#include "tst_chatsendpermission.moc"
