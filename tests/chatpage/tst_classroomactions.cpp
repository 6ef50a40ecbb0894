// The chat's ways out into classrooms, meetings and class pages: entering a temporary classroom
// or a trial meeting from the message menu (the menu's row found again), meetings from their
// cards, a text's first link in the running classroom, and the event lines' links: edit the
// class information, invite into the class, send a friend verification.
#include "ChatPageFixture.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/carditems/ChatMessageTempClassroomItem.h>
#include <KivChat/chatpage/ClassroomActions.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>
#include <KivProfileCards/AddFriendWidget.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ChatPageFixture;
using EngineFixture::MyUid;

namespace {

constexpr quint64 School = 31;
constexpr quint64 Lesson = 80101;
// The rows are looked up by these ids, so each must be distinct. PictureMsg has to stay the
// highest: recallOfOwnRows takes PictureMsg + 1, here 10007, for its own message.
constexpr quint64 TextMsg = 10001;
constexpr quint64 TempCardMsg = 10002;
constexpr quint64 TrialCardMsg = 10003;
constexpr quint64 MeetingCardMsg = 10004;
constexpr quint64 LinkTextMsg = 10005;
constexpr quint64 PictureMsg = 10006;
// The link expected to open. storeRows puts a second link behind it in the same text, so a match
// on this one alone shows that the first link was taken.
const QString Link = QStringLiteral("https://www.example.com/worksheet");

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds on a plain text from Peer, then sets both type fields and swaps the content for the
// card's JSON. A case that needs another sender must call setTalkerUID on the result.
ChatMsg card(quint64 msgID, ChatMsgType type, const QJsonObject &content)
{
    ChatMsg msg = text(Group, msgID, Peer);
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.setContent(json(content));
    return msg;
}

// The rows of the class: a text, a temporary-classroom card, a trial-meeting card and a meeting
// card of an open lesson, a text with a link and a picture.
void storeRows()
{
    // Card times are counted from the engine's clock, not the system's. A start 60 seconds ago
    // with a length of 1800 leaves the temporary classroom open for another 1740 seconds, and the
    // meetings, at 3600, for another 3540.
    const qint64 now = CoreEngine::instance()->currentDateTime().toSecsSinceEpoch();
    store(text(Group, TextMsg, Peer));
    // This card's keys and value types differ from the meeting's below: CourseID is a string and
    // SID a number here, while CourseId is a number and SID a string there.
    store(card(TempCardMsg, ChatMsgType::TempClassroom,
               {{"StartTime", QString::number(now - 60)}, {"PrelectTimeLength", 1800}, {"SID", qint64(School)},
                {"CourseID", QString::number(Group.id())}, {"CID", qint64(Lesson)}, {"tmpClassroomName", "Maths"}}));
    // The trial card and the meeting card share this content and differ only in message type. When
    // cardClicks sends one card's role to the other and expects no entry, the type is therefore
    // the only difference that can decide it.
    const QJsonObject meeting{{"SID", QString::number(School)},       {"CourseId", qint64(Group.id())},
                              {"CID", QString::number(Lesson)},       {"StartTime", now - 60},
                              {"MeetingTimeLength", "3600"},          {"TeacherUID", qint64(Peer)},
                              {"TeacherName", "Amara"},               {"ClassName", "Class 7B"}};
    store(card(TrialCardMsg, ChatMsgType::TrialClassroom, meeting));
    store(card(MeetingCardMsg, ChatMsgType::Meeting, meeting));
    ChatMsg linked = text(Group, LinkTextMsg, Peer);
    linked.setContent(QStringLiteral("Today's sheet: ") + Link + QStringLiteral(" and https://www.example.com/b"));
    store(linked);
    ChatMsg picture = text(Group, PictureMsg, Peer);
    picture.setType(ChatMsgType::Image);
    picture.setOriginnalType(ChatMsgType::Image);
    picture.setContent(json({{"fileId", "pic-1"}}));
    store(picture);

    // The lesson carries the same school, course and class ids as the cards, so the engine knows
    // the classroom they point to.
    SnapshotLesson lesson;
    lesson.schoolId = School;
    lesson.courseId = Group.id();
    lesson.classId = Lesson;
    lesson.state = 1;
    CourseEngine::instance()->addLesson(lesson);
}

// The class as the engine holds it, changed and handed back.
void changeCluster(const ClusterID &id, const std::function<void(ClusterInfo &)> &change)
{
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(id, false);
    change(info);
    ContactsEngine::instance()->addCluster(info);
}

} // namespace

// QtTest runs init and cleanup around every data row, so each row starts with a new page, new
// signal spies and a new classroom manager. Changes to the engine's singletons are made inside the
// case that needs them, before the click under test.
class TestClassroomActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuEntries_data();
    void menuEntries();
    void openLinkInClassroom_data();
    void openLinkInClassroom();
    void cardClicks_data();
    void cardClicks();
    void invitation_data();
    void invitation();
    void invitationWhenThePageIsGone();
    void editInfo_data();
    void editInfo();
    void verify_data();
    void verify();
    void recallOfOwnRows_data();
    void recallOfOwnRows();

private:
    // The menu opened on the row (and dismissed), then, before the entry is chosen, what the
    // case does to the rows, then the entry's slot.
    void chooseLater(quint64 msgID, const char *slot, const std::function<void()> &meanwhile = {});
    // Temporary-classroom joins asked for and classrooms started since the case began.
    int entered() const;

    std::unique_ptr<ChatPage> m_page;
    std::unique_ptr<ModalAnswerer> m_answers;
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_joinWindows;
    // Owned by the test although it is registered with Extension. It stays alive when a case takes
    // it out of the registry, so its record of opened links can still be read there.
    MemoryClassRoomMgr *m_classroom = nullptr;
};

void TestClassroomActions::init()
{
    addSchool();
    // Shown popups are recorded by the class, not by an object of this test, so the record is
    // emptied before each case compares it.
    SimpleMessagePopup::clearShown();
    m_answers = std::make_unique<ModalAnswerer>();
    auto *bus = ImSignalObject::instance();
    // The spies listen on the shared signal bus rather than on the page, so they go on counting
    // after a case has destroyed the page.
    m_started = std::make_unique<QSignalSpy>(bus, &ImSignalObject::signalStartupClassroom);
    m_joinWindows = std::make_unique<QSignalSpy>(bus, &ImSignalObject::openClusterJoinWidget);
    m_classroom = new MemoryClassRoomMgr;
    Extension::instance()->addObject(m_classroom);
    // The rows and the classroom manager are in place before the page opens the conversation.
    storeRows();
    m_page = std::make_unique<ChatPage>();
    m_page->open(Group);
    // The picture is the last row stored, so finding it shows that the page has loaded up to the
    // end. A failure here makes QtTest skip the case instead of running it on an unfilled page.
    QVERIFY(m_page->rowOf(PictureMsg).isValid());
}

void TestClassroomActions::cleanup()
{
    // The page goes first, while the classroom manager and the modal answerer still exist. The
    // events left over are then processed by settle with all three gone.
    m_page.reset();
    delete m_classroom;
    m_classroom = nullptr;
    m_answers.reset();
    settle();
}

void TestClassroomActions::chooseLater(quint64 msgID, const char *slot, const std::function<void()> &meanwhile)
{
    // The menu is opened and dismissed here, and the entry's slot is called separately afterwards.
    // That gap is where the rows can change, as they can for a user who leaves the menu standing
    // open.
    m_page->rightClick(msgID);
    if (meanwhile)
        meanwhile();
    // The slot is called by name, and invokeMethod returns false when there is no such slot, so a
    // misspelt name fails the test. QVERIFY leaves only this helper: the calling case still runs
    // its remaining checks.
    QVERIFY(QMetaObject::invokeMethod(m_page->widget(), slot));
}

// Adds two different signs of entering. A temporary-classroom join shows as its card being
// disabled, a trial or meeting as a startup signal on the bus. The classroom card thus gives 1 + 0
// and the trial card 0 + 1.
int TestClassroomActions::entered() const
{
    int joins = 0;
    // Only the card stored by storeRows is looked at. A case that enters through another
    // temporary-classroom card must add that card's id here, or its join goes uncounted.
    for (quint64 msgID : {TempCardMsg}) {
        // The cast gives null for a row that is gone or shows another kind of item, and null
        // counts as no join. The case that deletes the card relies on this.
        auto *card = qobject_cast<ChatMessageTempClassroomItem *>(m_page->item(msgID));
        joins += card && !card->isEnabled() ? 1 : 0;
    }
    return joins + m_started->count();
}

// The events column holds the operation labels expected in the log. The classroom entry logs its
// label even on a text, where nothing is entered, but not when the row has gone; the trial entry
// is expected to log none at all.
void TestClassroomActions::menuEntries_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<quint64>("row");
    QTest::addColumn<bool>("rowReplaced");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("entered");

    const QStringList enterEvent{QStringLiteral("进入教室")};
    QTest::newRow("classroom card") << QByteArray("onMenuActionEnterClassRoom") << TempCardMsg << false << enterEvent << 1;
    QTest::newRow("classroom entry on a text: the event alone")
        << QByteArray("onMenuActionEnterClassRoom") << TextMsg << false << enterEvent << 0;
    QTest::newRow("classroom card gone before the entry")
        << QByteArray("onMenuActionEnterClassRoom") << TempCardMsg << true << QStringList() << 0;
    QTest::newRow("trial card") << QByteArray("onMenuActionEnterMeeting") << TrialCardMsg << false << QStringList() << 1;
    QTest::newRow("trial entry on a meeting card")
        << QByteArray("onMenuActionEnterMeeting") << MeetingCardMsg << false << QStringList() << 0;
    QTest::newRow("trial card gone before the entry")
        << QByteArray("onMenuActionEnterMeeting") << TrialCardMsg << true << QStringList() << 0;
}

void TestClassroomActions::menuEntries()
{
    QFETCH(QByteArray, slot);
    QFETCH(quint64, row);
    QFETCH(bool, rowReplaced);
    QFETCH(QStringList, events);
    QFETCH(int, entered);

    // The message is deleted after the menu was opened on it and before the entry is chosen, so
    // the slot must cope with a row it can no longer find. A failed QVERIFY leaves only this
    // lambda, and the slot is still called.
    chooseLater(row, slot.constData(), [row, rowReplaced]() {
        if (rowReplaced)
            QVERIFY(ChatEngine::instance()->deleteMessage(Group, row));
    });
    QCOMPARE(operationLabels(), events);
    // QFETCH declares a local variable named entered that hides the method, hence the explicit
    // this.
    QCOMPARE(this->entered(), entered);
}

// The event is logged before a link or a classroom is found, so a text without a link still
// expects it; a picture expects nothing. The opened column lists what the manager was asked to
// open: a refused link is in it too, together with an error popup.
void TestClassroomActions::openLinkInClassroom_data()
{
    QTest::addColumn<quint64>("row");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("classroomShowsLinks");
    QTest::addColumn<bool>("classroomOpens");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("popups");

    const QStringList event{QStringLiteral("在教室内打开链接")};
    QTest::newRow("opened") << LinkTextMsg << true << true << true << event << QStringList{Link} << QStringList();
    QTest::newRow("refused by the classroom")
        << LinkTextMsg << true << true << false << event << QStringList{Link}
        << QStringList{QStringLiteral("ID_OpenLinkError_InClassRoom")};
    QTest::newRow("a text without a link: the event alone")
        << TextMsg << true << true << true << event << QStringList() << QStringList();
    QTest::newRow("no classroom that shows links")
        << LinkTextMsg << true << false << true << event << QStringList() << QStringList();
    QTest::newRow("no classroom manager") << LinkTextMsg << false << true << true << event << QStringList() << QStringList();
    QTest::newRow("a picture: nothing") << PictureMsg << true << true << true << QStringList() << QStringList()
                                        << QStringList();
}

void TestClassroomActions::openLinkInClassroom()
{
    QFETCH(quint64, row);
    QFETCH(bool, manager);
    QFETCH(bool, classroomShowsLinks);
    QFETCH(bool, classroomOpens);
    QFETCH(QStringList, events);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, popups);

    // The manager is removed after init has built the page, so a page that went on using one it
    // had found earlier would fail this case.
    if (!manager)
        Extension::instance()->removeObject(m_classroom);
    m_classroom->setCanOpenLinkInClassroom(classroomShowsLinks);
    m_classroom->setOpenLinkAnswer(classroomOpens);
    chooseLater(row, "onMenuOpenLinkInClassroom");
    QCOMPARE(operationLabels(), events);
    QCOMPARE(m_classroom->openedLinks(), opened);
    // The namespace is spelled out because the fetched column popups hides the fixture's function
    // of that name.
    QCOMPARE(ChatPageFixture::popups(), popups);
}

// Each card answers only to its own role. The crossed rows send the other role to a valid card,
// and the last two send the right role after the user has left the class; all four expect no
// entry.
void TestClassroomActions::cardClicks_data()
{
    QTest::addColumn<quint64>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("stillAMember");
    QTest::addColumn<int>("entered");

    QTest::newRow("trial card") << TrialCardMsg << int(ChatItemModelRole::EnterFreeMeetingRole) << true << 1;
    QTest::newRow("meeting card") << MeetingCardMsg << int(ChatItemModelRole::EnterMeetingRole) << true << 1;
    QTest::newRow("meeting click from a trial card")
        << TrialCardMsg << int(ChatItemModelRole::EnterMeetingRole) << true << 0;
    QTest::newRow("trial click from a meeting card")
        << MeetingCardMsg << int(ChatItemModelRole::EnterFreeMeetingRole) << true << 0;
    QTest::newRow("trial card, no longer a member")
        << TrialCardMsg << int(ChatItemModelRole::EnterFreeMeetingRole) << false << 0;
    QTest::newRow("meeting card, no longer a member")
        << MeetingCardMsg << int(ChatItemModelRole::EnterMeetingRole) << false << 0;
}

void TestClassroomActions::cardClicks()
{
    QFETCH(quint64, row);
    QFETCH(int, role);
    QFETCH(bool, stillAMember);
    QFETCH(int, entered);

    // Membership is withdrawn with the page already open, so it has to be checked at the click and
    // not only when the conversation is opened.
    if (!stillAMember)
        QVERIFY(ContactsEngine::instance()->removeMember(Group, MyUid));
    m_page->ask(row, role);
    QCOMPARE(this->entered(), entered);
    // Entering from a card logs no operation label, unlike the classroom entry of the message
    // menu.
    QVERIFY(operationLabels().isEmpty());
}

// Class and course often hold opposite answers, which shows whose was used. In "at once, closed
// class" the class says no and the course yes, and the window gets 0; in "after the course: open
// course" the same two values give 1, because without course attributes the course decides.
void TestClassroomActions::invitation_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("courseAttributes");
    QTest::addColumn<bool>("clusterOpen");
    QTest::addColumn<int>("courseType");
    QTest::addColumn<int>("course"); // -1: the engine has no course; else whether everyone may join
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("asksTheCourse");
    QTest::addColumn<int>("opened"); // -1: no join window; else its everyone-may-join flag
    QTest::addColumn<bool>("warned");

    QTest::newRow("at once, open class") << true << true << true << 0 << 0 << 0 << false << 1 << false;
    QTest::newRow("at once, closed class") << true << true << false << 0 << 1 << 2 << false << 0 << false;
    QTest::newRow("after the course: open course") << true << false << false << 0 << 1 << 0 << true << 1 << false;
    QTest::newRow("after the course: closed course") << true << false << true << 0 << 0 << 1 << true << 0 << false;
    QTest::newRow("no course attributes, no course") << true << false << true << 0 << -1 << 0 << true << -1 << false;
    // Types 7 and 8 end in the warning dialog whether or not the class has course attributes, and
    // the course is not asked for in either row.
    QTest::newRow("course type 7") << true << true << true << 7 << 1 << 0 << false << -1 << true;
    QTest::newRow("course type 8") << true << false << true << 8 << 1 << 0 << false << -1 << true;
    QTest::newRow("no longer a member") << false << true << true << 0 << 1 << 0 << false << -1 << false;
}

void TestClassroomActions::invitation()
{
    QFETCH(bool, member);
    QFETCH(bool, courseAttributes);
    QFETCH(bool, clusterOpen);
    QFETCH(int, courseType);
    QFETCH(int, course);
    QFETCH(int, button);
    QFETCH(bool, asksTheCourse);
    QFETCH(int, opened);
    QFETCH(bool, warned);

    changeCluster(Group, [&](ClusterInfo &info) {
        info.schoolId = School;
        info.hasCourseAttr = courseAttributes;
        info.everyoneCanJoin = clusterOpen;
        info.courseType = courseType;
    });
    // With -1 no course is stored. The request is still expected, but as no course comes back, no
    // join window may open.
    if (course >= 0) {
        CourseInfo info;
        info.schoolId = School;
        info.courseId = Group.id();
        info.everyoneCanJoin = course == 1;
        CourseEngine::instance()->setCourseInfo(info);
    }
    if (!member)
        QVERIFY(ContactsEngine::instance()->removeMember(Group, MyUid));
    // Cleared after the setup, so that only the requests caused by the click are counted below.
    auto *recorder = &CourseEngine::instance()->recorder();
    recorder->clear();

    // The value written under InvitationRole is the number of the button, and it must reach the
    // join window unchanged. The course's answer arrives later, so settle has to run before
    // anything is checked.
    m_page->model()->setData(m_page->rowOf(TextMsg), button, ChatItemModelRole::InvitationRole);
    settle();

    const QList<EngineCall> asked = recorder->calls(QStringLiteral("requestCourseInfo"));
    QCOMPARE(asked.size(), asksTheCourse ? 1 : 0);
    if (asksTheCourse)
        QCOMPARE(asked.first().args, (QVariantList{School, Group.id(), 0}));
    QCOMPARE(m_joinWindows->count(), opened < 0 ? 0 : 1);
    if (opened >= 0) {
        // The signal carries, in order, the class, the button, a flag that is false in each of
        // these cases, and whether everyone may join.
        const QList<QVariant> window = m_joinWindows->first();
        QCOMPARE(window.at(0).value<ClusterID>(), Group);
        QCOMPARE(window.at(1).toInt(), button);
        QCOMPARE(window.at(2).toBool(), false);
        QCOMPARE(window.at(3).toBool(), opened == 1);
    }
    const QList<KivModal::Asked> boxes = m_answers->asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(boxes.first().text, QStringLiteral("ID_ClusterInfoDisplay_FunctionUnavailable"));
}

// Covers an answer that arrives after its asker has gone. The count of one request proves that the
// page was waiting for the course; without it, the missing window at the end would prove nothing.
void TestClassroomActions::invitationWhenThePageIsGone()
{
    CourseInfo info;
    info.courseId = Group.id();
    info.everyoneCanJoin = true;
    CourseEngine::instance()->setCourseInfo(info);
    m_page->model()->setData(m_page->rowOf(TextMsg), 0, ChatItemModelRole::InvitationRole);
    QCOMPARE(CourseEngine::instance()->recorder().count(QStringLiteral("requestCourseInfo")), 1);
    // The page is destroyed while the answer is still pending, and settle then delivers it. No
    // window may open, and nothing may touch the destroyed page.
    m_page.reset();
    settle();
    QCOMPARE(m_joinWindows->count(), 0);
}

void TestClassroomActions::editInfo_data()
{
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("stillAMember");
    QTest::addColumn<int>("drawers");

    QTest::newRow("owner of a group") << Group << true << true << 1;
    QTest::newRow("owner of a class") << Course << true << true << 1;
    QTest::newRow("a member who is not the owner") << Group << false << true << 0;
    // The user is made owner here as well, so the kind of conversation is what has to keep the
    // drawer shut.
    QTest::newRow("owner in a one-to-one conversation") << Friend << true << true << 0;
    QTest::newRow("owner no longer a member") << Group << true << false << 0;
}

void TestClassroomActions::editInfo()
{
    QFETCH(ClusterID, conversation);
    QFETCH(bool, owner);
    QFETCH(bool, stillAMember);
    QFETCH(int, drawers);

    // Ownership is set before the conversation is opened, membership is removed after it. The last
    // row thus has an owner who loses the class while its page is showing.
    changeCluster(conversation, [owner](ClusterInfo &info) { info.ownerUID = owner ? MyUid : Peer; });
    store(text(conversation, TextMsg, Peer));
    m_page->open(conversation);
    if (!stillAMember)
        QVERIFY(ContactsEngine::instance()->removeMember(conversation, MyUid));
    // The spy is created after opening, so only a drawer asked for by the click is counted.
    QSignalSpy drawer(m_page->widget(), &NewChatWidget::drawerClusterInfo);
    m_page->ask(TextMsg, ChatItemModelRole::EditInfoRole);
    QCOMPARE(drawer.count(), drawers);
}

// The window column holds the uid the friend window must be opened for, or is empty when no window
// may appear; its size is also the number of calls expected.
void TestClassroomActions::verify_data()
{
    QTest::addColumn<bool>("youthMode");
    QTest::addColumn<bool>("peerKnown");
    QTest::addColumn<QVariantList>("window");
    QTest::addColumn<QStringList>("popups");

    QTest::newRow("the peer's window") << false << true << QVariantList{Peer} << QStringList();
    QTest::newRow("youth mode") << true << true << QVariantList() << QStringList{QStringLiteral("ID_YouthMode")};
    QTest::newRow("no known peer") << false << false << QVariantList() << QStringList();
}

void TestClassroomActions::verify()
{
    QFETCH(bool, youthMode);
    QFETCH(bool, peerKnown);
    QFETCH(QVariantList, window);
    QFETCH(QStringList, popups);

    constexpr quint64 Stranger = 2190;
    const ClusterID conversation = peerKnown ? Friend : ClusterID(Stranger, ClusterType::Private);
    // The engine is given the conversation, its two members and a session, enough to open it and
    // show a message. Nothing else is added about the stranger.
    if (!peerKnown) {
        ClusterInfo pair;
        pair.id = conversation;
        pair.members[MyUid] = std::make_shared<ClusterMemberInfo>(MyUid);
        pair.members[Stranger] = std::make_shared<ClusterMemberInfo>(Stranger);
        ContactsEngine::instance()->addCluster(pair);
        ChatEngine::instance()->addSession(Session(conversation));
    }
    // Written in every case, also when false. The settings object is shared, so the value from the
    // youth mode row would otherwise still hold in the row after it.
    KivSettings::instance()->setTeenModeConfig(KivSettings::TeenModeAddFriend, youthMode);
    store(text(conversation, TextMsg, peerKnown ? Peer : Stranger));
    m_page->open(conversation);
    m_page->ask(TextMsg, ChatItemModelRole::VerifyRole);

    const QList<EngineCall> shown = AddFriendWidget::recorder().calls(QStringLiteral("showAddFriendWidget"));
    QCOMPARE(shown.size(), window.size());
    if (!window.isEmpty()) {
        QCOMPARE(shown.first().args.at(0), window.first());
        // The second argument is the chat widget's address as a number, which shows that the
        // window was opened on behalf of this page.
        QCOMPARE(shown.first().args.at(1).value<quintptr>(), quintptr(m_page->widget()));
    }
    QCOMPARE(ChatPageFixture::popups(), popups);
}

void TestClassroomActions::recallOfOwnRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("recalled");
    QTest::newRow("an own text") << int(ChatMsgType::Text) << true;
    // A classroom's card stays: the classroom it invites to runs on.
    QTest::newRow("an own temporary-classroom card") << int(ChatMsgType::TempClassroom) << false;
}

void TestClassroomActions::recallOfOwnRows()
{
    QFETCH(int, type);
    QFETCH(bool, recalled);
    const quint64 own = PictureMsg + 1;
    ChatMsg msg = text(Group, own, MyUid);
    if (ChatMsgType(type) == ChatMsgType::TempClassroom) {
        // Reuses the content of the classroom card already on the page, so the own card invites to
        // the same open classroom and differs in id and sender.
        const ChatMsgPtr stored = m_page->item(TempCardMsg)->constChatMessage();
        msg = card(own, ChatMsgType::TempClassroom, QJsonDocument::fromJson(stored->content().toUtf8()).object());
        // The helper makes Peer the sender. Without this line the card would not be the user's
        // own, and the missing recall would prove nothing about own cards.
        msg.setTalkerUID(MyUid);
    }
    // The page is already open, so the message comes in as a received one, and settle lets it
    // reach the list before the menu is opened on it.
    ChatEngine::instance()->receiveMessage(msg);
    settle();
    // Drops the calls made while the message came in. For the text, exactly one call with the
    // arguments 601, 10007 and 0 must remain after the recall.
    ChatEngine::instance()->recorder().clear();
    // The slot is called directly even for the card, whose menu has no such entry, so the slot
    // itself has to refuse the recall.
    chooseLater(own, "onMenuActionUndo");
    QCOMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")),
             recalled ? QStringList{QStringLiteral("601 %1 0").arg(own)} : QStringList());
    QCOMPARE(operationLabels(), recalled ? QStringList{QStringLiteral("撤回")} : QStringList());
    if (recalled)
        return;
    // The card's menu offers no recall either.
    ModalAnswerer answers;
    // A new answerer starts with an empty record. The one from init was already there when
    // chooseLater opened its menu, so a count of exactly one is taken from the new one.
    m_page->rightClick(own);
    const QList<KivModal::Asked> menus = answers.asked(KivModal::Kind::Menu);
    QCOMPARE(menus.size(), 1);
    // Finding the reply entry first proves that a real menu was filled; only then does the absence
    // of the recall entry mean anything.
    QVERIFY(menus.first().choices.contains(QStringLiteral("ID_NewChat_MsgReply")));
    QVERIFY(!menus.first().choices.contains(QStringLiteral("ID_Undo_WithDraw")));
}

// The test class is declared in this source file, so its generated moc code has to be included
// after it for the signals and slots to link.
QTEST_MAIN(TestClassroomActions)
#include "tst_classroomactions.moc"
