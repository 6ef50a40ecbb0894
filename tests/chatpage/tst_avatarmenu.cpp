// The avatar menu of the chat page and the members' cards, driven as the user drives them: a
// right click on a sender's avatar asks the model for the menu (answered through the modal seam),
// a click on an avatar or a contact card for the person's card.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatpage/MemberActions.h>
#include <KivChat/common/ChatObjects.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackClassRoster.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivProfileCards/AssistantInfoWidget.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>
#include <KivProfileCards/PersonInfoWidget.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/ChatObjectProperty.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using EngineFixture::MyUid;

namespace {

// Expected again as sid in the removal requests and as school_id in the ClassManagement event.
constexpr quint64 School = 88;
// Owns the class whenever the user doesn't, and is a teacher member of it in both cases.
constexpr quint64 OtherOwner = 2300;
constexpr quint64 Target = 10003; // Peer's message, under Classmate's 10001 and 10002
constexpr quint64 Unnamed = 2400; // a member the engine knows no name of

// The menu entries are compared and chosen by these ID texts, which is why initTestCase() installs
// m_texts. The mention entry is this text with the member's name appended.
const QString Mention = QStringLiteral("ID_NewChat_mention");
const QString LookCard = QStringLiteral("ID_NewChat_lookCard");
const QString Remove = QStringLiteral("ID_MeetingClusterInfo_OutGrade");
const QString Share = QStringLiteral("ID_MeetingClusterInfo_ShareCard");
const QString Mute = QStringLiteral("ID_NewChat_mute");
const QString Unmute = QStringLiteral("ID_NewChat_unmute");
// The popup expected when a right is gone by the time an entry or the confirmation is answered.
const QString NoRight = QStringLiteral("ID_NewChat_MemberActionNoRight");

// A member record with a lesson role, an identity and a mute.
ClusterMemberInfo memberOf(quint64 uid, int lessonIdentity, int identity = ClusterMemberInfo::Normal,
                           bool muted = false)
{
    ClusterMemberInfo member(uid);
    member.lessonIdentity = lessonIdentity;
    member.identity = identity;
    member.isMute = muted;
    return member;
}

// The roles of one class: the user's and Peer's (the sender), Classmate a student.
struct Roles
{
    // Ownership is separate from the lesson role, so an owner may also be a student. The order of
    // the fields matters: Roles{false, Student} fills owner and myLesson and leaves the others at
    // their defaults.
    bool owner = false;
    int myLesson = ClusterMemberInfo::Teacher;
    int myIdentity = ClusterMemberInfo::Normal;
    // The sender is Peer, whose message Target carries the menu in most of the tests.
    int senderLesson = ClusterMemberInfo::Student;
    int senderIdentity = ClusterMemberInfo::Normal;
    bool senderMuted = false;
};

// Registers the class with the engine alone. openClass() tells the loopback roster separately,
// which lets a test make the two disagree.
void addClass(const ClusterID &id, const Roles &roles)
{
    ClusterBuilder info(id);
    // The owner is given by uid and not by a member's role or identity.
    info.named(QStringLiteral("Class 7B")).settings().school(School).owner(roles.owner ? MyUid : OtherOwner);
    info.member(memberOf(MyUid, roles.myLesson, roles.myIdentity));
    info.member(memberOf(Peer, roles.senderLesson, roles.senderIdentity, roles.senderMuted));
    // These two members are there in every class, whatever the roles, so messages of Classmate
    // have a sender who still belongs to it.
    info.member(Classmate, ClusterMemberInfo::Student).member(OtherOwner, ClusterMemberInfo::Teacher);
    ContactsEngine::instance()->addCluster(info);
}

// Peer a friend of the user: their one-to-one conversation, friendly or not.
void befriend(bool friendly)
{
    // Friendship is a flag on the one-to-one conversation. With false the conversation exists all
    // the same, which is the case of an ended friendship.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Friend).friendly(friendly).members({MyUid, Peer}));
}

// Unpacks the uid list that the engine's recorder keeps as a QVariant. An element that is no
// number would come out as 0.
QList<quint64> uidsOf(const QVariant &list)
{
    QList<quint64> out;
    for (const QVariant &uid : list.toList())
        out << uid.toULongLong();
    return out;
}

// The mentions in the composer's editor: "uid text".
QStringList mentions(const NewChatWidget *page)
{
    QStringList seen;
    // The editor is searched below the composer, so another text edit on the page can't be taken
    // for it.
    const auto *editor = page->findChild<ChatSendWidget *>()->findChild<ChatTextEdit *>();
    KivChat::readDocument(*editor->document(), [&seen](const KivChat::DocumentPiece &piece) {
        // A mention sits in the document as an image object with a uid and a text as properties,
        // so plain text that merely looks like one isn't counted.
        if (piece.what == KivChat::DocumentPiece::Image && piece.kind == ChatObjectKind::Mention)
            seen << QStringLiteral("%1 %2")
                        .arg(piece.image.property(ChatObjectProperty::MentionUidProperty).toULongLong())
                        .arg(piece.image.stringProperty(ChatObjectProperty::MentionTextProperty).trimmed());
    });
    return seen;
}

// The "operation_type" of every "ClassManagement" event.
QStringList classManagementLabels()
{
    // Comparing the whole list also checks how often and in which order the entries were counted.
    QStringList out;
    for (const auto &properties : events(QStringLiteral("ClassManagement")))
        out << properties.value(QStringLiteral("operation_type")).toString();
    return out;
}

// The popups shown since init() cleared the record. An expected list with one text therefore also
// rules out a second popup.
QStringList popupTexts()
{
    QStringList out;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        out << shown.text;
    return out;
}

} // namespace

class TestAvatarMenu : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, while init() and cleanup() run around each data row.
    void initTestCase();
    void init();
    void cleanup();

    void menuByRole_data();
    void menuByRole();
    void noMenuForAFormerMember();
    void mention_data();
    void mention();
    void muteAndUnmute();
    void muteRightLostWhileTheMenuIsOpen();
    void theMenuFollowsItsRowWhenRowsChange();
    void aGoneRowDoesNothingButIsCounted();
    void removalRequestByLessonIdentity_data();
    void removalRequestByLessonIdentity();
    void rightLostWhileTheBoxIsOpen_data();
    void rightLostWhileTheBoxIsOpen();
    void refusedRemovalIsTold();
    void shareCardSendsTheContactCard();
    void shareCardWithoutUserInfoSendsNothing();
    void classManagementEvent_data();
    void classManagementEvent();
    void cards_data();
    void cards();
    void detailsEntryShowsTheCardsPerson();
    void detailsEntryAsksForTheClassCardsCourse();

private:
    // Opens the class (Peer's message Target under two of Classmate's) on the page.
    void openClass(const Roles &roles, const ClusterID &id = Group);
    // The avatar menu of msgID's sender, answered with the entry (empty: dismissed); its entries.
    QStringList headMenu(quint64 msgID, const QString &answer = QString());

    // Qt keeps just a pointer to an installed translator, so it is a member that lives as long as
    // the test object.
    IdTexts m_texts;
    // The declaration order matters: members are destroyed in reverse, so the page goes first and
    // the roster before the server it was given a pointer to. cleanup() keeps the same order.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassRoster> m_roster;
    std::unique_ptr<ChatPage> m_page;
};

void TestAvatarMenu::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestAvatarMenu::init()
{
    addSchool();
    // These records are shared by the whole program, so each row must empty them or it would count
    // the calls of the one before.
    SimpleMessagePopup::clearShown();
    PersonInfoWidget::recorder().clear();
    AssistantInfoWidget::recorder().clear();
    m_server = std::make_unique<LoopbackHttpServer>();
    m_roster = std::make_unique<LoopbackClassRoster>(m_server.get());
    // The service has to know who is asking, since it refuses a removal by someone who doesn't own
    // the class.
    m_roster->setSignedIn(MyUid);
    // The second address points at the loopback server, which is how the removal requests end up
    // in m_server.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("https://web.example"), m_server->baseUrl().toString());
    // The profile the tests read back: the display name in the removal box, the phone number in
    // the request, and all of it in the shared contact card. The zodiac is left unset.
    UserInfo peer;
    peer.uid = Peer;
    peer.displayName = QStringLiteral("Amara Diallo");
    peer.telephone = QStringLiteral("13800000001");
    peer.gender = 2;
    peer.location = QStringLiteral("Lyon");
    peer.sign = QStringLiteral("chemistry!");
    ContactsEngine::instance()->addUser(peer);
    // Created last, when the engine and the addresses are in place.
    m_page = std::make_unique<ChatPage>();
}

void TestAvatarMenu::cleanup()
{
    // The page goes before the server, and settle() lets its pending work finish while the server
    // still exists.
    m_page.reset();
    settle();
    m_roster.reset();
    m_server.reset();
}

void TestAvatarMenu::openClass(const Roles &roles, const ClusterID &id)
{
    addClass(id, roles);
    // Gives the service the same owner and sender role as the engine, so that by default both
    // agree on what the user may do.
    m_roster->addClass(id.id(), roles.owner ? MyUid : OtherOwner);
    m_roster->addMember(id.id(), Peer, roles.senderLesson, roles.senderIdentity);
    // The order serves the tests: rows above Target can be deleted to move it, 10004 below it
    // belongs to someone else, and 10005 is the user's own.
    store(text(id, 10001, Classmate));
    store(text(id, 10002, Classmate));
    ChatMsg target = text(id, Target, Peer);
    // The name carried by the message differs from the one in the profile, so a test notices which
    // of them was used.
    target.setStrTalker(QStringLiteral("Amara (message)"));
    store(target);
    store(text(id, 10004, Classmate));
    store(text(id, 10005, MyUid));
    m_page->open(id);
}

QStringList TestAvatarMenu::headMenu(quint64 msgID, const QString &answer)
{
    // The answer has to be set before the request, because the menu is opened and answered inside
    // setData().
    ModalAnswerer answers;
    answers.answerMenu(answer);
    const QModelIndex row = m_page->rowOf(msgID);
    // A missing row gives a list of its own. An empty result therefore means that the row was
    // found and no menu came up.
    if (!row.isValid())
        return {QStringLiteral("no row")};
    // The role works as a command and not as data: setting it asks for the avatar menu at the
    // given point.
    m_page->model()->setData(row, QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    const QList<KivModal::Asked> menus = answers.asked(KivModal::Kind::Menu);
    // An empty answer dismisses the menu, but its entries are still recorded, so a test can read
    // them without choosing one.
    return menus.isEmpty() ? QStringList() : menus.last().choices;
}

// ---- The menu ----

void TestAvatarMenu::menuByRole_data()
{
    // Rules behind the rows: another member's message gives mention and card. Remove needs the
    // owner and a sender who isn't privileged. Share needs friendship. Mute needs an owner, a
    // teacher (3 or 4) or a privileged user, and a sender with lesson role 1, 2, 129 or 130.
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("myLesson");
    QTest::addColumn<int>("myIdentity");
    QTest::addColumn<int>("senderLesson");
    QTest::addColumn<int>("senderIdentity");
    QTest::addColumn<bool>("senderMuted");
    QTest::addColumn<bool>("friends");
    QTest::addColumn<quint64>("msgID");
    QTest::addColumn<QStringList>("entries");

    // The same text that menuByRole() sets as Peer's nickname in the class.
    const QString mention = Mention + QStringLiteral("Amara Diallo");
    const int none = ClusterMemberInfo::Normal;
    const int privileged = ClusterMemberInfo::Privileged;
    QTest::newRow("owner on a student") << true << 3 << none << 1 << none << false << false << Target
                                        << QStringList{mention, LookCard, Remove, Mute};
    // The fullest menu, which also fixes the order: Share stands between Remove and the mute
    // entry, and a muted sender turns Mute into Unmute.
    QTest::newRow("owner on a muted student, friends") << true << 3 << none << 1 << none << true << true << Target
                                                       << QStringList{mention, LookCard, Remove, Share, Unmute};
    QTest::newRow("owner on an auditor, friendship ended") << true << 3 << none << 2 << none << false << false
                                                           << Target << QStringList{mention, LookCard, Remove, Mute};
    // Teaching the class gives the right to mute but not to remove. Compare the owner's row with
    // the same student, which has both.
    QTest::newRow("teacher on a student") << false << 3 << none << 1 << none << false << false << Target
                                          << QStringList{mention, LookCard, Mute};
    QTest::newRow("second teacher on a 130") << false << 4 << none << 130 << none << false << true << Target
                                             << QStringList{mention, LookCard, Share, Mute};
    // A teacher can't be muted by another teacher, so only the two entries open to everyone are
    // left.
    QTest::newRow("teacher on a teacher") << false << 3 << none << 3 << none << false << false << Target
                                          << QStringList{mention, LookCard};
    QTest::newRow("student on a student") << false << 1 << none << 1 << none << false << false << Target
                                          << QStringList{mention, LookCard};
    // Friendship counts independently of the roles: a student gets Share even on a teacher.
    QTest::newRow("student on a friend") << false << 1 << none << 3 << none << false << true << Target
                                         << QStringList{mention, LookCard, Share};
    // The user's lesson role is 0 here, so the right to mute comes from the identity alone.
    QTest::newRow("identity 255 on a 129") << false << 0 << privileged << 129 << none << false << false << Target
                                           << QStringList{mention, LookCard, Mute};
    // The privileged identity protects the sender from removal, even by the owner, but not from
    // being muted.
    QTest::newRow("owner on identity 255") << true << 3 << none << 1 << privileged << false << false << Target
                                           << QStringList{mention, LookCard, Mute};
    // The reverse of the row above: 193 can be removed but not muted.
    QTest::newRow("owner on a 193") << true << 3 << none << 193 << none << false << false << Target
                                    << QStringList{mention, LookCard, Remove};
    // On the user's own message neither ownership nor the sender's role matters, and the mention
    // goes too.
    QTest::newRow("owner on an own message") << true << 3 << none << 1 << none << false << false << quint64(10005)
                                             << QStringList{LookCard};
}

void TestAvatarMenu::menuByRole()
{
    QFETCH(bool, owner);
    QFETCH(int, myLesson);
    QFETCH(int, myIdentity);
    QFETCH(int, senderLesson);
    QFETCH(int, senderIdentity);
    QFETCH(bool, senderMuted);
    QFETCH(bool, friends);
    QFETCH(quint64, msgID);
    QFETCH(QStringList, entries);

    // Also called with false, so the rows without friendship run with an existing conversation
    // that isn't friendly.
    befriend(friends);
    Roles roles{owner, myLesson, myIdentity, senderLesson, senderIdentity, senderMuted};
    openClass(roles);
    ContactsEngine::instance()->setMemberNickname(Group, Peer, QStringLiteral("Amara Diallo"));
    QCOMPARE(headMenu(msgID), entries);
}

void TestAvatarMenu::noMenuForAFormerMember()
{
    Roles roles;
    roles.owner = true;
    openClass(roles);
    // The message stays in the conversation when its sender leaves. The empty list below shows
    // that its row was found and gave no menu.
    QVERIFY(ContactsEngine::instance()->removeMember(Group, Peer));
    QCOMPARE(headMenu(Target), QStringList());
    // Nor for a conversation the user has left.
    QVERIFY(ContactsEngine::instance()->removeMember(Group, MyUid));
    // Uses a message of Classmate, who is still a member, so the missing menu can only come from
    // the user having left.
    QCOMPARE(headMenu(10004), QStringList());
}

// The expected name follows an order: the nickname in the class first, and the name in the message
// when no other is known.
void TestAvatarMenu::mention_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inserted");

    QTest::newRow("nickname") << Peer << QStringLiteral("Amara D.") << false << QStringLiteral("Amara D.") << true;
    // Nobody's name known: the name the message carries.
    QTest::newRow("no name") << Unnamed << QString() << false << QStringLiteral("Sam (message)") << true;
    // A muted user still gets the entry, but choosing it puts nothing into the composer.
    QTest::newRow("the user is muted") << Peer << QStringLiteral("Amara D.") << true << QStringLiteral("Amara D.")
                                       << false;
}

void TestAvatarMenu::mention()
{
    QFETCH(quint64, talker);
    QFETCH(QString, nickname);
    QFETCH(bool, muted);
    QFETCH(QString, name);
    QFETCH(bool, inserted);

    openClass(Roles{false, ClusterMemberInfo::Student});
    auto *contacts = ContactsEngine::instance();
    // Made a member first, since a sender outside the class would get no menu at all.
    QVERIFY(contacts->addMember(Group, memberOf(Unnamed, ClusterMemberInfo::Student)));
    if (!nickname.isEmpty())
        contacts->setMemberNickname(Group, talker, nickname);
    ChatMsg msg = text(Group, 10006, talker);
    // Every row carries this name in the message, so the nickname rows also show that the nickname
    // goes before it.
    msg.setStrTalker(QStringLiteral("Sam (message)"));
    // Arrives through the engine while the page is open, unlike the rows that openClass() stores
    // beforehand. settle() gives the page time to add it.
    ChatEngine::instance()->receiveMessage(msg);
    settle();
    if (muted)
        QVERIFY(contacts->setMemberMute(Group, MyUid, true));
    const QString entry = Mention + name;
    // The first menu is only read and dismissed, the second is answered with the entry.
    QCOMPARE(headMenu(10006).value(0), entry);
    headMenu(10006, entry);
    // One mention of the talker, its text being the name with an @ before it.
    const QStringList expected{QStringLiteral("%1 @%2").arg(talker).arg(name)};
    QCOMPARE(mentions(m_page->widget()), inserted ? expected : QStringList());
    // One event although two menus were opened: dismissing isn't counted. The muted user's choice
    // is, even without an insertion.
    QCOMPARE(classManagementLabels(), QStringList{"@"});
}

void TestAvatarMenu::muteAndUnmute()
{
    openClass(Roles{false, ClusterMemberInfo::Teacher});
    headMenu(Target, Mute);
    // The recorder shows what the page asked for. Whether the engine carried it out is checked
    // further down.
    const QList<EngineCall> calls = ContactsEngine::instance()->recorder().calls(QStringLiteral("setMembersMute"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].args[0].value<ClusterID>(), Group);
    // The request takes a list of uids, and the menu must put the sender alone into it.
    QCOMPARE(uidsOf(calls[0].args[1]), QList<quint64>{Peer});
    // The plain entry: no end.
    QCOMPARE(calls[0].args[2].toUInt(), 0u);
    QCOMPARE(calls[0].args[3].toBool(), false);
    // The engine answers later; then the menu offers the other entry.
    QTRY_VERIFY(ContactsEngine::instance()->clusterInfo(Group)->getMember(Peer)->isMute);
    QCOMPARE(ContactsEngine::instance()->clusterInfo(Group)->getMember(Peer)->allowSpeakTime, 0u);
    // This menu is dismissed, so it adds nothing to the two labels expected at the end.
    QCOMPARE(headMenu(Target).last(), Unmute);
    headMenu(Target, Unmute);
    QTRY_VERIFY(!ContactsEngine::instance()->clusterInfo(Group)->getMember(Peer)->isMute);
    // Both event lists get the mute and then its lifting, each once.
    QCOMPARE(operationLabels(), QStringList({"禁言", "解除禁言"}));
    QCOMPARE(classManagementLabels(), QStringList({"禁言", "解除禁言"}));
}

// The right is tested again when the entry is chosen. Having been offered the entry isn't enough.
void TestAvatarMenu::muteRightLostWhileTheMenuIsOpen()
{
    openClass(Roles{false, ClusterMemberInfo::Teacher});
    // While the menu is open the user stops teaching the class; then Mute is chosen.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        // Runs while the menu is open: its entries were built for a teacher, and the engine now
        // knows the user as a student.
        ContactsEngine::instance()->updateMember(Group, memberOf(MyUid, ClusterMemberInfo::Student));
        for (QAction *action : menu->actions()) {
            if (action->text() == Mute)
                return action;
        }
        return nullptr;
    });
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    // Removes the lambda before the checks, because a failing check returns from the test and
    // would leave it in place for later menus.
    KivModal::setMenuAnswer({});
    QVERIFY(ContactsEngine::instance()->recorder().calls(QStringLiteral("setMembersMute")).isEmpty());
    QCOMPARE(popupTexts(), QStringList{NoRight});
    // The choice is counted although it was refused.
    QCOMPARE(classManagementLabels(), QStringList{"禁言"});

    // The engine's service refuses a request without the right as well.
    ContactsEngine::instance()->setMembersMute(Group, {Peer}, 0, false);
    // The engine answers mute requests later, so the state is read after a pause. Otherwise the
    // check would pass before anything could have happened.
    settle();
    QVERIFY(!ContactsEngine::instance()->clusterInfo(Group)->getMember(Peer)->isMute);
}

// The entry must act on the message the menu was opened for and not on the row number it had then.
void TestAvatarMenu::theMenuFollowsItsRowWhenRowsChange()
{
    openClass(Roles{false, ClusterMemberInfo::Student});
    // A message above goes while the menu is open: the menu's row moves up by one.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        ChatEngine::instance()->deleteMessage(Group, 10002);
        // Lets the model drop the row before the entry is chosen. Without it the choice could
        // still meet the old rows.
        settle();
        for (QAction *action : menu->actions()) {
            if (action->text() == LookCard)
                return action;
        }
        return nullptr;
    });
    const int before = m_page->rowOf(Target).row();
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    KivModal::setMenuAnswer({});
    // Proves that the row really moved. If it hadn't, the check of the card would say nothing.
    QVERIFY(m_page->rowOf(Target).row() < before);
    const QList<EngineCall> cards = PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    QCOMPARE(cards.size(), 1);
    // After the deletion the old row number belongs to what followed Target, a message of
    // Classmate in openClass(). A card for Classmate would mean that the number had been kept.
    QCOMPARE(cards[0].args[0].toULongLong(), Peer);
}

void TestAvatarMenu::aGoneRowDoesNothingButIsCounted()
{
    openClass(Roles{false, ClusterMemberInfo::Student});
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        // This time the menu's own message goes, so there is no row left to act on.
        ChatEngine::instance()->deleteMessage(Group, Target);
        settle();
        // Index 1 follows the mention. value() gives a null action instead of asserting if the
        // menu is shorter.
        return menu->actions().value(1); // Look card
    });
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    KivModal::setMenuAnswer({});
    QVERIFY(PersonInfoWidget::recorder().calls().isEmpty());
    // Counting depends on the choice alone and not on whether the entry could still do anything.
    QCOMPARE(classManagementLabels(), QStringList{"查看资料"});
}

// ---- Removal ----

void TestAvatarMenu::removalRequestByLessonIdentity_data()
{
    // The lesson role selects the request: 1 and 129 share the student path, 2 and 130 the auditor
    // path, 3 and 4 the teacher path.
    QTest::addColumn<int>("lessonIdentity");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mobiles");

    // Peer's number from the profile that init() registers.
    const QString phone = QStringLiteral("13800000001");
    QTest::newRow("student") << 1 << KivHttpManager::DelCourseStudentPath << phone;
    QTest::newRow("129") << 129 << KivHttpManager::DelCourseStudentPath << phone;
    QTest::newRow("auditor") << 2 << KivHttpManager::DelCourseAuditPath << phone;
    QTest::newRow("130") << 130 << KivHttpManager::DelCourseAuditPath << phone;
    QTest::newRow("teacher") << 3 << KivHttpManager::DelCourseTeacherPath << QString();
    QTest::newRow("second teacher") << 4 << KivHttpManager::DelCourseTeacherPath << QString();
    // The menu offers Remove for 193, but no request belongs to it. The empty path marks this case
    // for the test.
    QTest::newRow("193") << 193 << QString() << QString();
}

void TestAvatarMenu::removalRequestByLessonIdentity()
{
    QFETCH(int, lessonIdentity);
    QFETCH(QString, path);
    QFETCH(QString, mobiles);

    Roles roles;
    roles.owner = true;
    roles.senderLesson = lessonIdentity;
    openClass(roles);
    // Set to differ from the display name, so the text of the box shows which of the two it uses.
    ContactsEngine::instance()->setMemberNickname(Group, Peer, QStringLiteral("Amara D."));
    ModalAnswerer answers;
    answers.answerMenu(Remove);
    answers.answerDialog(KivMessageBox::Yes);
    // The menu and the box are both answered inside this call, so the box can be examined right
    // after it. The request is finished later.
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);

    // The confirmation names the member by the plain name, whatever the role.
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("ID_MeetingClusterInfo_IFDeleteMember(Amara Diallo)"));
    QCOMPARE(classManagementLabels(), QStringList{"移出班级"});
    if (path.isEmpty()) {
        // A request that must not come can't be waited for, so the test gives it a short time to
        // appear and then looks.
        settle();
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
        return;
    }
    // The network runs through the event loop, so the request is polled for.
    QTRY_COMPARE(m_server->requestsTo(path).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(path).first();
    QCOMPARE(request.form.value("sid"), QString::number(School));
    QCOMPARE(request.form.value("course_id"), QString::number(Group.id()));
    // The requests differ in form: for a teacher a single uid and no phone number, for the others
    // uids together with mobiles.
    if (path == KivHttpManager::DelCourseTeacherPath) {
        QCOMPARE(request.form.value("uid"), QString::number(Peer));
        QVERIFY(!request.form.contains("mobiles"));
    } else {
        QCOMPARE(request.form.value("uids"), QString::number(Peer));
        QCOMPARE(request.form.value("mobiles"), mobiles);
    }
    // Asks the service's roster and not the engine, so it shows that the request was accepted and
    // not just sent.
    QTRY_VERIFY(!m_roster->hasMember(Group.id(), Peer));
    settle();
    // A removal that went through tells nothing.
    QCOMPARE(popupTexts(), QStringList());
}

// The menu was right when it opened. Each row takes away one condition of the removal while the
// confirmation is on screen.
void TestAvatarMenu::rightLostWhileTheBoxIsOpen_data()
{
    QTest::addColumn<int>("change");
    // 0 another owner, 1 the member left, 2 the member became privileged, 3 the user left.
    QTest::newRow("owner changed") << 0;
    QTest::newRow("member left") << 1;
    QTest::newRow("member privileged") << 2;
    QTest::newRow("user left") << 3;
}

void TestAvatarMenu::rightLostWhileTheBoxIsOpen()
{
    QFETCH(int, change);

    Roles roles;
    roles.owner = true;
    openClass(roles);
    ModalAnswerer answers;
    answers.answerMenu(Remove);
    // Runs as the user's answer: it changes the class first and then returns Yes, so the page gets
    // a confirmation for a right that no longer holds.
    answers.answerDialog([change](QDialog *) {
        auto *contacts = ContactsEngine::instance();
        switch (change) {
        case 0:
            contacts->setClusterOwner(Group, OtherOwner);
            break;
        case 1:
            contacts->removeMember(Group, Peer);
            break;
        case 2:
            // The lesson role stays that of a student. The identity alone is enough to rule the
            // removal out, as in the menu.
            contacts->updateMember(Group, memberOf(Peer, ClusterMemberInfo::Student, ClusterMemberInfo::Privileged));
            break;
        default:
            contacts->removeMember(Group, MyUid);
            break;
        }
        return int(KivMessageBox::Yes);
    });
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    // Shows that the right was still there when the entry was chosen, so the refusal comes after
    // the box.
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    settle();
    QTest::qWait(50);
    // The refusal happens in the page, before anything reaches the service.
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(popupTexts(), QStringList{NoRight});
}

// Here the page's own test passes, and it is the service that refuses. Its error must reach the
// user as a popup.
void TestAvatarMenu::refusedRemovalIsTold()
{
    Roles roles;
    roles.owner = true;
    openClass(roles);
    // The service knows someone else owns the class.
    m_roster->addClass(Group.id(), OtherOwner);
    ModalAnswerer answers;
    answers.answerMenu(Remove);
    answers.answerDialog(KivMessageBox::Yes);
    // Captures from here on, so that the lines checked below belong to the removal and not to the
    // setup.
    LogCapture log;
    m_page->model()->setData(m_page->rowOf(Target), QPoint(5, 5), ChatItemModelRole::HeadMenuRole);
    // Built with the application's own conversion of the error code, so the test doesn't fix the
    // wording.
    const QString told = WebProxyError::convertGeneralError(0, LoopbackClassRoster::NotOwner);
    QTRY_COMPARE(popupTexts(), QStringList{told});
    QVERIFY(m_roster->hasMember(Group.id(), Peer));
    // Its log line names the member by id only.
    QVERIFY(!log.containing(QStringLiteral("member removal failed, uid %1").arg(Peer)).isEmpty());
    // The log must not carry the member's name or phone number, even when the removal fails.
    QVERIFY(log.containing(QStringLiteral("Amara")).isEmpty());
    QVERIFY(log.containing(QStringLiteral("13800000001")).isEmpty());
}

// ---- The contact card ----

void TestAvatarMenu::shareCardSendsTheContactCard()
{
    // Without friendship the menu has no Share entry to choose.
    befriend(true);
    openClass(Roles{false, ClusterMemberInfo::Student});
    auto *share = ShareToChatTool::instance();
    // init() doesn't clear this recorder, so the tests that use the share tool do it themselves.
    share->recorder().clear();
    headMenu(Target, Share);
    const QList<EngineCall> calls = share->recorder().calls(QStringLiteral("shareNoAttachChatMsg"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].args[0].toInt(), 3);
    const QString content = calls[0].args[1].toString();
    // The content has to be compact JSON: no line breaks, and no space after a colon.
    QVERIFY(!content.contains(QLatin1Char('\n')));
    QVERIFY(!content.contains(QStringLiteral(": ")));
    const QJsonObject card = QJsonDocument::fromJson(content.toUtf8()).object();
    // Compares whole objects, so an extra field fails as well. The uid is a number, and the zodiac
    // that init() left unset comes out as 0.
    QCOMPARE(card, QJsonObject({{"name", "Amara Diallo"},
                                {"mobile", "13800000001"},
                                {"gender", 2},
                                {"zodiac", 0},
                                {"location", "Lyon"},
                                {"sign", "chemistry!"},
                                {"uid", qint64(Peer)}}));
    QCOMPARE(calls[0].args[2].toString(), QString());
    QCOMPARE(classManagementLabels(), QStringList{"分享名片"});
    // What the receiving row reads back.
    QCOMPARE(MemberActions::cardUid(content), Peer);
}

void TestAvatarMenu::shareCardWithoutUserInfoSendsNothing()
{
    befriend(true);
    openClass(Roles{false, ClusterMemberInfo::Student});
    // Drops the profile from init() while the page stays open. The class and the friendship go
    // with it and are built again, or the menu wouldn't offer Share.
    ContactsEngine::instance()->reset();
    addClass(Group, Roles{false, ClusterMemberInfo::Student});
    befriend(true);
    ShareToChatTool::instance()->recorder().clear();
    LogCapture log;
    headMenu(Target, Share);
    // Without a profile there is nothing to fill the card with, so no card goes out and the log
    // names the uid.
    QVERIFY(ShareToChatTool::instance()->recorder().calls().isEmpty());
    QVERIFY(!log.containing(QStringLiteral("can not find user info: %1").arg(Peer)).isEmpty());
}

void TestAvatarMenu::classManagementEvent_data()
{
    // Ownership goes before the lesson role: the owner's row has lesson role 1, the same as the
    // student's, and is still tracked as owner.
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("myLesson");
    QTest::addColumn<QString>("role");

    QTest::newRow("owner") << true << 1 << QStringLiteral("班主任");
    QTest::newRow("student") << false << 1 << QStringLiteral("学生");
    QTest::newRow("auditor") << false << 2 << QStringLiteral("旁听生");
    QTest::newRow("teacher") << false << 3 << QStringLiteral("教师");
    // A second teacher has no label of its own, so the property is expected to be empty.
    QTest::newRow("second teacher") << false << 4 << QString();
}

void TestAvatarMenu::classManagementEvent()
{
    QFETCH(bool, owner);
    QFETCH(int, myLesson);
    QFETCH(QString, role);

    openClass(Roles{owner, myLesson});
    // This entry is offered in every role, so one choice serves all the rows.
    headMenu(Target, LookCard);
    const QList<QMap<QString, QVariant>> sent = events(QStringLiteral("ClassManagement"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("operation_type").toString(), QStringLiteral("查看资料"));
    // Name, school and id are those that addClass() gave the class.
    QCOMPARE(sent[0].value("class_name").toString(), QStringLiteral("Class 7B"));
    QCOMPARE(sent[0].value("school_id").toString(), QString::number(School));
    QCOMPARE(sent[0].value("class_id").toString(), QString::number(Group.id()));
    QCOMPARE(sent[0].value("class_role").toString(), role);
    QCOMPARE(operationLabels(), QStringList{"查看资料"});
}

// ---- Cards of a click ----

void TestAvatarMenu::cards_data()
{
    // Two questions are covered: whose card a click opens, and whether the content of a contact
    // card yields a usable uid.
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("isCard");
    QTest::addColumn<QString>("content");
    // The person card's uid and course id; 0 uid: none. Or the assistant's card.
    QTest::addColumn<quint64>("cardUid");
    QTest::addColumn<quint64>("courseId");
    QTest::addColumn<bool>("assistant");

    const ClusterID assistant(9000, ClusterType::Assistant);
    // In a group the card gets course id 0, while in a course it gets the id of the conversation.
    QTest::newRow("avatar in a group") << Group << Peer << false << QString() << Peer << quint64(0) << false;
    QTest::newRow("avatar in a course") << Course << Peer << false << QString() << Peer << Course.id() << false;
    // The sender is Peer but the card describes 2102, which is Classmate. Opening Peer's card here
    // would mean that the content was ignored.
    QTest::newRow("contact card") << Group << Peer << true << QStringLiteral("{\"uid\":2102,\"name\":\"x\"}")
                                  << Classmate << quint64(0) << false;
    // A uid written as a string is accepted like a number.
    QTest::newRow("contact card, uid as text") << Group << Peer << true << QStringLiteral("{\"uid\":\"2102\"}")
                                               << Classmate << quint64(0) << false;
    QTest::newRow("contact card without uid") << Group << Peer << true << QStringLiteral("{\"name\":\"x\"}")
                                              << quint64(0) << quint64(0) << false;
    QTest::newRow("contact card not JSON") << Group << Peer << true << QStringLiteral("uid: 2102") << quint64(0)
                                           << quint64(0) << false;
    // A negative number must be rejected and not wrapped into a huge unsigned uid.
    QTest::newRow("contact card, negative uid") << Group << Peer << true << QStringLiteral("{\"uid\":-5}")
                                                << quint64(0) << quint64(0) << false;
    QTest::newRow("assistant's message") << assistant << quint64(9000) << false << QString() << quint64(0)
                                         << quint64(0) << true;
    // The kind of card follows the sender and not the conversation: the user's own message there
    // opens a person card.
    QTest::newRow("own message to the assistant") << assistant << MyUid << false << QString() << MyUid << quint64(0)
                                                  << false;
}

void TestAvatarMenu::cards()
{
    QFETCH(ClusterID, conversation);
    QFETCH(quint64, talker);
    QFETCH(bool, isCard);
    QFETCH(QString, content);
    QFETCH(quint64, cardUid);
    QFETCH(quint64, courseId);
    QFETCH(bool, assistant);

    // The assistant's conversation is made here, with its session. The group and the course need
    // nothing beyond init().
    if (conversation.type() == ClusterType::Assistant) {
        ContactsEngine::instance()->addCluster(ClusterBuilder(conversation).members({MyUid, 9000}));
        ChatEngine::instance()->addSession(Session(conversation));
    }
    ChatMsg msg = text(conversation, 10001, talker);
    if (isCard) {
        msg.setType(ChatMsgType::Card);
        msg.setOriginnalType(ChatMsgType::Card);
        msg.setContent(content);
    }
    store(msg);
    m_page->open(conversation);
    // The value tells what was clicked: true for the contact card in the message, false for the
    // avatar.
    m_page->model()->setData(m_page->rowOf(10001), isCard, ChatItemModelRole::LookInfoRole);

    const QList<EngineCall> people = PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    const QList<EngineCall> assistants = AssistantInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    // Both recorders are checked in every row, so the wrong kind of card fails as much as a
    // missing one.
    QCOMPARE(assistants.size(), assistant ? 1 : 0);
    if (assistant)
        QCOMPARE(assistants[0].args[1].toInt(), int(AssistantInfoWidget::AtPoint));
    QCOMPARE(people.size(), cardUid != 0 ? 1 : 0);
    if (cardUid == 0)
        return;
    // The recorded arguments are read by position: 0 is the uid, 2 the placement, 3 the course id.
    QCOMPARE(people[0].args[0].toULongLong(), cardUid);
    QCOMPARE(people[0].args[2].toInt(), int(PersonInfoWidget::AtPoint));
    QCOMPARE(people[0].args[3].toULongLong(), courseId);
    QCOMPARE(people[0].args[4].toBool(), false);
    QCOMPARE(people[0].args[5].toBool(), false);
}

// The same target as a click on the card, reached through the message's context menu: the person
// in the content and not the sender.
void TestAvatarMenu::detailsEntryShowsTheCardsPerson()
{
    ChatMsg card = text(Group, 10001, Peer);
    card.setType(ChatMsgType::Card);
    card.setOriginnalType(ChatMsgType::Card);
    card.setContent(QStringLiteral("{\"uid\":2102,\"name\":\"Lukas Brandt\"}"));
    store(card);
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_NewChat_LookInfo"));
    m_page->rightClick(10001);
    const QList<EngineCall> people = PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    QCOMPARE(people.size(), 1);
    QCOMPARE(people[0].args[0].toULongLong(), Classmate);
}

// The details entry on a class card leads to a course request and not to a person card.
void TestAvatarMenu::detailsEntryAsksForTheClassCardsCourse()
{
    ChatMsg card = text(Group, 10001, Peer);
    card.setType(ChatMsgType::ClusterCard);
    card.setOriginnalType(ChatMsgType::ClusterCard);
    card.setContent(QStringLiteral("{\"courseId\":4401,\"name\":\"Algebra 8A\"}"));
    store(card);
    // The answer must be in place before the request. Its course id matches the one in the card's
    // content.
    OpenCourseInfoWidget::setOpenCourseAnswer(4401, 0, 1, QStringLiteral("Algebra 8A"));
    m_page->open(Group);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_NewChat_LookInfo"));
    m_page->rightClick(10001);
    const QList<EngineCall> requests = OpenCourseInfoWidget::recorder().calls(QStringLiteral("requestOpenCourse"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].args[0].toULongLong(), quint64(4401));
    // The window appears after the answer has come back, so it is waited for.
    QTRY_COMPARE(OpenCourseInfoWidget::recorder().calls(QStringLiteral("popup")).size(), 1);
    QVERIFY(PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget")).isEmpty());
    // The course window is a top-level window, so it is found through the application and closed
    // here to keep it from staying open into whatever runs next.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<OpenCourseInfoWidget *>(window))
            window->close();
    }
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestAvatarMenu)
#include "tst_avatarmenu.moc"
