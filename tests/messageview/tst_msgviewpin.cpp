// The message view's pinned message: the bar shown, opened, hidden for the user and removed by a
// teacher; a pinned class notice read and confirmed over HTTP.
#include "ClusterBuilder.h"
#include "MessageModelFixture.h"
#include "EngineFixture.h"
#include "LogCapture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include "ModalAnswerer.h"
#include "ViewFixture.h"

#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/MessageStickWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivMessageBox.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using ViewFixture::ViewPage;

namespace {

// Drives a real chat view against in-process engines and a loopback HTTP server, and checks what a
// pinned message makes the view do. A test builds a class with stored history, opens it in a page,
// then feeds pin reports through the chat engine. Effects are read back from the bar, the engine's
// recorded calls, the tracking events, the signal bus and the requests the server received.
// Opening the page clears the recorded calls and events, so counts start at the pin, and the
// server is new for each test. Data has to be stored before the page opens, and event processing
// has to run before the bar is checked.
const ClusterID Class(801, ClusterType::Group);
constexpr quint64 Teacher = 3001;
constexpr quint64 Assistant = 3002;
constexpr quint64 Student = 3003;
constexpr quint64 Auditor = 3004;
constexpr quint64 LoggedOut = 3005;
constexpr quint64 Guest = 3006; // a member of another role
constexpr quint64 Owner = 3007; // the head teacher, a student by role
// Stored as the notice's contentID and expected back as the cid field of the confirmation request,
// which ties the request to this notice.
constexpr quint64 NoticeID = 777;
// Matched literally against the path the view posts to, so the spelling has to stay as it is or no
// request would be counted.
const QString ConfirmPath = QStringLiteral("/kivbase/api/class/notice/confim");

// The class, with the user in the given role, and its history up to 10010.
void addClass(int myRole)
{
    // The owner is set on the cluster as well as listed as a member with the student role, which
    // lets one user qualify for both lists of the confirmation.
    ClusterBuilder info(Class);
    info.named(QStringLiteral("Class 7B")).owner(Owner).school(42).settings();
    // The user's own role is the one entry that varies between tests; the others give the
    // confirmation lists one member of each kind to include or leave out.
    const std::pair<quint64, int> members[] = {{EngineFixture::MyUid, myRole},
                                               {Teacher, ClusterMemberInfo::Teacher},
                                               {Assistant, ClusterMemberInfo::AssistantTeacher},
                                               {Student, ClusterMemberInfo::Student},
                                               {Auditor, ClusterMemberInfo::Auditor},
                                               {LoggedOut, ClusterMemberInfo::Student},
                                               {Guest, ClusterMemberInfo::StudentSide1},
                                               {Owner, ClusterMemberInfo::Student}};
    for (const auto &entry : members) {
        info.member(entry.first, entry.second);
        EngineFixture::addUser(entry.first, QStringLiteral("member %1").arg(entry.first));
    }
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(info);
    // The member stays in the class with a student role, so leaving this user out of studentList
    // can come only from the logged-out flag.
    contacts->setLoggedOutUser(LoggedOut, true);
    ChatEngine::instance()->addSession(Session(Class));
    storeRun(Class, 10001, 10010);
}

// A class notice of talker at 10011 asking its readers to confirm (isConfirm) or not, and the
// class's talk after it, which keeps the notice's own row off screen.
ChatMsgPtr storeNotice(quint64 talker, int isConfirm)
{
    // The content JSON carries the isConfirm flag, while the notice's id travels in the message's
    // extra data; the view needs both to decide on a confirmation and to address it.
    ChatMsg msg;
    msg.setClusterID(Class);
    msg.setMsgID(10011);
    msg.setTalkerUID(talker);
    msg.setTime(timeOf(10011));
    msg.setType(ChatMsgType::ClusterNotice);
    msg.setOriginnalType(ChatMsgType::ClusterNotice);
    msg.setContent(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"noticeContent", "Bring your atlas on Friday"}, {"isConfirm", isConfirm}})
            .toJson(QJsonDocument::Compact)));
    msg.encodeToExtra(QStringLiteral("contentID"), NoticeID);
    const ChatMsgPtr stored = store(msg);
    // Adds messages 10012 to 10040 behind the notice, so a read or confirmation seen in a test
    // comes from the bar and not from the notice's row being displayed.
    storeRun(Class, 10012, 10040);
    return stored;
}

// Builds a reply in the service's envelope. Here errno 1 means success with an empty error text,
// and another number, such as 0, gives the text "refused".
QJsonDocument serviceReply(int errorNo)
{
    return QJsonDocument(
        QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
                    {"data", QJsonObject()}});
}

// The stored extra key of the notice as the chat engine keeps it.
QVariant storedExtra(const QString &key)
{
    // Asks the engine again instead of using the bar's message, so it shows what was really saved.
    // The result is an invalid QVariant if the message isn't found, as it is for a key that was
    // never saved.
    ChatMsgPtr msg;
    ChatEngine::instance()->getChatMsg(Class, 10011, msg);
    return msg ? msg->decodeFromExtra(key) : QVariant();
}

// Lists the recorded extra saves as key=value in call order, for example "hasRead=true", counted
// from the last time the recorder was cleared.
QStringList extraSaves()
{
    QStringList out;
    for (const EngineCall &call : ChatEngine::instance()->recorder().calls(QStringLiteral("saveChatMsgExtra")))
        out << QStringLiteral("%1=%2").arg(call.args.at(2).toString(), call.args.at(3).toString());
    return out;
}

// Waits until the service got that many confirmations and their replies were handled.
bool waitForConfirmations(const LoopbackHttpServer &server, int count)
{
    // The count is the total since the server started, not the number of new requests: a test that
    // has seen one and expects another passes 2.
    const bool got = QTest::qWaitFor([&] { return server.requestsTo(ConfirmPath).size() >= count; }, 5000);
    // The pause lets the view handle the reply and gives a surplus request time to arrive; the
    // exact comparison below then fails on it, where the wait alone accepts more than count.
    QTest::qWait(200);
    return got && server.requestsTo(ConfirmPath).size() == count;
}

} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so a row such as
// "teacher cancels" starts with its own server.
class TestMsgViewPin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aPinReportShowsTheBar();
    void aReportOfTheShownPinDoesNothing();
    void aClickOnTheBarLocatesTheMessage();
    // Qt Test pairs this by name with closing and runs that once per row; the suffix has to stay
    // in step if the test is renamed.
    void closing_data();
    void closing();
    void anUnpinOfAnotherMessageIsIgnored();
    void theConfirmationNamesTheClassesTeachersAndStudents();
    void aConfirmedNoticeIsNotConfirmedAgain();
    void failedConfirmations_data();
    void failedConfirmations();
    void aNoticePinnedOnAnotherTabWaitsForTheChat();
    void theUsersOwnNoticeIsConfirmedButNotMarkedRead();
    void aNoticeWithoutConfirmationIsOnlyRead();

private:
    void openClass(ViewPage &page);
    // The class with the user in myRole, and a notice of talker (who also pins it) pinned while
    // the chat is in front.
    void pinNotice(ViewPage &page, int myRole, quint64 talker, int isConfirm);

    // Owned by the fixture and replaced per test, which brings the request counts back to zero. It
    // outlives the page, a local of the test function, because cleanup runs after that function
    // has returned.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestMsgViewPin::init()
{
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The server has to be listening before its address is handed out. Confirmations go to the
    // second URL, the one without /web, as the logged address in the failure test shows.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    // Success is the default reply; the failure test overrides it before it pins the notice.
    m_server->setReply(ConfirmPath, serviceReply(1));
}

void TestMsgViewPin::cleanup()
{
    m_server.reset();
}

void TestMsgViewPin::openClass(ViewPage &page)
{
    page.show();
    page.open(Class);
    // Drops what opening the chat itself caused, so that later checks on calls and events concern
    // the pin alone.
    ChatEngine::instance()->recorder().clear();
    KivTrack::instance()->clear();
}

void TestMsgViewPin::pinNotice(ViewPage &page, int myRole, quint64 talker, int isConfirm)
{
    addClass(myRole);
    storeNotice(talker, isConfirm);
    openClass(page);
    // The pin comes last, with the chat already in front, which is the state in which a notice is
    // read and confirmed at once. A failing QVERIFY here returns from this helper, not from the
    // calling test.
    QVERIFY(ChatEngine::instance()->receivePin(Class, 10011, talker, true));
}

void TestMsgViewPin::aPinReportShowsTheBar()
{
    addClass(ClusterMemberInfo::Student);
    ViewPage page;
    openClass(page);
    MessageStickWidget *bar = page.view()->stickWidget();
    // Without a pin the bar exists but is hidden, so the pointer can be taken before the first
    // report.
    QVERIFY(bar->isHidden());

    QVERIFY(ChatEngine::instance()->receivePin(Class, 10005, Teacher, true));
    settle();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->msg()->msgID(), 10005u);
    const int w = page.view()->width();
    // The bar keeps 10 pixels free on either side and follows the view's width: a view 600 wide
    // gives a bar 580 wide.
    QCOMPARE(bar->geometry(), QRect(10, 2, w - 20, 66));
    // A pin elsewhere leaves the bar alone.
    storeRun(Group, 10001, 10002);
    QVERIFY(ChatEngine::instance()->receivePin(Group, 10001, Peer, true));
    settle();
    QCOMPARE(bar->msg()->msgID(), 10005u);
}

void TestMsgViewPin::aReportOfTheShownPinDoesNothing()
{
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Student, Teacher, 1);
    auto *chat = ChatEngine::instance();
    QVERIFY(waitForConfirmations(*m_server, 1));
    // The read is tracked apart from the confirmation and may come later, so it gets its own time
    // before the count is taken as the baseline.
    QTest::qWait(600);
    QCOMPARE(KivTrack::instance()->events("CheckSetAnnouncement").size(), 1);
    const ChatMsgPtr shown = page.view()->stickWidget()->msg();

    // The same pin again: no read, no confirmation, the bar keeps its message.
    QVERIFY(chat->receivePin(Class, 10011, Teacher, true));
    settle();
    QTest::qWait(600);
    QCOMPARE(m_server->requestsTo(ConfirmPath).size(), 1);
    QCOMPARE(KivTrack::instance()->events("CheckSetAnnouncement").size(), 1);
    // Compares with the pointer taken before the second report, so replacing the bar's message
    // with a fresh copy would be noticed too.
    QCOMPARE(page.view()->stickWidget()->msg(), shown);
}

void TestMsgViewPin::aClickOnTheBarLocatesTheMessage()
{
    addClass(ClusterMemberInfo::Student);
    ViewPage page;
    openClass(page);
    QVERIFY(ChatEngine::instance()->receivePin(Class, 10002, Teacher, true));
    settle();
    page.view()->scrollToBottom();
    QSignalSpy tracked(page.view(), &ChatMsgView::needAddTrackMessageToTop);

    MessageStickWidget *bar = page.view()->stickWidget();
    // A release near the left is a click on the bar's body; the closing test releases 20 pixels
    // from the right edge to hit the close control instead.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QCOMPARE(tracked.count(), 1);
    const auto copy = tracked.at(0).at(0).value<ChatMsgPtr>();
    QCOMPARE(copy->msgID(), 10002u);
    // The signal carries a copy retyped as MessageTop. The bar's own message must remain Text,
    // which the last check of this group proves, or tracking would alter the message being shown.
    QCOMPARE(copy->type(), ChatMsgType::MessageTop);
    QCOMPARE(tracked.at(0).at(1).toString(), QStringLiteral("查看置顶消息"));
    QCOMPARE(bar->msg()->type(), ChatMsgType::Text);

    // The message is centred in the list.
    int row = -1;
    // Rows are searched by message id because the model may hold rows without a chat message,
    // hence the null checks. A row of -1 afterwards means the message isn't in the list.
    for (int r = 0; r < page.model()->rowCount(); ++r) {
        const ChatMessageItem *item = page.item(r);
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == 10002)
            row = r;
    }
    QVERIFY(row >= 0);
    // Checks that the row is among those on screen, not its exact position.
    QVERIFY(page.rowsOnScreen().contains(row));
}

void TestMsgViewPin::closing_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("stillPinned"); // the bar's message is the class's pin
    QTest::addColumn<int>("answer");       // of the teacher's question; -1: none asked
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("closed");

    // Three outcomes are covered: a user without the right to unpin hides the bar for herself, a
    // teaching role is asked and then unpins for the class, and a refusal leaves everything alone.
    // An empty request and label mean that nothing may be sent or tracked.
    const int yes = KivMessageBox::Yes;
    const int no = KivMessageBox::No;
    QTest::newRow("student hides it for herself")
        << int(ClusterMemberInfo::Student) << true << -1 << "closeStickMessage"
        << "关闭置顶消息" << true;
    QTest::newRow("teacher removes it after the question")
        << int(ClusterMemberInfo::Teacher) << true << yes << "setMessageToTop"
        << "移除置顶" << true;
    QTest::newRow("assistant teacher removes it")
        << int(ClusterMemberInfo::AssistantTeacher) << true << yes << "setMessageToTop"
        << "移除置顶" << true;
    QTest::newRow("teaching role removes it")
        << int(ClusterMemberInfo::TeachingRole) << true << yes << "setMessageToTop"
        << "移除置顶" << true;
    QTest::newRow("teacher cancels") << int(ClusterMemberInfo::Teacher) << true << no << ""
                                     << "" << false;
    // An answer of 0 is a box closed without choosing either button, and it has to count as a
    // refusal, just like No.
    QTest::newRow("teacher closes the box") << int(ClusterMemberInfo::Teacher) << true << 0 << ""
                                            << "" << false;
    // With the class's pin already gone there is nothing to remove for others, so even a teacher
    // gets no question and the message is hidden for this user alone.
    QTest::newRow("teacher hides a message that is no longer the pin")
        << int(ClusterMemberInfo::Teacher) << false << -1 << "closeStickMessage"
        << "关闭置顶消息" << true;
}

void TestMsgViewPin::closing()
{
    QFETCH(int, role);
    QFETCH(bool, stillPinned);
    QFETCH(int, answer);
    QFETCH(QString, request);
    QFETCH(QString, label);
    QFETCH(bool, closed);

    addClass(role);
    ViewPage page;
    openClass(page);
    auto *chat = ChatEngine::instance();
    QVERIFY(chat->receivePin(Class, 10005, Teacher, true));
    settle();
    // Changes the pin in the contacts data only, so the bar still shows 10005 while the class has
    // none. The view therefore has to compare the two at the moment of the click.
    if (!stillPinned) {
        // Another teacher unpinned it meanwhile; the report has not reached this view yet.
        ContactsEngine::instance()->setTopMessage(Class, 0, Teacher);
    }
    // The pin's own calls are dropped here so that the requests collected below stem from the
    // click.
    chat->recorder().clear();

    MessageStickWidget *bar = page.view()->stickWidget();
    QVERIFY(bar->isVisible());
    QSignalSpy tracked(page.view(), &ChatMsgView::needAddTrackMessageToTop);
    QSignalSpy busClosed(ImSignalObject::instance(), &ImSignalObject::signalCloseMessageToTop);
    ModalAnswerer answers;
    // The answer has to be in place before the click, because the question is asked while the
    // mouse release is being handled. With -1 none is prepared, and the check on asked then
    // expects no dialog.
    if (answer >= 0)
        answers.answerDialog(answer);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 20, 30));

    const QList<KivModal::Asked> asked = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(asked.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(asked.first().text, QStringLiteral("ID_MessageToTopPromptInfo"));
        QCOMPARE(asked.first().choices, QStringList({"ID_Remove_MessageToped", "ID_Cancle"}));
    }
    QStringList requests;
    // Looks for both calls in every row, so a teacher's removal that also hid the message, or the
    // reverse, would show up as a second entry.
    for (const QString &name : {QStringLiteral("closeStickMessage"), QStringLiteral("setMessageToTop")}) {
        if (chat->recorder().count(name) > 0)
            requests << name;
    }
    QCOMPARE(requests, request.isEmpty() ? QStringList() : QStringList(request));
    QCOMPARE(tracked.count(), label.isEmpty() ? 0 : 1);
    if (!label.isEmpty())
        QCOMPARE(tracked.at(0).at(1).toString(), label);
    // The bus hears of it once the engine reports the pin gone, not before.
    QCOMPARE(busClosed.count(), 0);
    QVERIFY(bar->isVisible());

    // Lets the engine's report reach the view; only then does the bar hide and the bus signal go
    // out, with the class and message id 10005.
    settle();
    QCOMPARE(bar->isHidden(), closed);
    QCOMPARE(busClosed.count(), closed ? 1 : 0);
    if (closed) {
        QCOMPARE(busClosed.at(0).at(0).value<ClusterID>(), Class);
        QCOMPARE(busClosed.at(0).at(1).toULongLong(), 10005u);
    }
}

void TestMsgViewPin::anUnpinOfAnotherMessageIsIgnored()
{
    addClass(ClusterMemberInfo::Student);
    ViewPage page;
    openClass(page);
    auto *chat = ChatEngine::instance();
    QVERIFY(chat->receivePin(Class, 10005, Teacher, true));
    settle();
    MessageStickWidget *bar = page.view()->stickWidget();

    ChatMsgPtr other;
    chat->getChatMsg(Class, 10003, other);
    // Calls the view's slot directly with 10003, so the view's own comparison with the shown
    // message is tested while 10005 remains pinned.
    page.view()->onMessageToTopChatMsg(other, false);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->msg()->msgID(), 10005u);

    // The teacher unpins the shown one: the bar goes.
    QVERIFY(chat->receivePin(Class, 10005, Teacher, false));
    settle();
    QVERIFY(bar->isHidden());
}

void TestMsgViewPin::theConfirmationNamesTheClassesTeachersAndStudents()
{
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Student, Teacher, 1);
    QVERIFY(waitForConfirmations(*m_server, 1));

    const LoopbackHttpRequest request = m_server->requestsTo(ConfirmPath).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QMap<QString, QString> fields;
    // Copies the form into a map so that field order doesn't matter; the comparison still fails on
    // a missing or an additional field.
    for (auto it = request.form.cbegin(); it != request.form.cend(); ++it)
        fields.insert(it.key(), it.value());
    // The owner counts as a teacher and, by role, as a student; logged-out users and other roles
    // are left out.
    const QMap<QString, QString> expected{{"uid", "1000"},
                                          {"cid", "777"},
                                          {"group_id", "801"},
                                          {"pushStudents", "1"},
                                          {"teacherList", "3001,3002,3007"},
                                          {"studentList", "1000,3003,3004,3007"}};
    QCOMPARE(fields, expected);
}

void TestMsgViewPin::aConfirmedNoticeIsNotConfirmedAgain()
{
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Student, Teacher, 1);
    QVERIFY(waitForConfirmations(*m_server, 1));
    // A stored 0 is the mark of a confirmed notice, and a missing key means not yet confirmed.
    // That is why the bar's message is read with a default of -1, which keeps the two apart.
    QCOMPARE(storedExtra("hasComplete"), QVariant(0));
    QCOMPARE(page.view()->stickWidget()->msg()->decodeFromExtra("hasComplete", -1).toInt(), 0);

    // Later checks read the confirmation from the bar's message.
    page.view()->setActiveItem(0);
    auto *bus = ImSignalObject::instance();
    emit bus->activeSubmodule(1);
    page.widget()->hide();
    page.show();
    QVERIFY(waitForConfirmations(*m_server, 1));
}

void TestMsgViewPin::failedConfirmations_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");

    // The first three rows come with HTTP 200, so the view has to judge the body: an unreadable
    // one or one without error_info logs errorNo 0 and fails. The last row logs errorNo 1 and must
    // still fail because of its status.
    QTest::newRow("refused") << 200 << serviceReply(0).toJson() << "errorNo=0, errorString:refused";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << "errorNo=0, errorString:";
    QTest::newRow("no error_info") << 200 << QByteArray("{\"data\":{}}") << "errorNo=0, errorString:";
    QTest::newRow("server error") << 500 << QByteArray("oops") << "errorNo=1, errorString:";
}

void TestMsgViewPin::failedConfirmations()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);

    m_server->setReply(ConfirmPath, body, status);
    LogCapture log;
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Student, Teacher, 1);
    QVERIFY(waitForConfirmations(*m_server, 1));

    const QString url = m_server->baseUrl().toString() + ConfirmPath;
    // For "refused" the line contains the full address, then "errorNo=0, errorString:refused".
    // Rows with an empty error text match on the beginning of that part.
    QVERIFY(!log.containing(QStringLiteral("url:%1, %2").arg(url, logged)).isEmpty());
    // Nothing may be saved after a failure, since a stored hasComplete would stop the next check
    // from asking again.
    QVERIFY(!storedExtra("hasComplete").isValid());
    QVERIFY(!extraSaves().contains("hasComplete=0"));

    // The next check asks again.
    page.view()->setActiveItem(3);
    page.view()->setActiveItem(0);
    QVERIFY(waitForConfirmations(*m_server, 2));
}

void TestMsgViewPin::aNoticePinnedOnAnotherTabWaitsForTheChat()
{
    addClass(ClusterMemberInfo::Student);
    storeNotice(Teacher, 1);
    ViewPage page;
    openClass(page);
    // The tab is changed before the pin arrives, so the bar is shown while the chat isn't in
    // front.
    page.view()->setActiveItem(3);
    QVERIFY(ChatEngine::instance()->receivePin(Class, 10011, Teacher, true));
    settle();
    QTest::qWait(600);
    QVERIFY(page.view()->stickWidget()->isVisible());
    QCOMPARE(m_server->requestsTo(ConfirmPath).size(), 0);
    QCOMPARE(KivTrack::instance()->events("CheckSetAnnouncement").size(), 0);

    // Another module in front: still nothing.
    auto *bus = ImSignalObject::instance();
    // Tab 0 alone isn't enough: the messages module, number 1 on the bus, has to be in front as
    // well. Here the tab is right and the module isn't.
    emit bus->activeSubmodule(2);
    page.view()->setActiveItem(0);
    QTest::qWait(100);
    QCOMPARE(m_server->requestsTo(ConfirmPath).size(), 0);

    // The messages module comes back to the chat tab.
    emit bus->activeSubmodule(1);
    QVERIFY(waitForConfirmations(*m_server, 1));
    const QList<TrackEvent> events = KivTrack::instance()->events("CheckSetAnnouncement");
    QCOMPARE(events.size(), 1);
    // The page name differs from the one tracked when the pin arrives with the chat in front, so
    // the event tells the two ways of reading apart.
    QCOMPARE(events.first().properties.value("forward_page").toString(), QStringLiteral("聊天页面"));
    QCOMPARE(events.first().properties.value("class_role").toString(), QStringLiteral("学生"));
    QCOMPARE(events.first().properties.value("is_needconfirm").toBool(), false);
    QCOMPARE(storedExtra("hasRead"), QVariant(true));
}

void TestMsgViewPin::theUsersOwnNoticeIsConfirmedButNotMarkedRead()
{
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Teacher, EngineFixture::MyUid, 1);
    QVERIFY(waitForConfirmations(*m_server, 1));
    // Gives a late read event time to appear, since checking for its absence straight away would
    // prove little.
    QTest::qWait(600);
    QCOMPARE(KivTrack::instance()->events("CheckSetAnnouncement").size(), 0);
    QVERIFY(!extraSaves().contains("hasRead=true"));
}

void TestMsgViewPin::aNoticeWithoutConfirmationIsOnlyRead()
{
    ViewPage page;
    pinNotice(page, ClusterMemberInfo::Auditor, Teacher, 0);
    settle();
    // Polls because the event may come after settle has returned; the properties are taken once it
    // is there.
    QTRY_COMPARE(KivTrack::instance()->events("CheckSetAnnouncement").size(), 1);
    const TrackEvent event = KivTrack::instance()->events("CheckSetAnnouncement").first();
    const QMap<QString, QVariant> expected{{"school_id", "42"},
                                           {"class_id", "801"},
                                           {"class_name", "Class 7B"},
                                           {"forward_page", QStringLiteral("班级置顶消息")},
                                           {"is_needconfirm", true},
                                           {"is_settop", false},
                                           {"class_role", QStringLiteral("旁听生")},
                                           {"operation_type", QStringLiteral("聊天页面已读通知")}};
    QCOMPARE(event.properties, expected);
    // The list must match exactly: one save marking the notice as read and no hasComplete, as
    // nothing was confirmed.
    QCOMPARE(extraSaves(), QStringList({"hasRead=true"}));
    QTest::qWait(100);
    QCOMPARE(m_server->requestsTo(ConfirmPath).size(), 0);
}

// Supplies main with an application object for the widgets. The moc include below is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMsgViewPin)
#include "tst_msgviewpin.moc"
