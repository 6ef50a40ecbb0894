// The conversation list follows the engines: added, updated and deleted conversations, contact,
// avatar and task changes, the rows it makes itself and the guidance rules.
#include "ChatListFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryCoursewareMgr.h>

#include <QApplication>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace KivEngine;
namespace F = ChatListFixture;

namespace {

// The numbers rise from A to D, which matters for ties: at equal message times the list is
// expected to put D (504) above A (501).
const ClusterID GroupA(501, ClusterType::Group);
const ClusterID GroupB(502, ClusterType::Group);
const ClusterID GroupC(503, ClusterType::Group);
const ClusterID GroupD(504, ClusterType::Group);
const ClusterID Assistant(9000, ClusterType::Assistant);
// The questionnaire is looked up under this one key in all tests, also after its record has been
// replaced by a new one.
const ClusterID Survey(0, ClusterType::Questionnaire);

// Counts what a model announced.
using Signals = ChatListFixture::RowSignals;

// Builds the expected row list in the text form that F::rows() returns, so both can be compared
// directly. With tip set, the word "tip" goes last, because the row the list makes itself is
// expected below the conversations, whatever their times.
QStringList keys(std::initializer_list<ClusterID> ids, bool tip = false)
{
    QStringList texts;
    for (const ClusterID &id : ids)
        texts << id.toString();
    if (tip)
        texts << QStringLiteral("tip");
    return texts;
}

// Two independent switches can put the client into guidance: a stored user setting and the
// helper's own flag. A source other than "setting" goes to the helper. Neither branch touches the
// list, so a test has to trigger a rebuild or an update to see the effect.
void setGuidance(const QString &source, bool on)
{
    if (source == QLatin1String("setting"))
        CoreEngine::instance()->setUserConfig(QStringLiteral("userGuidance"), on);
    else
        UserGuidanceHelper::getInstance()->setNeedProcess(on);
}

} // namespace

// Qt Test runs the private slots as test cases in the order declared here; a slot ending in _data
// fills the table for the test of the same name. The tests put records into the engine singletons,
// open a model on them with F::open(), change an engine and then compare the rows and the signals
// the model sent.
class TestChatListUpdates : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each row of a data table. The engines are
    // singletons, so without the reset the conversations of one data row would show up in the
    // next.
    void init();
    // Runs once, after the last test.
    void cleanupTestCase();

    void updatesKeepTheOrder_data();
    void updatesKeepTheOrder();
    void updateOfTheOnlyRowMovesIt();
    void updateWithoutARowAddsNothing();
    void addedAndDeletedSessionsKeepTheOrder();
    void ownSendingMessageInTheCurrentConversationScrolls();
    void guidanceHidesAssistantAndQuestionnaire_data();
    void guidanceHidesAssistantAndQuestionnaire();
    void rebuildAddsTipAndQuestionnaire();
    void rebuildTakesThePinFromTheContacts();
    void contactsChangesPinOrRepaint();
    void deletedFriendStaysUnpinned();
    void avatarChanges_data();
    void avatarChanges();
    void tasksMoveCourseRows();
    void recalledOrBlockedFilesClosePreviews_data();
    void recalledOrBlockedFilesClosePreviews();
    void addedOneToOneReplacesTheSchoolTeacherRow();
    void addedOneToOneRekeysADetachedSchoolTeacherRow();
    void addedGroupWithTheTeacherLeavesTheSchoolTeacherRow();
    void hideSchoolTeacherSessionDeletesItEverywhere();
    void engineRecordOfASchoolTeacherRowTakesItsPlace_data();
    void engineRecordOfASchoolTeacherRowTakesItsPlace();
    void questionnaireUnreadRepaintsItsName();
    void recentListAnswer();
    void managerAndBusSignalsArriveQueued_data();
    void managerAndBusSignalsArriveQueued();
    void recordsTheEnginesDoNotHold();
};

void TestChatListUpdates::init()
{
    F::reset();
}

void TestChatListUpdates::cleanupTestCase()
{
    F::close();
}

// ---- Added, updated and deleted conversations ----

void TestChatListUpdates::updatesKeepTheOrder_data()
{
    // The fixture times are A +400, B +300, C +200 and D +100, newest first, so newTime can be
    // read against these four values.
    QTest::addColumn<int>("updated"); // row of A, B, C, D
    QTest::addColumn<int>("newTime"); // offset from the fixture clock
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("removedRow"); // -1: repainted in place
    QTest::addColumn<int>("insertedRow");

    // +250 still lies between A (+400) and C (+200). Only this case is repainted in place; a row
    // with a neighbour on both sides can be checked against them.
    QTest::newRow("middle keeps its place") << 1 << 250 << keys({GroupA, GroupB, GroupC, GroupD}) << -1 << -1;
    QTest::newRow("middle moves up") << 1 << 500 << keys({GroupB, GroupA, GroupC, GroupD}) << 1 << 0;
    // The insert position counts after the removal: without B the rows are A, C, D, and +150 fits
    // between C (+200) and D (+100), which is position 2.
    QTest::newRow("middle moves down") << 1 << 150 << keys({GroupA, GroupC, GroupB, GroupD}) << 1 << 2;
    // The first and the last row are taken out and put back even when they end up where they were,
    // so equal row numbers here still mean one removal and one insertion.
    QTest::newRow("first keeps its place") << 0 << 450 << keys({GroupA, GroupB, GroupC, GroupD}) << 0 << 0;
    // +50 is older than all the others. Once A is out, three rows are left, so the insertion at 3
    // is an append.
    QTest::newRow("first moves down") << 0 << 50 << keys({GroupB, GroupC, GroupD, GroupA}) << 0 << 3;
    QTest::newRow("last keeps its place") << 3 << 150 << keys({GroupA, GroupB, GroupC, GroupD}) << 3 << 3;
    QTest::newRow("last moves up") << 3 << 900 << keys({GroupD, GroupA, GroupB, GroupC}) << 3 << 0;
}

void TestChatListUpdates::updatesKeepTheOrder()
{
    QFETCH(int, updated);
    QFETCH(int, newTime);
    QFETCH(QStringList, order);
    QFETCH(int, removedRow);
    QFETCH(int, insertedRow);

    // While the guidance runs the list has no add-friends row: a real conversation is last.
    UserGuidanceHelper::getInstance()->setNeedProcess(true);
    const uint base = F::now();
    const ClusterID ids[] = {GroupA, GroupB, GroupC, GroupD};
    // Gives offsets 400, 300, 200 and 100, so the order of the array is also the expected order of
    // the rows.
    for (int i = 0; i < 4; ++i)
        F::addConversation(ids[i], base + uint(400 - 100 * i));
    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model), keys({GroupA, GroupB, GroupC, GroupD}));
    Signals spy(model);

    // The change is made on a copy. Setting the time on the shared record would alter what the row
    // points to before the engine has reported anything.
    const SessionPtr record = ChatEngine::instance()->session(ids[updated]);
    Session changed = *record;
    changed.setMsgTime(base + uint(newTime));
    // The engine already holds a record with this key, so the call counts as an update and not as
    // a new conversation.
    ChatEngine::instance()->addSession(changed);

    QCOMPARE(F::rows(model), order);
    // An update must not reset the model: views drop their selection and scroll position on a
    // reset.
    QCOMPARE(spy.resets.count(), 0);
    if (removedRow < 0) {
        QCOMPARE(spy.removed.count(), 0);
        QCOMPARE(spy.inserted.count(), 0);
        QCOMPARE(spy.changed.count(), 1);
        QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), updated);
        // In Qt an empty role list in dataChanged means that all roles may have changed, so the
        // whole row is repainted and not just one part of it.
        QVERIFY(spy.changed.first().at(2).value<QVector<int>>().isEmpty());
    } else {
        QCOMPARE(spy.changed.count(), 0);
        QCOMPARE(spy.removed.count(), 1);
        QCOMPARE(spy.removed.first().at(1).toInt(), removedRow);
        QCOMPARE(spy.inserted.count(), 1);
        QCOMPARE(spy.inserted.first().at(1).toInt(), insertedRow);
    }
    // The row must still hold the record object it had before the update. The new time arrived in
    // that object; the copy passed to addSession() did not take its place.
    QCOMPARE(model->sessions().at(size_t(F::rowOf(model, ids[updated]))), record);
}

void TestChatListUpdates::updateOfTheOnlyRowMovesIt()
{
    // Without the guidance the tip row would be a second row, and this conversation would no
    // longer be the only one.
    UserGuidanceHelper::getInstance()->setNeedProcess(true);
    const SessionPtr record = F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    QCOMPARE(model->rowCount(), 1);
    Signals spy(model);
    ChatEngine::instance()->addSession(*record); // reported changed, as it was
    // A single row has no neighbours to compare with, so it goes through removal and insertion
    // even though its time is the same.
    QCOMPARE(spy.removed.count(), 1);
    QCOMPARE(spy.inserted.count(), 1);
    QCOMPARE(F::rows(model), keys({GroupA}));
}

void TestChatListUpdates::updateWithoutARowAddsNothing()
{
    F::addConversation(GroupA, F::now());
    // A kind of conversation this client does not list: the engine has it, the list no row.
    Session stranger(ClusterID(77, ClusterType(55)));
    // Added before the model opens, so that the second addSession() below is an update of a known
    // record. Added for the first time there, it would test the path for new conversations
    // instead.
    ChatEngine::instance()->addSession(stranger);
    ChatListModel *model = F::open();
    Signals spy(model);
    stranger.setMsgTime(F::now());
    ChatEngine::instance()->addSession(stranger);
    // Not even a repaint or a reset may be announced, since no row stands for this record.
    QCOMPARE(spy.total(), 0);
    QCOMPARE(F::rows(model), keys({GroupA}, true));
}

void TestChatListUpdates::addedAndDeletedSessionsKeepTheOrder()
{
    const uint base = F::now();
    F::addConversation(GroupA, base + 300);
    F::addConversation(GroupC, base + 100);
    ChatListModel *model = F::open();
    Signals spy(model);

    // B (+200) arrives last but belongs between A (+300) and C (+100): a new conversation is
    // sorted in by time, not appended.
    F::addConversation(GroupB, base + 200);
    QCOMPARE(F::rows(model), keys({GroupA, GroupB, GroupC}, true));
    // Additions and deletions are announced as one full reset, unlike updates, which use row
    // signals.
    QCOMPARE(spy.resets.count(), 1);
    // Equal message times: the greater key first.
    F::addConversation(GroupD, base + 300);
    // D and A both have +300. The key decides, 504 before 501, so the order does not depend on
    // which of them arrived first.
    QCOMPARE(F::rows(model), keys({GroupD, GroupA, GroupB, GroupC}, true));

    spy.clear();
    ChatEngine::instance()->removeSession(GroupA);
    QCOMPARE(F::rows(model), keys({GroupD, GroupB, GroupC}, true));
    QCOMPARE(spy.resets.count(), 1);
    // A deleted record without a row changes nothing but still resets.
    const ClusterID unlisted(77, ClusterType(55));
    ChatEngine::instance()->addSession(Session(unlisted));
    ChatEngine::instance()->removeSession(unlisted);
    QCOMPARE(F::rows(model), keys({GroupD, GroupB, GroupC}, true));
}

void TestChatListUpdates::ownSendingMessageInTheCurrentConversationScrolls()
{
    const uint base = F::now();
    F::addConversation(GroupA, base);
    F::addConversation(GroupB, base - 100);
    ChatListModel *model = F::open();
    // Makes B the current conversation while it is still in row 1. The spy is created afterwards
    // so that this selection is not counted below.
    model->onChatWith(GroupB, false);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    // The clock has to move past A's time (base), otherwise the sent message would not lift B from
    // row 1 to row 0.
    F::setNow(base + 10);
    ChatEngine::instance()->sendText(GroupB, QStringLiteral("hello"));
    QCOMPARE(F::rowOf(model, GroupB), 0);
    QCOMPARE(chatWith.count(), 1);
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), 0);
    // The second argument asks the view to scroll. It is true here because the user wrote in the
    // conversation that is open.
    QCOMPARE(chatWith.last().at(1).toBool(), true);

    // Someone else's message in another conversation moves that row; the selection follows
    // without scrolling.
    F::setNow(base + 20);
    ChatMsg msg;
    msg.setClusterID(GroupA);
    msg.setTalkerUID(2001);
    msg.setTime(F::now());
    ChatEngine::instance()->receiveMessage(msg);
    QCOMPARE(F::rowOf(model, GroupA), 0);
    // A at base + 20 passes B at base + 10, so the current conversation is now in row 1. The
    // signal reports the row of the current conversation, not of the one that got the message.
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), 1);
    QCOMPARE(chatWith.last().at(1).toBool(), false);
}

// ---- Guidance, tip and questionnaire ----

void TestChatListUpdates::guidanceHidesAssistantAndQuestionnaire_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("user setting") << QStringLiteral("setting");
    QTest::newRow("guidance helper") << QStringLiteral("helper");
}

void TestChatListUpdates::guidanceHidesAssistantAndQuestionnaire()
{
    QFETCH(QString, source);
    const uint base = F::now();
    F::addConversation(GroupA, base);
    const SessionPtr assistant = F::addConversation(Assistant, base - 10);
    SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), base - 20, 1);

    setGuidance(source, true);
    ChatListModel *model = F::open();
    // The assistant and the questionnaire exist in the engines but get no row, and the tip row is
    // missing as well while the guidance runs.
    QCOMPARE(F::rows(model), keys({GroupA}));

    // Neither added...
    F::addConversation(ClusterID(9001, ClusterType::Assistant), base - 5);
    {
        // The questionnaire comes back as a new record.
        QSignalBlocker quiet(ChatEngine::instance());
        SurveyManager::instance()->hide();
    }
    SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), base - 20, 1);
    QCOMPARE(F::rows(model), keys({GroupA}));

    // ...nor kept when updated.
    setGuidance(source, false);
    // Switching the guidance off does not bring the hidden rows back by itself; this makes the
    // model read the engines again. The order is by time: base, base - 5, base - 10, base - 20.
    ChatEngine::instance()->completeInit();
    QCOMPARE(F::rows(model), keys({GroupA, ClusterID(9001, ClusterType::Assistant), Assistant, Survey}, true));
    setGuidance(source, true);
    Session moved = *assistant;
    // At base + 50 the assistant would be the first row if the update only moved it. It must lose
    // its row instead.
    moved.setMsgTime(base + 50);
    ChatEngine::instance()->addSession(moved);
    SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), base - 20, 1);
    // Assistant 9001 stays although the guidance is on again, because nothing updated it: rows are
    // checked when their record changes, not when the switch flips. The tip row stays for the same
    // reason.
    QCOMPARE(F::rows(model), keys({GroupA, ClusterID(9001, ClusterType::Assistant)}, true));
}

void TestChatListUpdates::rebuildAddsTipAndQuestionnaire()
{
    const uint base = F::now();
    F::addConversation(GroupA, base);
    // Newer than the conversation by 100, so the questionnaire comes first: it is sorted by its
    // time like any other row.
    SurveyManager::instance()->setSurvey(QStringLiteral("School survey"), QString(), base + 100, 2);
    // A conversation of a kind this client does not know is left out.
    Session unknown(ClusterID(77, ClusterType(55)));
    ChatEngine::instance()->addSession(unknown);

    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model), keys({Survey, GroupA}, true));
    QCOMPARE(model->index(0).data().toString(), QStringLiteral("School survey"));

    // A new questionnaire record replaces the row.
    {
        // With the engine silenced the model keeps the old row, and the new record meets it. The
        // expected result is one questionnaire row, not two.
        QSignalBlocker quiet(ChatEngine::instance());
        SurveyManager::instance()->hide();
    }
    const SessionPtr replacement =
        SurveyManager::instance()->setSurvey(QStringLiteral("School survey"), QString(), base - 100, 2);
    QCOMPARE(F::rows(model), keys({GroupA, Survey}, true));
    // Comparing the rows alone would not show a stale record, since the old and the new one share
    // the same key. This checks that the row points to the new object.
    QCOMPARE(model->sessions().at(1), replacement);

    // Clearing all messages rebuilds the list from the engines, which moved the questionnaire
    // back without a word.
    {
        // The new time (base + 100) goes in unannounced, so the row can only move up when the list
        // is rebuilt.
        QSignalBlocker quiet(ChatEngine::instance());
        SurveyManager::instance()->setSurvey(QStringLiteral("School survey"), QString(), base + 100, 2);
    }
    ChatEngine::instance()->clearAllMessages();
    QCOMPARE(F::rows(model), keys({Survey, GroupA}, true));
}

void TestChatListUpdates::rebuildTakesThePinFromTheContacts()
{
    const uint base = F::now();
    const SessionPtr a = F::addConversation(GroupA, base);
    // The last argument pins B in the contacts engine, which puts it above A although it is older
    // by 100.
    F::addConversation(GroupB, base - 100, true);
    // The record says pinned, the contacts engine does not: the contacts engine wins.
    a->setIsTop(true);
    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model), keys({GroupB, GroupA}, true));
    // The rebuild also writes the contacts engine's answer back into the shared record, so the two
    // agree afterwards.
    QVERIFY(!a->isTop());
}

void TestChatListUpdates::contactsChangesPinOrRepaint()
{
    const uint base = F::now();
    F::addConversation(GroupA, base);
    F::addConversation(GroupB, base - 100);
    ChatListModel *model = F::open();
    model->onChatWith(GroupB, false);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    Signals spy(model);

    // B ends up pinned above the newer A after this call, so the false is not the pin state being
    // asked for.
    ContactsEngine::instance()->switchMsgTop(GroupB, false);
    QCOMPARE(F::rows(model), keys({GroupB, GroupA}, true));
    // A pin change is announced as a row move, which lets views keep their selection; a nickname
    // change further down is only a repaint.
    QCOMPARE(spy.moved.count(), 1);
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), 0);
    QCOMPARE(chatWith.last().at(1).toBool(), true); // the current conversation is followed

    spy.clear();
    ContactsEngine::instance()->setMemberNickname(GroupA, EngineFixture::MyUid, QStringLiteral("Lin"));
    QCOMPARE(spy.resets.count(), 0);
    QCOMPARE(spy.changed.count(), 1);
    // A was pushed to row 1 when B was pinned, so that is the row to repaint.
    QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), 1);
}

void TestChatListUpdates::deletedFriendStaysUnpinned()
{
    const ClusterID peer(700, ClusterType::Private);
    F::addConversation(GroupA, F::now());
    F::addConversation(peer, F::now() - 100, true);
    ChatListModel *model = F::open();
    // The peer is first only because it is pinned; by time it would be 100 behind A.
    QCOMPARE(F::rowOf(model, peer), 0);

    QVERIFY(ContactsEngine::instance()->deleteFriend(peer));
    // Deleting the friend does not delete the conversation. It only loses the pin and falls back
    // to its place by time, below A.
    QCOMPARE(F::rows(model), keys({GroupA, peer}, true));
    QVERIFY(!model->sessions().at(1)->isTop());
    // The contacts engine still returns a record for the deleted friend, with both settings
    // cleared. A later rebuild takes the pin from there, so a flag left set would lift the row
    // again.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(peer);
    QVERIFY(!info->userConfig->isMsgTop);
    QVERIFY(!info->userConfig->isMsgFree);
}

// ---- Avatars and tasks ----

void TestChatListUpdates::avatarChanges_data()
{
    QTest::addColumn<bool>("users");
    QTest::addColumn<int>("count");
    // Ten is the last count handled row by row; from eleven changed pictures on, a single reset
    // replaces the repaints. Both kinds of avatar have the same limit.
    QTest::newRow("10 users, row by row") << true << 10;
    QTest::newRow("11 users, one reset") << true << 11;
    QTest::newRow("10 clusters, row by row") << false << 10;
    QTest::newRow("11 clusters, one reset") << false << 11;
}

void TestChatListUpdates::avatarChanges()
{
    QFETCH(bool, users);
    QFETCH(int, count);
    std::vector<quint64> uids;
    std::vector<ClusterID> ids;
    for (int i = 0; i < count; ++i) {
        const ClusterID peer(quint64(700 + i), ClusterType::Private);
        const quint64 uid = quint64(3001 + i);
        // Each private conversation gets its own user, 700 with 3001, 701 with 3002 and so on, so
        // a changed user picture concerns exactly one row and the number of repaints equals count.
        F::addClusterInfo(peer, false, false, QString(), 1, uid);
        Session session(peer);
        session.setMsgTime(F::now() - uint(i));
        ChatEngine::instance()->addSession(session);
        uids.push_back(uid);
        ids.push_back(peer);
    }
    ChatListModel *model = F::open();
    Signals spy(model);
    QPixmap picture(8, 8);
    picture.fill(Qt::darkCyan);
    if (users)
        AvatarManager::instance()->setUserAvatars(uids, picture);
    else
        AvatarManager::instance()->setClusterAvatars(ids, picture);
    QCOMPARE(spy.total(), 0); // queued
    // Runs the queued deliveries; the avatar signals have no effect on the model before this.
    F::settle();
    if (count > 10) {
        QCOMPARE(spy.resets.count(), 1);
        QCOMPARE(spy.changed.count(), 0);
    } else {
        QCOMPARE(spy.resets.count(), 0);
        QCOMPARE(spy.changed.count(), count);
    }
}

void TestChatListUpdates::tasksMoveCourseRows()
{
    const uint base = F::now();
    const ClusterID course(601, ClusterType::Course);
    const ClusterID other(602, ClusterType::Course);
    F::addConversation(GroupA, base);
    F::addConversation(course, base - 100);
    ChatListModel *model = F::open();
    QCOMPARE(F::rows(model), keys({GroupA, course}, true));

    ExamManager::instance()->setHasExam(601, true);
    QCOMPARE(F::rows(model), keys({GroupA, course}, true)); // queued
    F::settle();
    // The course is 100 older than A but now has a task, and rows with a task rank above those
    // without.
    QCOMPARE(F::rows(model), keys({course, GroupA}, true));
    QVERIFY(model->sessions().front()->hasTask());

    // A course with homework and no row yet is loaded from the chat engine.
    HomeworkManager::instance()->setHasHomework(602, true);
    F::settle();
    // Both courses have a task now, so 602 stands below 601 and still above A, which is in row 2.
    QCOMPARE(F::rowOf(model, other), 1);
    QVERIFY(ChatEngine::instance()->session(other));

    ExamManager::instance()->setHasExam(601, false);
    // Reports the sync for two courses: 601 has just lost its exam and drops to its place by time,
    // and 603 never had a task and must not gain a row.
    TaskSyncManager::instance()->completeSync({601, 603});
    F::settle();
    QCOMPARE(F::rows(model), keys({other, GroupA, course}, true));
    QCOMPARE(F::rowOf(model, ClusterID(603, ClusterType::Course)), -1); // no task, no row
}

void TestChatListUpdates::recalledOrBlockedFilesClosePreviews_data()
{
    // blocked picks the engine call in the test. type only tells a sensitive block from a plain
    // one; whether a preview is closed follows from originalType.
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("originalType");
    QTest::addColumn<QString>("tip"); // empty: no preview closed

    QTest::newRow("recalled file") << false << int(ChatMsgType::File) << int(ChatMsgType::File)
                                   << QStringLiteral("ID_MessageBeenRecalled");
    QTest::newRow("blocked file") << true << int(ChatMsgType::Shielded) << int(ChatMsgType::File)
                                  << QStringLiteral("ID_MessageBeenBlocked");
    QTest::newRow("sensitive file") << true << int(ChatMsgType::Sensitive) << int(ChatMsgType::File)
                                    << QStringLiteral("ID_MessageBeenBlocked");
    QTest::newRow("recalled text") << false << int(ChatMsgType::Text) << int(ChatMsgType::Text) << QString();
    // A blocked message no longer has its former type, so the original type has to tell files from
    // images. An image has no preview to close here.
    QTest::newRow("blocked image") << true << int(ChatMsgType::Shielded) << int(ChatMsgType::Image) << QString();
}

void TestChatListUpdates::recalledOrBlockedFilesClosePreviews()
{
    QFETCH(bool, blocked);
    QFETCH(int, type);
    QFETCH(int, originalType);
    QFETCH(QString, tip);

    MemoryCoursewareMgr courseware;
    // The model finds the courseware manager through this registry, so the recorder has to be
    // registered before the message is recalled.
    Extension::instance()->addObject(&courseware);
    F::open();
    ChatMsg file;
    file.setClusterID(GroupA);
    file.setType(ChatMsgType(originalType));
    file.setOriginnalType(ChatMsgType(originalType));
    // The ids are strings in the JSON. 123456789012 does not fit into 32 bits, so the comparison
    // below would fail if the share id were cut to an int on the way.
    file.setContent(QStringLiteral(R"({"shareId":"123456789012","shareUid":"2001","name":"plan.pdf"})"));
    auto *chat = ChatEngine::instance();
    const ChatMsgPtr msg = chat->addMessage(file);
    if (blocked)
        QVERIFY(chat->shieldMessage(GroupA, msg->msgID(), type == int(ChatMsgType::Sensitive)));
    else
        QVERIFY(chat->recallMessage(GroupA, msg->msgID()));

    const auto calls = courseware.recorder().calls(QStringLiteral("closePreview"));
    if (tip.isEmpty()) {
        QCOMPARE(calls.size(), 0);
        return;
    }
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.at(0).toULongLong(), 123456789012ULL);
    QCOMPARE(calls.first().args.at(1).toULongLong(), 2001ULL);
    QCOMPARE(calls.first().args.at(2).toString(), tip);

    // Without a courseware manager nothing happens.
    Extension::instance()->removeObject(&courseware);
    QVERIFY(chat->recallMessage(GroupA, chat->addMessage(file)->msgID()));
    QCOMPARE(courseware.recorder().count(QStringLiteral("closePreview")), 1);
}

// ---- Conversations with a teacher of the school ----

void TestChatListUpdates::addedOneToOneReplacesTheSchoolTeacherRow()
{
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    const ClusterID peer(700, ClusterType::Private);
    F::addConversation(GroupA, F::now() - 100);
    ChatListModel *model = F::open();
    // No engine record exists for the teacher; this makes the list create the row itself and
    // select it.
    model->onChatWith(teacher, true);
    QCOMPARE(F::rows(model), keys({teacher, GroupA}, true));
    QSignalSpy resetRight(model, &ChatListModel::resetRight);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);

    // The first message makes the real conversation.
    F::addClusterInfo(peer, false, false, QString(), 1, 2002);
    Session session(peer);
    session.setMsgTime(F::now());
    ChatEngine::instance()->addSession(session);

    QCOMPARE(F::rows(model), keys({peer, GroupA}, true));
    QCOMPARE(resetRight.count(), 1);
    // The old key comes first and the new one second, so the right side can switch its open page
    // from the teacher to the real conversation.
    QCOMPARE(resetRight.first().at(0).value<ClusterID>(), teacher);
    QCOMPARE(resetRight.first().at(1).value<ClusterID>(), peer);
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), 0); // the current conversation moved on
}

void TestChatListUpdates::addedOneToOneRekeysADetachedSchoolTeacherRow()
{
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    const ClusterID peer(700, ClusterType::Private);
    F::addConversation(GroupA, F::now() - 100);
    ChatListModel *model = F::open();
    model->onChatWith(teacher, true);
    auto *bus = ImSignalObject::instance();
    // Opens the conversation in its own window. The signal is queued, so the row is marked as
    // detached only after F::settle().
    emit bus->showSingleChat(teacher);
    F::settle();
    QVERIFY(model->index(F::rowOf(model, teacher)).data(ChatListRole::DetachedRole).toBool());
    QSignalSpy resetRight(model, &ChatListModel::resetRight);

    F::addClusterInfo(peer, false, false, QString(), 1, 2002);
    Session session(peer);
    session.setMsgTime(F::now());
    ChatEngine::instance()->addSession(session);

    QCOMPARE(F::rows(model), keys({peer, GroupA}, true));
    QCOMPARE(resetRight.count(), 1);
    QCOMPARE(resetRight.first().at(0).value<ClusterID>(), teacher);
    QCOMPARE(resetRight.first().at(1).value<ClusterID>(), peer);
    // The new key must keep the detached mark, or the list would forget that this conversation has
    // a window of its own.
    QVERIFY(model->index(0).data(ChatListRole::DetachedRole).toBool());
}

void TestChatListUpdates::addedGroupWithTheTeacherLeavesTheSchoolTeacherRow()
{
    // Only a one-to-one conversation continues a first row with a teacher of the school; a
    // group of which the teacher is a member is another conversation.
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    F::addConversation(GroupA, F::now() - 100);
    ChatListModel *model = F::open();
    model->onChatWith(teacher, true);
    QSignalSpy resetRight(model, &ChatListModel::resetRight);

    // The same user 2002 as in the one-to-one tests; only the cluster type differs, and that must
    // be enough to keep the rows apart.
    F::addClusterInfo(GroupB, false, false, QStringLiteral("Staff room"), 1, 2002);
    Session session(GroupB);
    session.setMsgTime(F::now() - 50);
    ChatEngine::instance()->addSession(session);

    QCOMPARE(F::rows(model), keys({teacher, GroupB, GroupA}, true));
    QCOMPARE(resetRight.count(), 0);
    QSignalSpy chatWith(model, &ChatListModel::chatWith);
    // Setting an empty draft is used only to make the model announce the current conversation
    // again. Row 0 is the teacher; B would be row 1.
    model->setDraft(GroupA, QTextDocumentFragment());
    QCOMPARE(chatWith.last().at(0).toModelIndex().row(), 0); // the teacher is still the current one
}

void TestChatListUpdates::engineRecordOfASchoolTeacherRowTakesItsPlace_data()
{
    QTest::addColumn<int>("age"); // of the engine's record, against the other rows
    QTest::addColumn<QStringList>("order");
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    // The other two rows are 100 and 200 old, so ages of 0, 150 and 400 put the teacher before,
    // between and after them.
    QTest::newRow("newest") << 0 << keys({teacher, GroupA, GroupB}, true);
    QTest::newRow("between") << 150 << keys({GroupA, teacher, GroupB}, true);
    QTest::newRow("oldest") << 400 << keys({GroupA, GroupB, teacher}, true);
}

void TestChatListUpdates::engineRecordOfASchoolTeacherRowTakesItsPlace()
{
    // The row the list made for a first conversation with a teacher of the school, then the
    // engine's own record of it, with no cluster information to name the teacher: one row, in
    // order among the others.
    QFETCH(int, age);
    QFETCH(QStringList, order);
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    ChatListModel *model = F::open();
    model->onChatWith(teacher, true);
    QCOMPARE(F::rows(model), keys({teacher, GroupA, GroupB}, true));

    // The engine's record has the same key as the row made by the list, so it has to take over
    // that row and not add a second one.
    Session session(teacher);
    session.setMsgTime(F::now() - uint(age));
    ChatEngine::instance()->addSession(session);
    QCOMPARE(F::rows(model), order);
    // Lookup by key and the visible order must agree after the row has changed place; a stale
    // position would show here.
    for (const ClusterID &id : {teacher, GroupA, GroupB})
        QCOMPARE(F::rowOf(model, id), int(order.indexOf(id.toString())));
    // Found again by its key after a later change.
    F::addConversation(GroupC, F::now() + 10);
    QCOMPARE(F::rows(model).first(), GroupC.toString());
    // C is newer than all the others and goes on top, which pushes each row down by one: a teacher
    // "between" moves from 1 to 2.
    QCOMPARE(F::rowOf(model, teacher), int(order.indexOf(teacher.toString())) + 1);
}

void TestChatListUpdates::hideSchoolTeacherSessionDeletesItEverywhere()
{
    const ClusterID teacher(2002, ClusterType::SchoolTeacher);
    F::addConversation(GroupA, F::now() - 100);
    ChatListModel *model = F::open();
    model->onChatWith(teacher, true);
    QSignalSpy deleted(ChatEngine::instance(), &ChatEngine::deleteSessions);

    model->hideSchoolTeacherSession(GroupB); // no row: nothing
    QCOMPARE(deleted.count(), 0);
    model->hideSchoolTeacherSession(teacher);
    // The removal goes through the chat engine, so other listeners of deleteSessions hear of it
    // too and not just this list.
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(F::rows(model), keys({GroupA}, true));
}

void TestChatListUpdates::questionnaireUnreadRepaintsItsName()
{
    SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), F::now(), 0);
    F::addConversation(GroupA, F::now() - 100);
    ChatListModel *model = F::open();
    Signals spy(model);
    SurveyManager::instance()->setUnreadCount(4);
    F::settle();
    QCOMPARE(spy.changed.count(), 1);
    QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), F::rowOf(model, Survey));
    // Only the name depends on the unread count, so the repaint is limited to the display text.
    QCOMPARE(spy.changed.first().at(2).value<QVector<int>>(), QVector<int>({Qt::DisplayRole}));
}

void TestChatListUpdates::recentListAnswer()
{
    F::addConversation(GroupA, F::now());
    F::addConversation(GroupB, F::now() - 1);
    ChatListModel *model = F::open();
    QStringList answered;
    // The context object of the connection. It is declared after answered and destroyed first,
    // which disconnects the lambda before the list it writes to is gone.
    QObject receiver;
    connect(ImSignalObject::instance(), &ImSignalObject::signalRecentChatList, &receiver,
            [&answered](Sessions &sessions) {
                for (const SessionPtr &session : sessions)
                    answered << (session->fsType() == FakeSessionType::None ? session->clusterID().toString()
                                                                            : QStringLiteral("tip"));
            });
    auto *bus = ImSignalObject::instance();
    emit bus->signalGetRecentChatList();
    QVERIFY(answered.isEmpty()); // queued
    F::settle();
    QCOMPARE(answered, F::rows(model));
}

void TestChatListUpdates::managerAndBusSignalsArriveQueued_data()
{
    QTest::addColumn<QString>("source");
    // Each row names one sender. All of them must reach the model through the event loop and not
    // inside the emitting call.
    QTest::newRow("closed window") << QStringLiteral("closeSingleChat");
    QTest::newRow("questionnaire unread") << QStringLiteral("survey");
    QTest::newRow("homework") << QStringLiteral("homework");
    QTest::newRow("exam") << QStringLiteral("exam");
    QTest::newRow("task sync") << QStringLiteral("sync");
}

void TestChatListUpdates::managerAndBusSignalsArriveQueued()
{
    QFETCH(QString, source);
    SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), F::now() - 10, 0);
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    Signals spy(model);
    // Adds the engine's setCurrentChat calls to the model's own signals, so that a reaction which
    // only shows in the engine is noticed as well.
    auto heard = [&spy]() {
        return spy.total() + ChatEngine::instance()->recorder().count(QStringLiteral("setCurrentChat"));
    };

    auto *bus = ImSignalObject::instance();
    if (source == QLatin1String("closeSingleChat"))
        emit bus->closeSingleChat(GroupA);
    else if (source == QLatin1String("survey"))
        SurveyManager::instance()->setUnreadCount(2);
    else if (source == QLatin1String("homework"))
        HomeworkManager::instance()->setHasHomework(601, true);
    else if (source == QLatin1String("exam"))
        ExamManager::instance()->setHasExam(601, true);
    else {
        {
            // With the homework manager silenced, the sync signal is the only one left that can
            // bring the course into the list.
            QSignalBlocker quiet(HomeworkManager::instance()); // the homework came without a word
            HomeworkManager::instance()->setHasHomework(601, true);
        }
        TaskSyncManager::instance()->completeSync({601});
    }
    // Nothing may happen inside the emitting call; after the event loop has run there must be a
    // reaction.
    QCOMPARE(heard(), 0);
    F::settle();
    QVERIFY(heard() > 0);
}

// ---- Missing records ----

void TestChatListUpdates::recordsTheEnginesDoNotHold()
{
    // A conversation the contacts engine knows nothing about.
    Session bare(GroupB);
    bare.setMsgTime(F::now() - 50);
    // Added directly and not through F::addConversation(), so the contacts engine has no record
    // for B. The row still appears, with an empty name.
    ChatEngine::instance()->addSession(bare);
    F::addConversation(GroupA, F::now());
    ChatListModel *model = F::open();
    const QStringList before = F::rows(model);
    QCOMPARE(before, keys({GroupA, GroupB}, true));
    QCOMPARE(model->index(1).data().toString(), QString());
    Signals spy(model);

    // Contacts records and pictures of conversations the list does not show come and go.
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(GroupC));
    contacts->setMemberNickname(GroupC, 2001, QStringLiteral("Lin"));
    // An empty picture for a conversation without a row; the lookup must find nothing and leave
    // the list alone.
    AvatarManager::instance()->setClusterAvatar(GroupC, QPixmap());
    contacts->removeCluster(GroupC);
    const ClusterID pair(701, ClusterType::Private);
    contacts->addCluster(ClusterBuilder(pair));
    QVERIFY(contacts->deleteFriend(pair));
    // User 4242 belongs to none of the conversations above, so no row may be repainted.
    AvatarManager::instance()->setUserAvatar(4242, QPixmap());
    F::settle();
    QCOMPARE(spy.total(), 0);
    QCOMPARE(F::rows(model), before);

    // Deleting the contacts record of a listed conversation leaves the row.
    ContactsEngine::instance()->removeCluster(GroupA);
    QCOMPARE(F::rows(model), before);
    // The name came from the contacts record, so it turns empty while the row and its place
    // remain.
    QCOMPARE(model->index(0).data().toString(), QString());
}

// Creates the application object before the tests run, which QPixmap needs. The moc file is
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestChatListUpdates)
#include "tst_chatlistupdates.moc"
