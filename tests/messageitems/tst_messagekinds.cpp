/*
 * Builds single chat row items, or calls their static text builders, and compares the resulting
 * texts, states and side effects with expected values. Where there are several cases, a _data slot
 * lists inputs and results, and the slot of the same name turns one entry into an item or a call
 * and a comparison. The tests share m_rows and the engine, contacts and tracking singletons, so
 * names and nicknames are registered before the item that shows them is created. Interface texts
 * come out as their bare keys unless a ShowArgsTranslator is alive.
 */
#include "ClusterBuilder.h"
#include "MessageItemsFixture.h"

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivTrack.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// The id serves twice: addPeerChat() registers the conversation under it, and recalledLine() moves
// a message into it. Both have to use the same number and type for the alias to be found.
const ClusterID PeerChat(7001, ClusterType::Private);

// A one-to-one conversation with the student, to whom the user gave an alias.
void addPeerChat(const QString &alias)
{
    // The members are the user, uid 1000, and Student, so the alias given here is the name
    // expected when Student recalls a message in this chat.
    ContactsEngine::instance()->addCluster(ClusterBuilder(PeerChat).alias(alias).members({1000, Student}));
}

} // namespace

// What each row kind says and does beyond the shared frame: texts, load-time texts, states and
// the once-per-message reports.
class TestMessageKinds : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function, and again for each data
    // row. A slot ending in _data runs once ahead of its rows, before init(), so it cannot rely on
    // anything that init() sets up.
    void init();
    void cleanup();

    void unsupportedTextIsBuiltAtLoadTime();
    void blockText_data();
    void blockText();
    void recalledLine_data();
    void recalledLine();
    void pinnedNotice_data();
    void pinnedNotice();
    void muteNotice_data();
    void muteNotice();
    void shieldingLine_data();
    void shieldingLine();
    void eventContentThatIsNotJsonLeavesTheOutParameters();

    void moreItemLoadingState();
    void fileTransferKind_data();
    void fileTransferKind();
    void noticeIsMarkedReadOnce();
    void assistantShownEventsOnce();

private:
    // Supplies the model that the items are constructed with and the rows they are painted in. The
    // items are locals of the test functions, so they are destroyed before cleanup() stops it.
    Rows m_rows;
};

void TestMessageKinds::init()
{
    // Several tests expect exactly one event or one save in the singletons' logs, so whatever an
    // earlier test or data row left there must not be visible after this call.
    m_rows.start();
}

void TestMessageKinds::cleanup()
{
    m_rows.stop();
}

// Reads the text without a translator, then again with one installed. The unchanged result shows
// that the text was fixed earlier and does not follow a translator that arrives later.
void TestMessageKinds::unsupportedTextIsBuiltAtLoadTime()
{
    const QString expected = QStringLiteral("[ID_ChatMessageUnsupported_MessageNoSupported]");
    QCOMPARE(ChatMessageUnsupportedItem::unsupportedText(), expected);
    // Nothing refers to the variable: it takes effect by existing, so it has to stay in scope
    // until the last comparison.
    const ShowArgsTranslator translator;
    QCOMPARE(ChatMessageUnsupportedItem::unsupportedText(), expected);
}

void TestMessageKinds::blockText_data()
{
    // QtTest checks that each value streamed into a row has exactly the type of its column, and
    // that QFETCH asks for the same type again. Changing a column means changing the rows and the
    // fetch with it.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("own account banned") << 0x3060016 << QStringLiteral("ID_AccountBanned");
    QTest::newRow("other part banned") << 0x3060017 << QStringLiteral("ID_ChatMessageBlock_OtherPartHasBeenBanned");
    QTest::newRow("other part banned, second code")
        << 0x3060018 << QStringLiteral("ID_ChatMessageBlock_OtherPartHasBeenBanned");
    // Codes without a text give an empty string instead of a fallback: 0, the number just after
    // the last known code, and a negative one. blockText() still measures a row for them.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("unknown") << 0x3060019 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestMessageKinds::blockText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    ChatMessageBlockItem item(code, m_rows.model());
    QCOMPARE(item.text(), text);
    // A flat row: the 15-pixel line at 12 px, the foot's -1 and the margins (10 + 10), with no
    // minimum, also for an empty text.
    QCOMPARE(item.sizeHint(optionFor(QRect(0, 0, Width, 0)), m_rows.add(false)).height(), 34);
}

void TestMessageKinds::recalledLine_data()
{
    // Read together, the rows give the order in which a name is chosen: in the class the nickname,
    // then the user name, then the talker name carried by the message; in a one-to-one chat the
    // alias.
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("oneToOne");
    QTest::addColumn<QString>("nickname"); // the member's nickname in the class, none when empty
    QTest::addColumn<QString>("line");
    // The user's own line ends with a space, where the re-edit link goes while it may.
    QTest::newRow("the user's own") << quint64(1000) << false << QString() << QStringLiteral("ID_YouRetractedAMessage ");
    QTest::newRow("a member: the name in the class")
        << Student << false << QStringLiteral("Amy") << QStringLiteral("Amy ID_RetractedAMessage");
    // QString::arg() replaces place holders wherever they stand, so a name inserted first would
    // have its own %1 filled by a later arg(). The expected line keeps both markers of the name.
    QTest::newRow("a name holding place holders: shown as typed")
        << Student << false << QStringLiteral("Amy %1 %2") << QStringLiteral("Amy %1 %2 ID_RetractedAMessage");
    QTest::newRow("a member without a nickname: the user name")
        << Student << false << QString() << QStringLiteral("Amara Diallo ID_RetractedAMessage");
    QTest::newRow("someone the engine cannot name: the talker name of the message")
        << quint64(4040) << false << QString() << QStringLiteral("talker-4040 ID_RetractedAMessage");
    QTest::newRow("one-to-one: the alias the user gave the partner")
        << Student << true << QString() << QStringLiteral("Coach Amara ID_RetractedAMessage");
}

void TestMessageKinds::recalledLine()
{
    QFETCH(quint64, talker);
    QFETCH(bool, oneToOne);
    QFETCH(QString, nickname);
    QFETCH(QString, line);
    // An empty column means that no nickname is registered at all, which is what makes the row for
    // Amara Diallo fall back to the user name.
    if (!nickname.isEmpty())
        ContactsEngine::instance()->setMemberNickname(Group, talker, nickname);
    addPeerChat(QStringLiteral("Coach Amara"));
    ChatMsgPtr msg = message(talker, ChatMsgType::Text, QStringLiteral("oops"));
    // Each message gets a talker name, such as talker-4040 for uid 4040, although a single row
    // expects to see it. The others prove that a name known to the engine wins.
    msg->setStrTalker(QStringLiteral("talker-%1").arg(talker));
    msg->setIsUndone(true);
    // The private chat is registered for each row, so the message's own cluster id is what decides
    // between the alias and the class names.
    if (oneToOne)
        msg->setClusterID(PeerChat);
    ChatMessageUndoneItem item(msg, m_rows.model());
    QCOMPARE(item.text(), line);
}

void TestMessageKinds::pinnedNotice_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");
    // The expected texts are two parts joined without a blank: the name or ID_yours, then the key
    // for the action. Operation 1 gives ID_MessageToped and operation 2 gives
    // ID_MessageCancelToped.
    QTest::newRow("the user pinned") << quint64(1000) << 1 << QStringLiteral("ID_yoursID_MessageToped");
    QTest::newRow("a member unpinned: the plain name, trimmed")
        << quint64(4041) << 2 << QStringLiteral("Ms. LinID_MessageCancelToped");
    QTest::newRow("someone the engine cannot name: the conversation's name")
        << quint64(4040) << 1 << QStringLiteral("Class 7BID_MessageToped");
}

void TestMessageKinds::pinnedNotice()
{
    QFETCH(quint64, talker);
    QFETCH(int, operation);
    QFETCH(QString, text);
    // A nickname in the class that the notice does not use, and a name with blanks around it.
    ContactsEngine::instance()->setMemberNickname(Group, 4041, QStringLiteral("Lin"));
    // The user is registered with two blanks on either side of the name. The row for uid 4041
    // expects "Ms. Lin", so it fails both if the nickname "Lin" is used and if the blanks are
    // kept.
    UserInfo user;
    user.uid = 4041;
    user.displayName = QStringLiteral("  Ms. Lin  ");
    ContactsEngine::instance()->addUser(user);
    ChatMsgPtr msg = message(talker, ChatMsgType::MessageTop, QStringLiteral("{}"));
    // The operation travels in the message's extra data; the content stays an empty JSON object
    // and has no part in the choice of text.
    msg->encodeToExtra(QStringLiteral("operation"), operation);
    ChatMessageMessageTopItem item(msg, m_rows.model());
    QCOMPARE(item.text(), text);
}

void TestMessageKinds::muteNotice_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << QStringLiteral("mute!") << QString();
    QTest::newRow("unknown kind") << QStringLiteral("{\"Type\":7,\"OperatorUID\":1000}") << QString();
    // With the translator installed a key is followed by its place holders, so an expected text
    // shows which arguments were filled in. Here none were, and %1 %2 %3 remain.
    QTest::newRow("I muted the students") << QStringLiteral("{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}")
                                          << QStringLiteral("ID_ChatMessageMute_MutedStudentMSG %1 %2 %3");
    QTest::newRow("a teacher unmuted the students")
        << QStringLiteral("{\"Type\":0,\"OperatorUID\":2002,\"IsMute\":false}")
        << QStringLiteral("ID_ChatMessageMute_SomeOneUnMutedStudentMSG Mr. Okafor %2 %3");
    // The duration is in minutes and is shown in whole hours from here on: 90 / 60 gives 1, and
    // the remaining 30 minutes are dropped. The number and its unit together fill %2.
    QTest::newRow("I muted a student for 90 minutes")
        << QStringLiteral("{\"Type\":1,\"OperatorUID\":1000,\"IsMute\":true,\"TargetUID\":2001,\"Duration\":90}")
        << QStringLiteral("ID_ChatMessageMute_MutedByYou Amara Diallo 1 ID_hours %3");
    // A duration of 0 means no end, so no time is filled in and %2 stays visible after the
    // operator's name.
    QTest::newRow("a teacher muted me for good")
        << QStringLiteral("{\"Type\":1,\"OperatorUID\":2002,\"IsMute\":true,\"TargetUID\":1000,\"Duration\":0}")
        << QStringLiteral("ID_ChatMessageMute_YouMutedBySomeOne Mr. Okafor %2 %3");
    // The place of each argument is fixed by the text: %1 is the muted member, %2 the duration and
    // %3 the operator. Below an hour the unit is ID_minutes.
    QTest::newRow("a teacher muted a student for 5 minutes")
        << QStringLiteral("{\"Type\":1,\"OperatorUID\":2002,\"IsMute\":true,\"TargetUID\":2001,\"Duration\":5}")
        << QStringLiteral("ID_ChatMessageMute_SomeOneMutedSomeOne Amara Diallo 5 ID_minutes Mr. Okafor");
}

void TestMessageKinds::muteNotice()
{
    QFETCH(QString, content);
    QFETCH(QString, text);
    const ShowArgsTranslator translator;
    QCOMPARE(ChatMessageMuteItem::generateDisplay(Group, content), text);
}

void TestMessageKinds::shieldingLine_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");
    // The clock stands at 2026-03-02 09:00.
    const qint64 today = QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch();
    // Both times are built as local time and then turned into seconds, so 17:05 reads the same in
    // whatever time zone the test runs.
    const qint64 yesterday = QDateTime(QDate(2026, 3, 1), QTime(17, 5)).toSecsSinceEpoch();
    QTest::newRow("not JSON") << QStringLiteral("{oops") << QString();
    QTest::newRow("no operator") << QStringLiteral("{\"opTime\":1}") << QString();
    // The arg() call fills the %1 inside the JSON text with the seconds. The expected text has
    // markers of its own: %1 has become 08:30, and %2 and %3 are left over.
    QTest::newRow("blocked by me today") << QStringLiteral("{\"opUID\":1000,\"opTime\":%1}").arg(today)
                                         << QStringLiteral("ID_ChatMessageShielding_BlockedMessage 08:30 %2 %3");
    QTest::newRow("blocked by a teacher yesterday")
        << QStringLiteral("{\"opUID\":2002,\"opTime\":%1}").arg(yesterday)
        << QStringLiteral("ID_ChatMessageShielding_SomeBodyBlockedMessage Mr. Okafor ID_yesterday 17:05 %3");
}

void TestMessageKinds::shieldingLine()
{
    QFETCH(QString, extra);
    QFETCH(QString, text);
    const ShowArgsTranslator translator;
    QCOMPARE(ChatMessageShieldingItem::generateDisplay(extra, Group), text);
}

void TestMessageKinds::eventContentThatIsNotJsonLeavesTheOutParameters()
{
    // 42 and "kept" are marker values that the function would have to overwrite. Finding them
    // again after the call shows that unreadable content returns before anything is written to
    // them.
    ChatMsg::EventMsgType kind = ChatMsg::EventMsgType(42);
    bool hasLink = false, linkDisabled = false, ownerCard = false;
    QString plain = QStringLiteral("kept"), link;
    QCOMPARE(ChatMessageEventItem::generateDisplay(Group, 10001, QStringLiteral("nope"), kind, hasLink, linkDisabled,
                                                   ownerCard, plain, link),
             QString());
    QCOMPARE(int(kind), 42);
    QCOMPARE(plain, QStringLiteral("kept"));
    // The counterpart with readable content: the same variable now changes from 42 to 3, so the
    // check above did not pass merely because the parameter is never written.
    ChatMessageEventItem::generateDisplay(Group, 10001, QStringLiteral("{\"type\":3}"), kind, hasLink, linkDisabled,
                                          ownerCard, plain, link);
    QCOMPARE(int(kind), 3);
}

void TestMessageKinds::moreItemLoadingState()
{
    ChatMessageMoreItem item(m_rows.model());
    const QModelIndex index = m_rows.add(false);
    // The item learns its index by being painted, and the repaint request checked below has to
    // name that row.
    paintRow(&item, index);
    QVERIFY(!item.isLoading());
    item.startLoading();
    QVERIFY(item.isLoading());
    // Starting twice, like stopping twice further down, must leave the state as it is and not
    // toggle it.
    item.startLoading();
    QVERIFY(item.isLoading());
    // Each change of state asks the model for a repaint of the row.
    QVERIFY(m_rows.model()->requests.contains(qMakePair(index.row(), int(ChatItemModelRole::UpdateRole))));
    const Painted loading = paintRow(&item, index);
    item.stopLoading();
    QVERIFY(!item.isLoading());
    const Painted idle = paintRow(&item, index);
    // The two images are of the same row and differ in the loading state alone, so equal pictures
    // would mean that the user cannot see it.
    QVERIFY(loading.image != idle.image);
    item.stopLoading();
    QVERIFY(!item.isLoading());
}

void TestMessageKinds::fileTransferKind_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("savedToCloud");
    QTest::newRow("nothing") << 0 << 0 << false;
    // 0x81 has two bits set, and 0x80 is also part of the download row below. With both present
    // the expected kind is Upload, so upload takes precedence.
    QTest::newRow("upload and download: upload") << 0x81 << int(FileTransferStatus::Upload) << false;
    QTest::newRow("download done") << (0x80 | 0x800) << int(FileTransferStatus::Download) << false;
    QTest::newRow("saved to cloud") << (0x200000 | 0x2000000) << int(FileTransferStatus::SaveToCloud) << true;
}

void TestMessageKinds::fileTransferKind()
{
    QFETCH(int, state);
    QFETCH(int, kind);
    QFETCH(bool, savedToCloud);
    ChatMsgPtr msg = message(Student, ChatMsgType::File, QStringLiteral("{\"fileName\":\"a.pdf\"}"));
    ChatMessageFileItem item(msg, m_rows.model());
    QCOMPARE(item.fileTransferStatus(), 0);
    // The row keeps the state it read until the model hands it the finished transfer.
    msg->encodeToExtra(QStringLiteral("transferState"), state);
    // Progress of 10 out of 100 arrives after the extra data has changed, yet the status stays 0:
    // a progress update does not read the state again. finishFileTransfer() does.
    item.updateFileTransfer(QString(), QString(), 10, 100);
    QCOMPARE(item.fileTransferStatus(), 0);
    item.finishFileTransfer();
    QCOMPARE(item.fileTransferStatus(), state);
    QCOMPARE(int(item.fileTransferType()), kind);
    QCOMPARE(item.fileIsSavedToCloud(), savedToCloud);
}

void TestMessageKinds::noticeIsMarkedReadOnce()
{
    ChatMsg notice;
    notice.setClusterID(Group);
    notice.setTalkerUID(Teacher);
    notice.setType(ChatMsgType::ClusterNotice);
    notice.setContent(QStringLiteral("{\"noticeContent\":\"Trip on Friday\",\"isConfirm\":0}"));
    // The item has to work on the message that the engine hands back, not on the local notice: the
    // read mark is looked up in that object afterwards.
    const ChatMsgPtr stored = ChatEngine::instance()->addMessage(notice);
    ChatMessageClusterNoticeItem item(stored, nullptr, m_rows.model());
    item.setNoticeReaded();
    item.setNoticeReaded();
    QVERIFY(stored->decodeFromExtra(QStringLiteral("hasRead"), false).toBool());
    // Two calls, one save: the second call finds the message already marked and neither saves nor
    // reports again.
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("saveChatMsgExtra")), 1);
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value(QStringLiteral("class_id")).toString(), QStringLiteral("501"));
    QCOMPARE(events.first().properties.value(QStringLiteral("class_role")).toString(), QStringLiteral("学生"));
    QCOMPARE(events.first().properties.value(QStringLiteral("is_needconfirm")).toBool(), true);

    // The user's own notice is never marked.
    ChatMsgPtr own = message(1000, ChatMsgType::ClusterNotice, QStringLiteral("{}"));
    ChatMessageClusterNoticeItem ownItem(own, nullptr, m_rows.model());
    ownItem.setNoticeReaded();
    QVERIFY(!own->decodeFromExtra(QStringLiteral("hasRead"), false).toBool());
    // The log still holds the one event from the first notice. A count of 2 would mean that the
    // user's own notice had been reported as well.
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")).size(), 1);
}

void TestMessageKinds::assistantShownEventsOnce()
{
    ChatMsgPtr msg = message(9000, ChatMsgType::Assistant,
                             QStringLiteral("{\"title\":\"Welcome\",\"userGuidanceInfo\":{\"step\":2}}"));
    // The id reported as content_id comes from the extra data, while the title and the guidance
    // come from the content.
    msg->setExtra(QStringLiteral("{\"contentID\":314}"));
    ChatMessageAssistantItem item(msg, m_rows.model());
    item.trackShowOfficialMessage();
    item.trackShowOfficialMessage();
    item.trackShowNPCGuide();
    item.trackShowNPCGuide();
    const QList<TrackEvent> shown = KivTrack::instance()->events(QStringLiteral("ShowOfficialMessage"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().properties.value(QStringLiteral("content_id")).toString(), QStringLiteral("314"));
    QCOMPARE(shown.first().properties.value(QStringLiteral("message_type")).toString(), QStringLiteral("文字"));
    const QList<TrackEvent> guide = KivTrack::instance()->events(QStringLiteral("NPCguide"));
    QCOMPARE(guide.size(), 1);
    QCOMPARE(guide.first().properties.value(QStringLiteral("trigger_nodes")).toString(), QStringLiteral("通知引导"));
    QVERIFY(msg->decodeFromExtra(QStringLiteral("hasTrackShowOfficialMsg"), false).toBool());
    // Four calls lead to two saves, one for each kind of report, so a repeated call writes
    // nothing.
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("saveChatMsg")), 2);
}

// QTEST_MAIN creates the application object that fonts and painting need. The class with Q_OBJECT
// is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestMessageKinds)
#include "tst_messagekinds.moc"
