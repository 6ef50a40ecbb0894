// The texts of system messages that rows, the conversation list and the pinned bar share: the
// event lines, and names that go into the mute and blocked lines.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"

#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QDateTime>
#include <QtTest>

using namespace KivEngine;

namespace {

// The JSON in the rows spells this uid as 1000, so those literals have to follow if the fixture's
// value changes.
constexpr quint64 Me = EngineFixture::MyUid;
constexpr quint64 Amara = 2001;
constexpr quint64 Ben = 2002;
constexpr quint64 FormerHead = 2009; // no member any more; the engine still has a name for him
const ClusterID Group(501, ClusterType::Group);
// A one-to-one conversation has the uid of the other person as its id, here Amara's.
const ClusterID Peer(2001, ClusterType::Private);
const ClusterID Stranger(2003, ClusterType::Private); // nothing known about it

// The class (owned by owner) with the user, Amara and Ben; the one-to-one conversation with
// Amara; the cached name of a former head teacher.
void addPeople(quint64 owner = Me, bool friendly = true, const QString &benName = QStringLiteral("Ben Kowalski"))
{
    // Users come from these calls, so a uid that appears in an event without a name can be turned
    // into one. Ben's name can be replaced to test awkward characters.
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo"));
    EngineFixture::addUser(Ben, benName);
    auto *contacts = ContactsEngine::instance();
    // The owner is the head teacher as of now, which may differ from the one named in an old
    // event; the head teacher rows depend on that difference.
    contacts->addCluster(ClusterBuilder(Group).named(QStringLiteral("Class 7B")).owner(owner).members({Me, Amara, Ben}));
    contacts->addCluster(ClusterBuilder(Peer).friendly(friendly).members({Me, Amara}));
    // He is not added as a user: only this cluster under his uid carries his name. The spaces
    // around it show that the name is trimmed before it goes into a line.
    contacts->addCluster(ClusterBuilder(ClusterID(FormerHead, ClusterType::SingleLessonCourse))
                             .named(QStringLiteral("  Mr. Former ")));
}

// The visible text and the href are the same id. Expected rich texts hold this markup, while plain
// texts hold the bare id.
const QString Link = QStringLiteral("<a href='ID_ChatMessage_SentVerify'>ID_ChatMessage_SentVerify</a>");

} // namespace

// Expected texts are message ids with their arguments in brackets, as the IdTexts translator gives
// them, so the checks cover the choice of text and the order of its arguments without depending on
// a language.
class TestSystemTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void eventTexts_data();
    void eventTexts();
    void eventTextsAppendToWhatTheCallerHolds();
    void namesHoldingPlaceMarkers_data();
    void namesHoldingPlaceMarkers();
    void muteWithoutAKindMeansTheWholeClass();

private:
    // A member because the application keeps a pointer to an installed translator: it has to live
    // until cleanupTestCase() removes it.
    IdTexts m_texts;
};

void TestSystemTexts::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestSystemTexts::init()
{
    // Runs before every data row, so it comes ahead of the addPeople() call with which a test
    // fills the engine.
    EngineFixture::reset();
}

void TestSystemTexts::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestSystemTexts::eventTexts_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<quint64>("msgId");
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("owner"); // of the class now
    QTest::addColumn<bool>("friendly"); // the one-to-one peer
    QTest::addColumn<bool>("guidance"); // the class is the guidance's course
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    // The text of the link alone; it is empty for the head teacher card although hasLink is true
    // there.
    QTest::addColumn<QString>("link");
    // Equal to the type in the content when that can be read; the value 42 marks rows where it
    // must stay as the caller set it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasLink");
    QTest::addColumn<bool>("linkDisabled");
    QTest::addColumn<bool>("ownerCard");
    // Message ids matter for two choices: a class state of 0 means created in the first message
    // and restored in a later one, and the guidance greeting appears at 10002 but not at 10003.
    const quint64 first = 10001;
    const quint64 later = 10002;
    // The return type is spelled out because a plain lambda would return QTestData by value, and
    // that type cannot be copied.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // Class state: the low byte of the status.
    for (const auto &status : QList<QPair<QString, QString>>{{"255", "ID_ChatMessage_Sissolved"},
                                                             {"-1", "ID_ChatMessage_Sissolved"},
                                                             {"257", "ID_ChatMessage_Locked"},
                                                             {"1", "ID_ChatMessage_Locked"}}) {
        // 257 is 0x101, whose low byte is 1, so it reads as locked like 1 does. The low byte of -1
        // is 255, so it reads as dissolved. The temporary name is fine here because newRow()
        // copies it.
        QTest::newRow(qPrintable(QStringLiteral("status %1").arg(status.first)))
            << Group << later << QStringLiteral("{\"type\":1,\"clusterStatus\":%1}").arg(status.first) << Me << true
            << false << status.second << status.second << "" << 1 << false << false << false;
    }
    row("status 0 in the first message")
        << Group << first << "{\"type\":1,\"clusterStatus\":0}" << Me << true << false << "ID_ChatMessage_Created"
        << "ID_ChatMessage_Created"
        << "" << 1 << false << false << false;
    // A missing status is read as 0, and since this is not the first message the text is that of a
    // restored class.
    row("no status later on") << Group << later << "{\"type\":1}" << Me << true << false << "ID_ChatMessage_Restore"
                              << "ID_ChatMessage_Restore"
                              << "" << 1 << false << false << false;
    // Renamed: names trimmed, escaped in the rich line only.
    row("renamed") << Group << later << "{\"type\":2,\"newName\":\" <b>New</b> \",\"oldName\":\"Old & co\"}" << Me
                   << true << false << "ID_ChatMessage_ClassNameIsChanged2To1(&lt;b&gt;New&lt;/b&gt;,Old &amp; co)"
                   << "ID_ChatMessage_ClassNameIsChanged2To1(<b>New</b>,Old & co)"
                   << "" << 2 << false << false << false;
    // Head teacher.
    const QString headCard = QStringLiteral("ID_ChatMessage_IsheadTeacher<br>ID_ChatMessage_ShareInvite");
    const QString headPlain = QStringLiteral("ID_ChatMessage_IsheadTeacherID_ChatMessage_ShareInvite");
    // The user as new owner takes the card form: a link without text of its own and the ownerCard
    // flag. The previous owner is not named.
    row("I am the new head teacher") << Group << quint64(10003)
                                     << "{\"type\":3,\"oldOwner\":2001,\"newOwner\":1000}" << Me << true << false
                                     << headCard << headPlain << "" << 3 << true << false << true;
    // The uid comes as a string here and as a number in the row before, and both have to be
    // understood. Only the plain text becomes the greeting; the rich card stays as it is.
    row("... in the guidance course, early on")
        << Group << later << "{\"type\":3,\"oldOwner\":0,\"newOwner\":\"1000\"}" << Me << true << true << headCard
        << "Welcome aboard"
        << "" << 3 << true << false << true;
    // The same course one message later: the plain text is the ordinary one again.
    row("... in the guidance course, later")
        << Group << quint64(10003) << "{\"type\":3,\"newOwner\":1000}" << Me << true << true << headCard
        << headPlain << "" << 3 << true << false << true;
    // The class now belongs to Ben, so the old card is still shown but its link is disabled.
    row("... but no longer") << Group << quint64(10003) << "{\"type\":3,\"newOwner\":1000}" << Ben << true << false
                             << headCard << headPlain << "" << 3 << true << true << true;
    // Losing the role counts first: although a new owner is named, the line speaks to the user and
    // does not mention Amara.
    row("I am head teacher no more") << Group << later << "{\"type\":3,\"oldOwner\":1000,\"newOwner\":2001}" << Me
                                     << true << false << "ID_ChatMessage_YouAreHeadTeacherHasBeenCalledOff"
                                     << "ID_ChatMessage_YouAreHeadTeacherHasBeenCalledOff"
                                     << "" << 3 << false << false << false;
    // A new owner of 0 means that nobody took over, so the line names the old one.
    row("the head teacher was removed") << Group << later << "{\"type\":3,\"oldOwner\":2001,\"newOwner\":0}" << Me
                                        << true << false << "ID_ChatMessage_HeadTeacherHasBeenTakeOff(Amara Diallo)"
                                        << "ID_ChatMessage_HeadTeacherHasBeenTakeOff(Amara Diallo)"
                                        << "" << 3 << false << false << false;
    // Uid 2009 is not a member or a known user, so the name has to come from the cached cluster,
    // trimmed.
    row("... named by the engine's cached name")
        << Group << later << "{\"type\":3,\"oldOwner\":2009,\"newOwner\":0}" << Me << true << false
        << "ID_ChatMessage_HeadTeacherHasBeenTakeOff(Mr. Former)"
        << "ID_ChatMessage_HeadTeacherHasBeenTakeOff(Mr. Former)"
        << "" << 3 << false << false << false;
    // Neither uid is the user's and the new one is not 0, so only the new head teacher is named.
    row("a new head teacher") << Group << later << "{\"type\":3,\"oldOwner\":2001,\"newOwner\":\"2002\"}" << Me
                              << true << false << "ID_ChatMessage_AlreadyTeacher(Ben Kowalski)"
                              << "ID_ChatMessage_AlreadyTeacher(Ben Kowalski)"
                              << "" << 3 << false << false << false;
    // Members joined.
    row("I joined") << Group << later << "{\"type\":4,\"members\":[{\"uid\":1000}]}" << Me << true << false
                    << "ID_ChatMessage_Welcome"
                    << "ID_ChatMessage_Welcome"
                    << "" << 4 << false << false << false;
    // The welcome is for joining alone; with others, the user is listed like them. A name in the
    // content is trimmed and used even for the user, and a member without one is looked up by uid.
    row("I joined with another")
        << Group << later << "{\"type\":4,\"members\":[{\"uid\":1000,\"name\":\" Ms. Lin \"},{\"uid\":2001}]}" << Me
        << true << false << "ID_ChatMessage_AJoinedClass(Ms. LinID_comma1Amara Diallo)"
        << "ID_ChatMessage_AJoinedClass(Ms. LinID_comma1Amara Diallo)"
        << "" << 4 << false << false << false;
    // The name in the content wins over the one known for Ben. As with class names, only the rich
    // line is escaped.
    row("a name with markup") << Group << later
                              << "{\"type\":4,\"members\":[{\"uid\":2002,\"name\":\"<i>Ben</i>\"}]}" << Me << true
                              << false << "ID_ChatMessage_AJoinedClass(&lt;i&gt;Ben&lt;/i&gt;)"
                              << "ID_ChatMessage_AJoinedClass(<i>Ben</i>)"
                              << "" << 4 << false << false << false;
    // An empty list still gives the line, with an empty argument in it.
    row("nobody listed") << Group << later << "{\"type\":4,\"members\":[]}" << Me << true << false
                         << "ID_ChatMessage_AJoinedClass()"
                         << "ID_ChatMessage_AJoinedClass()"
                         << "" << 4 << false << false << false;
    // Without an inviter, a chat with somebody who is not a friend gets the hint and a working
    // link for sending a request.
    row("a temporary chat with a non-friend")
        << Peer << later << "{\"type\":4}" << Me << false << false
        << "ID_ChatMessage_TemporarySessioncanAddEachOtherAsFriends" + Link
        << "ID_ChatMessage_TemporarySessioncanAddEachOtherAsFriendsID_ChatMessage_SentVerify"
        << "ID_ChatMessage_SentVerify" << 4 << true << false << false;
    // The inviter decides who is addressed: the user's own uid means the other side accepted.
    row("my friend request was accepted") << Peer << later << "{\"type\":4,\"inviteUID\":1000}" << Me << true
                                          << false << "ID_ChatMessage_AddFriendBePass"
                                          << "ID_ChatMessage_AddFriendBePass"
                                          << "" << 4 << false << false << false;
    // The inviter is the other person, so it was the user who accepted. No cluster is registered
    // for this id, and the line has to come out all the same.
    row("I accepted, nothing known of the chat") << Stranger << later << "{\"type\":4,\"inviteUID\":2003}" << Me
                                                 << true << false << "ID_ChatMessageEventIteme_PassedAddFriend"
                                                 << "ID_ChatMessageEventIteme_PassedAddFriend"
                                                 << "" << 4 << false << false << false;
    // Members left.
    const QString notFriends = QStringLiteral("ID_ChatMessage_NotHisFriendYet");
    // The message was sent before the two became friends. The line keeps its link, but the link is
    // disabled because the peer is a friend now.
    row("not friends yet, already friends") << Peer << later << "{\"type\":5}" << Me << true << false
                                            << notFriends + Link << notFriends + "ID_ChatMessage_SentVerify"
                                            << "ID_ChatMessage_SentVerify" << 5 << true << true << false;
    row("not friends yet") << Peer << later << "{\"type\":5}" << Me << false << false << notFriends + Link
                           << notFriends + "ID_ChatMessage_SentVerify"
                           << "ID_ChatMessage_SentVerify" << 5 << true << false << false;
    // The user stands second in the list, so every entry has to be looked at. Unlike joining with
    // others, leaving with others addresses the user and names nobody.
    row("I left with others") << Group << later << "{\"type\":5,\"members\":[{\"uid\":2001},{\"uid\":1000}]}" << Me
                              << true << false << "ID_ChatMessage_YouLeftTheClass"
                              << "ID_ChatMessage_YouLeftTheClass"
                              << "" << 5 << false << false << false;
    row("others left") << Group << later << "{\"type\":5,\"members\":[{\"uid\":2001},{\"uid\":2002}]}" << Me << true
                       << false << "ID_ChatMessage_ALeftClass(Amara DialloID_comma1Ben Kowalski)"
                       << "ID_ChatMessage_ALeftClass(Amara DialloID_comma1Ben Kowalski)"
                       << "" << 5 << false << false << false;
    // The link carries an align attribute here, so the shared Link constant does not fit. In this
    // class conversation it comes out disabled.
    row("not friends yet, on a line of its own")
        << Group << later << "{\"type\":100}" << Me << true << false
        << notFriends + "<a href='ID_ChatMessage_SentVerify' align=center>ID_ChatMessage_SentVerify</a>"
        << notFriends + "ID_ChatMessage_SentVerify"
        << "ID_ChatMessage_SentVerify" << 100 << true << true << false;
    row("removed from the group chat")
        << Group << later << "{\"type\":101}" << Me << true << false << "ID_ChatMessage_BeenRemovedFromGroupChat"
        << "ID_ChatMessage_BeenRemovedFromGroupChat"
        << "" << 101 << false << false << false;
    row("class dissolved") << Group << later << "{\"type\":102}" << Me << true << false
                           << "ID_ChatMessage_ClassIsDissolved"
                           << "ID_ChatMessage_ClassIsDissolved"
                           << "" << 102 << false << false << false;
    // A kind without a text gives empty strings, yet its number still reaches the caller.
    row("kind 6") << Group << later << "{\"type\":6}" << Me << true << false << ""
                  << ""
                  << "" << 6 << false << false << false;
    row("kind 99") << Group << later << "{\"type\":99}" << Me << true << false << ""
                   << ""
                   << "" << 99 << false << false << false;
    // Content that cannot be parsed leaves the kind at the 42 that eventTexts() put there.
    row("not JSON") << Group << later << "type 1" << Me << true << false << ""
                    << ""
                    << "" << 42 << false << false << false;
    // Valid JSON, but not an object, so it is treated like unreadable content.
    row("a JSON array") << Group << later << "[1]" << Me << true << false << ""
                        << ""
                        << "" << 42 << false << false << false;
}

void TestSystemTexts::eventTexts()
{
    QFETCH(ClusterID, id);
    QFETCH(quint64, msgId);
    QFETCH(QString, content);
    QFETCH(quint64, owner);
    QFETCH(bool, friendly);
    QFETCH(bool, guidance);
    // Owner and friendship are read from the engine when the text is made, so they have to be in
    // place before the call.
    addPeople(owner, friendly);
    // Makes the class the guidance course, with the greeting that the early head teacher row
    // expects as its plain text.
    if (guidance)
        UserGuidanceHelper::getInstance()->setGuidanceCourse(Group.id(), QStringLiteral("Welcome aboard"));

    // A value that none of the rows has as a type, so a kind left unset by the call can be told
    // from one that was read.
    ChatMsg::EventMsgType kind = ChatMsg::EventMsgType(42);
    bool hasLink = false;
    bool linkDisabled = false;
    bool ownerCard = false;
    QString plain;
    QString link;
    // The return value is the rich line; everything else comes back through the reference
    // arguments.
    const QString text = ChatMessageEventItem::generateDisplay(id, msgId, content, kind, hasLink, linkDisabled,
                                                               ownerCard, plain, link);
    // QTEST compares with the named column of the current row and needs the same type on both
    // sides, which is why the kind is cast to int below.
    QTEST(text, "text");
    QTEST(plain, "plain");
    QTEST(link, "link");
    QTEST(int(kind), "kind");
    QTEST(hasLink, "hasLink");
    QTEST(linkDisabled, "linkDisabled");
    QTEST(ownerCard, "ownerCard");
}

// The plain text and the link text are added to the strings passed in. A caller that wants just
// the result has to pass empty strings, and must not reuse them for a second message.
void TestSystemTexts::eventTextsAppendToWhatTheCallerHolds()
{
    addPeople();
    ChatMsg::EventMsgType kind = ChatMsg::UnknownEvent;
    bool hasLink = false, linkDisabled = false, ownerCard = false;
    QString plain = QStringLiteral("before: ");
    QString link = QStringLiteral("link: ");
    // A friend request line is used because it fills both strings, so one call covers both.
    ChatMessageEventItem::generateDisplay(Peer, 10002, QStringLiteral("{\"type\":5}"), kind, hasLink, linkDisabled,
                                          ownerCard, plain, link);
    QCOMPARE(plain, QStringLiteral("before: ID_ChatMessage_NotHisFriendYetID_ChatMessage_SentVerify"));
    QCOMPARE(link, QStringLiteral("link: ID_ChatMessage_SentVerify"));
}


// A name that holds a place marker stays as it is: every name goes in at once.
void TestSystemTexts::namesHoldingPlaceMarkers_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    // Putting the names in one after the other would go wrong here: "%2 fans" would bring a second
    // %2 into the line, and the old name would replace both, giving "Old fans,Old".
    QTest::newRow("renamed class") << "event"
                                   << "ID_ChatMessage_ClassNameIsChanged2To1(%2 fans,Old)";
    // The arguments are the muted member, the duration and the one who muted. Filled in step by
    // step, the %2 in Ben's name would be taken for the duration.
    QTest::newRow("a member muted by another")
        << "mute"
        << "ID_ChatMessageMute_SomeOneMutedSomeOne(Ben %2,5 ID_minutes,Amara Diallo)";
    QTest::newRow("a message blocked by a member")
        << "blocked"
        << "ID_ChatMessageShielding_SomeBodyBlockedMessage(Ben %2,08:30)";
}

void TestSystemTexts::namesHoldingPlaceMarkers()
{
    QFETCH(QString, which);
    QFETCH(QString, text);
    // The mute and blocked lines carry only uids, so the marker has to be in Ben's known name. The
    // rename event has it in its own content.
    addPeople(Me, true, QStringLiteral("Ben %2"));
    QString shown;
    // The plain text is what gets compared here, so shown goes in as that argument. It has to be
    // empty, since the call appends to it.
    if (which == QLatin1String("event")) {
        ChatMsg::EventMsgType kind = ChatMsg::UnknownEvent;
        bool hasLink = false, linkDisabled = false, ownerCard = false;
        QString link;
        ChatMessageEventItem::generateDisplay(
            Group, 10002, QStringLiteral("{\"type\":2,\"newName\":\"%2 fans\",\"oldName\":\"Old\"}"), kind, hasLink,
            linkDisabled, ownerCard, shown, link);
    } else if (which == QLatin1String("mute")) {
        shown = ChatMessageMuteItem::generateDisplay(
            Group,
            QStringLiteral("{\"Type\":1,\"OperatorUID\":2001,\"IsMute\":true,\"TargetUID\":2002,\"Duration\":5}"));
    } else {
        // Built as local time, so the line reads 08:30 whatever time zone the test runs in.
        const qint64 time = QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch();
        shown = ChatMessageShieldingItem::generateDisplay(
            QStringLiteral("{\"opUID\":2002,\"opTime\":%1}").arg(time), Group);
    }
    QCOMPARE(shown, text);
}

void TestSystemTexts::muteWithoutAKindMeansTheWholeClass()
{
    addPeople();
    // Neither a kind nor a target is given, so the line is the one for the whole class, without
    // names. The operator is the user.
    QCOMPARE(ChatMessageMuteItem::generateDisplay(Group, QStringLiteral("{\"OperatorUID\":1000,\"IsMute\":true}")),
             QStringLiteral("ID_ChatMessageMute_MutedStudentMSG"));
}

QTEST_MAIN(TestSystemTexts)
#include "tst_systemtexts.moc"
