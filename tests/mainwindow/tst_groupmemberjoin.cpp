// Adding members from the group page: the member picker opened through the host bus for the
// page's own cluster and a member of it, its role, tab and disabled members; the users picked
// made course students over HTTP or group members through the contacts engine, a warning when
// the service refuses; the way to class management; the member drawer opened for it.
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "IdTexts.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/GroupMemberJoin.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ClusterJoinWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackClassRoster.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivCustomNormalDialog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;
using EngineFixture::MyUid;

namespace {

constexpr quint64 Noor = 2201;     // a contact the engine knows
constexpr quint64 Stranger = 2202; // a contact the engine has no record of
// Doubles as "no value" in both directions: the default when the last tab is read from the
// settings, and the tab passed to chooseTab when the user stays where the picker opened. Real tabs
// count from 0, so -1 cannot be mistaken for one.
constexpr int NoTab = -1;

// A one-to-one conversation with the user, so that the picker lists them.
void addContact(quint64 uid, bool known)
{
    // Both kinds of contact get the conversation below, but only a known one gets a user record.
    // courseStudents relies on that difference: a user without a record can be picked, yet is left
    // out of the request.
    if (known) {
        UserInfo user;
        user.uid = uid;
        user.nickname = QStringLiteral("Noor");
        user.displayName = QStringLiteral("Noor");
        user.telephone = QStringLiteral("5550101");
        ContactsEngine::instance()->addUser(user);
    }
    // The private cluster takes the other user's uid as its id and holds both sides as members.
    ClusterInfo pair;
    pair.id = ClusterID(uid, ClusterType::Private);
    pair.members[MyUid] = std::make_shared<ClusterMemberInfo>(MyUid);
    pair.members[uid] = std::make_shared<ClusterMemberInfo>(uid);
    ContactsEngine::instance()->addCluster(pair);
}

// Edits a copy of the stored cluster and hands it back through addCluster. The cluster must
// already be in the engine, since the looked-up pointer is dereferenced at once.
void changeCluster(const ClusterID &id, const std::function<void(ClusterInfo &)> &change)
{
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(id, false);
    change(info);
    ContactsEngine::instance()->addCluster(info);
}

// The picker runs inside this emit: tests read the recorded Picker straight after the call,
// without waiting. The answer must therefore be queued with answerPicker before this is called.
void askForPicker(const ClusterID &id, int index, bool autoAction, bool isAccess)
{
    auto *bus = ImSignalObject::instance();
    emit bus->openClusterJoinWidget(id, index, autoAction, isAccess);
}

// What the picker showed, and what the user does on it.
struct Picker
{
    // Both Cancel and GoToManagement end the dialog as rejected; only Add accepts it.
    enum Action { Cancel, Add, GoToManagement };

    // The first three fields are set by the test before the picker opens; answerPicker fills in
    // the rest while the dialog is up.
    std::vector<quint64> pick;
    int chooseTab = NoTab;
    Action action = Cancel;

    // Stays false when no dialog came, or when the dialog was not the picker, so tests check it
    // before trusting the other results.
    bool shown = false;
    // Starts at -1, like tab and dialogType, because 0 is a valid role and tab and would hide a
    // value that was never recorded.
    int role = -1;
    int tab = -1;
    quint64 schoolId = 0;
    quint64 courseId = 0;
    bool isAccess = false;
    bool picked = false;
    std::vector<quint64> disabled;
    QSize minimumSize;
    QString title;
    int dialogType = -1;
    QWidget *parent = nullptr;
};

} // namespace

// Most tests follow one order: put the cluster into the engine, create the page with make, open
// the cluster, queue the picker's answer, then emit the request on the bus. Results are read from
// three places: the Picker record, the dialogs listed by m_answers, and the requests or members
// seen by the loopback server and roster.
class TestGroupMemberJoin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pickerRole_data();
    void pickerRole();
    void pickerShowsTheCluster();
    void opensNothing_data();
    void opensNothing();
    void lastTab_data();
    void lastTab();
    void courseStudents_data();
    void courseStudents();
    void failedAdditionWarns_data();
    void failedAdditionWarns();
    void groupMembers();
    void goToManagementRejects();
    void classManagement_data();
    void classManagement();
    void addMemberButton_data();
    void addMemberButton();

private:
    void make(bool detachCopy = false);
    // The next dialog is the picker: recorded into picker, and answered as it says.
    void answerPicker(Picker *picker);
    QPushButton *findAddMemberButton() const;

    // Installed as a translator for the length of each test; titles and warnings are compared as
    // ID_ strings rather than as wording.
    IdTexts m_texts;
    std::unique_ptr<GroupPage> m_page;
    std::unique_ptr<ModalAnswerer> m_answers;
    // Declared before m_roster, which is built on a raw pointer to it, so that the roster is also
    // destroyed first when the members go.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassRoster> m_roster;
};

void TestGroupMemberJoin::init()
{
    MessageModelFixture::addSchool();
    QCoreApplication::installTranslator(&m_texts);
    m_server = std::make_unique<LoopbackHttpServer>();
    // Checked before the base URL is used: the engine is pointed at this server in the next step,
    // and without a listening port every request would fail for the wrong reason.
    QVERIFY(m_server->isListening());
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_roster = std::make_unique<LoopbackClassRoster>(m_server.get());
    // The roster keeps its own view of who is signed in and who teaches, apart from the cluster in
    // the engine. Here the user is a teacher of the class, so additions succeed by default;
    // failedAdditionWarns signs in somebody else to get a refusal.
    m_roster->setSignedIn(MyUid);
    m_roster->addClass(Class.id(), Teacher);
    m_roster->addMember(Class.id(), MyUid, ClusterMemberInfo::Teacher);
    m_answers = std::make_unique<ModalAnswerer>();
    addContact(Noor, true);
    addContact(Stranger, false);
}

// The page goes first, while the answerer and the server it may still reach exist. The roster goes
// before the server because it was given a pointer to it.
void TestGroupMemberJoin::cleanup()
{
    m_page.reset();
    m_answers.reset();
    m_roster.reset();
    m_server.reset();
    QCoreApplication::removeTranslator(&m_texts);
}

// Called after the clusters are in the engine and before open. With detachCopy the page is the
// detached variant, which classManagement expects to use another drawer signal.
void TestGroupMemberJoin::make(bool detachCopy)
{
    m_page = std::make_unique<GroupPage>(detachCopy);
}

// Only queues the answer; the function given to answerDialog runs later, when the dialog opens. It
// writes through the pointer, so the Picker must outlive the request that follows.
void TestGroupMemberJoin::answerPicker(Picker *picker)
{
    m_answers->answerDialog([picker](QDialog *dialog) {
        auto *join = dialog->findChild<ClusterJoinWidget *>();
        auto *frame = qobject_cast<KivCustomNormalDialog *>(dialog);
        // Any other dialog is rejected with picker->shown left false, so a wrong dialog fails the
        // test instead of passing as the picker.
        if (!join || !frame)
            return int(QDialog::Rejected);
        picker->shown = true;
        picker->role = join->role();
        // Read before chooseTab below, so this is the tab the picker opened on and not the one the
        // user moves to.
        picker->tab = join->currentIndex();
        picker->schoolId = join->schoolId();
        picker->courseId = join->courseId();
        picker->isAccess = join->isAccess();
        picker->disabled = join->disabledUsers();
        picker->minimumSize = join->minimumSize();
        picker->title = frame->titleText();
        picker->dialogType = frame->dialogType();
        picker->parent = dialog->parentWidget();
        // The result tells whether the picker took the selection. It is false for users already in
        // the cluster, and true for an empty list.
        picker->picked = join->selectUsers(picker->pick);
        join->chooseTab(picker->chooseTab);
        // Each branch presses the picker's own button and also returns the matching dialog result,
        // so the page sees both the click and the exit code agree.
        switch (picker->action) {
        case Picker::Add:
            join->clickAdd();
            return int(QDialog::Accepted);
        case Picker::GoToManagement:
            join->clickGoToManagement();
            return int(QDialog::Rejected);
        case Picker::Cancel:
            break;
        }
        join->clickCancel();
        return int(QDialog::Rejected);
    });
}

QPushButton *TestGroupMemberJoin::findAddMemberButton() const
{
    // The button has no object name, so it is recognised by that and by its maximum size of 18 by
    // 18. The first match wins; a second nameless button of that size on the page would make the
    // search ambiguous.
    for (QPushButton *button : m_page->widget()->findChildren<QPushButton *>()) {
        if (button->objectName().isEmpty() && button->maximumSize() == QSize(18, 18))
            return button;
    }
    // Callers must check for null before clicking.
    return nullptr;
}

void TestGroupMemberJoin::pickerRole_data()
{
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("lessonIdentity");
    QTest::addColumn<int>("role");

    // Ownership comes before the lesson identity: an owner gets role 0 even as a student.
    // Otherwise both teaching identities give 1, and everyone else, non-members included, gives 2.
    QTest::newRow("owner who teaches") << true << int(ClusterMemberInfo::Teacher) << 0;
    QTest::newRow("owner with the second teaching role") << true << int(ClusterMemberInfo::AssistantTeacher) << 0;
    QTest::newRow("owner as a student") << true << int(ClusterMemberInfo::Student) << 0;
    QTest::newRow("teacher") << false << int(ClusterMemberInfo::Teacher) << 1;
    QTest::newRow("second teaching role") << false << int(ClusterMemberInfo::AssistantTeacher) << 1;
    QTest::newRow("student") << false << int(ClusterMemberInfo::Student) << 2;
    QTest::newRow("auditor") << false << int(ClusterMemberInfo::Auditor) << 2;
    QTest::newRow("head of school") << false << 193 << 2;
    QTest::newRow("no member") << false << NotMember << 2;
}

void TestGroupMemberJoin::pickerRole()
{
    QFETCH(bool, owner);
    QFETCH(int, lessonIdentity);
    QFETCH(int, role);

    // The fourth argument names the owner, so the same lesson identity can be tried with the user
    // as owner and with another teacher as owner.
    addClass(Class, lessonIdentity, 0, owner ? MyUid : Teacher);
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(Class, false);
    QCOMPARE(GroupMemberJoin::pickerRole(*info, MyUid), role);
    // The role can be computed for a non-member, but the page opens no picker for one, as
    // opensNothing shows, so only the direct call is checked.
    if (lessonIdentity == NotMember)
        return;
    // The picker the page opens carries the same role.
    make();
    m_page->open(Class);
    Picker picker;
    answerPicker(&picker);
    askForPicker(Class, 0, false, false);
    QVERIFY(picker.shown);
    QCOMPARE(picker.role, role);
}

void TestGroupMemberJoin::pickerShowsTheCluster()
{
    // Must be shown before the picker is requested; it is the window expected as the dialog's
    // parent further down.
    QMainWindow main;
    main.show();
    addClass(Class, ClusterMemberInfo::Student);
    make();
    m_page->open(Class);
    Picker picker;
    answerPicker(&picker);
    askForPicker(Class, 2, false, true);
    QVERIFY(picker.shown);
    QCOMPARE(picker.schoolId, School);
    QCOMPARE(picker.courseId, Class.id());
    QCOMPARE(picker.isAccess, true);
    QCOMPARE(picker.tab, 2);
    // The disabled users are exactly the cluster's current members. The check for a non-empty list
    // that follows keeps two empty lists from passing as equal.
    QCOMPARE(picker.disabled, ContactsEngine::instance()->clusterInfo(Class, false)->vaildMmembersUID());
    QVERIFY(!picker.disabled.empty());
    QCOMPARE(picker.minimumSize, QSize(688, 568));
    QCOMPARE(picker.title, QStringLiteral("ID_ChatMessage_AddMembers"));
    QCOMPARE(picker.dialogType, 5);
    QCOMPARE(picker.parent, &main);
    // Members already in cannot be picked.
    picker = Picker();
    picker.pick = {MessageModelFixture::Peer};
    answerPicker(&picker);
    askForPicker(Class, 0, false, true);
    QVERIFY(picker.shown);
    QVERIFY(!picker.picked);
}

void TestGroupMemberJoin::opensNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("another cluster") << QStringLiteral("other");
    QTest::newRow("no cluster information") << QStringLiteral("unknown");
    QTest::newRow("the user is no member") << QStringLiteral("stranger");
    QTest::newRow("the user left after the page opened") << QStringLiteral("left");
}

void TestGroupMemberJoin::opensNothing()
{
    QFETCH(QString, situation);

    addClass(Class, situation == QLatin1String("stranger") ? NotMember : int(ClusterMemberInfo::Teacher));
    addClass(Club, ClusterMemberInfo::Student);
    // Gets a session but no cluster information, so the page can be opened on it while the engine
    // has nothing to build a picker from.
    const ClusterID unknown(804, ClusterType::Course);
    ChatEngine::instance()->addSession(Session(unknown));
    make();
    m_page->open(situation == QLatin1String("unknown") ? unknown : Class);
    // Removed only after the page is open, so membership has to be looked up when the request
    // arrives and not remembered from opening.
    if (situation == QLatin1String("left"))
        QVERIFY(ContactsEngine::instance()->removeMember(Class, MyUid));
    Picker picker;
    // Queued although no dialog is expected: should one open, it is recorded and closed, and the
    // test fails on the checks below instead of hanging in a modal loop.
    answerPicker(&picker);
    // Only the "other" row asks for a cluster different from the one the page shows. The rest ask
    // for the page's own cluster, so it is the missing information or membership that stops the
    // picker.
    askForPicker(situation == QLatin1String("other") ? Club : m_page->widget()->clusterId(), 0, false, false);
    QVERIFY(!picker.shown);
    QVERIFY(m_answers->asked(KivModal::Kind::Dialog).isEmpty());
}

void TestGroupMemberJoin::lastTab_data()
{
    QTest::addColumn<bool>("autoAction");
    QTest::addColumn<int>("stored"); // NoTab: never stored
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("chosen"); // the tab the user goes to, NoTab: none
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("storedAfter");

    // Without autoAction the picker opens on index and the stored tab is neither read nor written.
    // With it, index is ignored: the stored tab is opened, or 1 if there is none, and the tab the
    // user ends on is stored whether accepted or cancelled. Example: stored 2, index 1, user moves
    // to 0 and cancels; it opens on 2 and 0 is stored.
    QTest::newRow("asked tab, nothing stored") << false << 2 << 0 << 1 << true << 0 << 2;
    QTest::newRow("asked tab, nothing stored, cancelled") << false << NoTab << 2 << 0 << false << 2 << NoTab;
    QTest::newRow("automatic the first time: tab 1") << true << NoTab << 0 << NoTab << false << 1 << 1;
    QTest::newRow("automatic: the stored tab") << true << 2 << 0 << NoTab << true << 2 << 2;
    QTest::newRow("automatic, cancelled on another tab") << true << 2 << 1 << 0 << false << 2 << 0;
    QTest::newRow("automatic, accepted on another tab") << true << NoTab << 0 << 2 << true << 1 << 2;
}

void TestGroupMemberJoin::lastTab()
{
    QFETCH(bool, autoAction);
    QFETCH(int, stored);
    QFETCH(int, index);
    QFETCH(int, chosen);
    QFETCH(bool, accept);
    QFETCH(int, opened);
    QFETCH(int, storedAfter);

    KivSettings *settings = KivSettings::instance();
    // NoTab is not written, so the key stays absent and the first-time case is really tested.
    if (stored != NoTab)
        settings->setSetting(GroupMemberJoin::LastTabKey, stored);
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    m_page->open(Class);
    Picker picker;
    picker.chooseTab = chosen;
    picker.action = accept ? Picker::Add : Picker::Cancel;
    answerPicker(&picker);
    askForPicker(Class, index, autoAction, false);
    QVERIFY(picker.shown);
    QCOMPARE(picker.tab, opened);
    // Falls back to NoTab when the key is absent, which lets the same comparison prove that a
    // request without autoAction stored nothing.
    QCOMPARE(settings->value(GroupMemberJoin::LastTabKey, NoTab).toInt(), storedAfter);
}

void TestGroupMemberJoin::courseStudents_data()
{
    QTest::addColumn<std::vector<quint64>>("pick");
    QTest::addColumn<QStringList>("sent"); // the uids of the records sent; empty: no request

    // Users without a record drop out of the request, and a selection with none left sends no
    // request at all. Picking 2201 and 2202 therefore sends only "2201", and picking 2202 alone
    // sends nothing.
    QTest::newRow("a known user") << std::vector<quint64>{Noor} << QStringList{QString::number(Noor)};
    QTest::newRow("known and unknown") << std::vector<quint64>{Noor, Stranger} << QStringList{QString::number(Noor)};
    QTest::newRow("only unknown users") << std::vector<quint64>{Stranger} << QStringList();
    QTest::newRow("nobody") << std::vector<quint64>{} << QStringList();
}

void TestGroupMemberJoin::courseStudents()
{
    QFETCH(std::vector<quint64>, pick);
    QFETCH(QStringList, sent);

    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    m_page->open(Class);
    Picker picker;
    picker.pick = pick;
    picker.action = Picker::Add;
    answerPicker(&picker);
    askForPicker(Class, 0, false, false);
    QVERIFY(picker.picked);
    if (sent.isEmpty()) {
        // Requests arrive through the event loop, so it has to run for a while before their
        // absence means anything.
        QTest::qWait(50);
        QVERIFY(m_server->requestsTo(KivHttpManager::AddCourseStudentPath).isEmpty());
        // The one dialog is the picker: dropping unknown users gives no warning.
        QCOMPARE(m_answers->asked(KivModal::Kind::Dialog).size(), 1);
        return;
    }
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddCourseStudentPath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(KivHttpManager::AddCourseStudentPath).first();
    QCOMPARE(request.form.value(QStringLiteral("sid")), QString::number(School));
    QCOMPARE(request.form.value(QStringLiteral("course_id")), QString::number(Class.id()));
    // The students travel as JSON text inside a single form field, so the field is parsed a second
    // time.
    const QJsonArray students = QJsonDocument::fromJson(request.form.value(QStringLiteral("students")).toUtf8()).array();
    QStringList uids;
    // The uid must be a JSON string: toString gives an empty string for a number, and the
    // comparison below would fail.
    for (const QJsonValue &student : students)
        uids << student.toObject().value(QStringLiteral("uid")).toString();
    QCOMPARE(uids, sent);
    QCOMPARE(students.first().toObject().value(QStringLiteral("nickname")).toString(), QStringLiteral("Noor"));
    QCOMPARE(students.first().toObject().value(QStringLiteral("telephone")).toString(), QStringLiteral("5550101"));
    QTRY_VERIFY(m_roster->hasMember(Class.id(), Noor));
    // Leaves time for a late warning to appear before the dialogs are counted.
    QTest::qWait(50);
    // Success shows nothing beyond the picker.
    QCOMPARE(m_answers->asked(KivModal::Kind::Dialog).size(), 1);
}

void TestGroupMemberJoin::failedAdditionWarns_data()
{
    QTest::addColumn<bool>("rosterKnowsTheUser");
    QTest::addColumn<int>("httpStatus"); // 0: the service answers
    QTest::addColumn<QString>("warning");

    // The warning carries the roster's own error code in brackets, while a failed HTTP request
    // gives the general network text without one.
    QTest::newRow("the service refuses a non-member")
        << false << 0 << QStringLiteral("ID_WebProxyError_AddCourseStudent(%1)").arg(int(LoopbackClassRoster::NotMember));
    QTest::newRow("the request fails") << true << 500 << QStringLiteral("ID_WebProxyError_Network");
}

void TestGroupMemberJoin::failedAdditionWarns()
{
    QFETCH(bool, rosterKnowsTheUser);
    QFETCH(int, httpStatus);
    QFETCH(QString, warning);

    // Signs in a uid that is not on the roster. The engine still holds the user as a teacher, so
    // the picker opens as usual and only the service refuses.
    if (!rosterKnowsTheUser)
        m_roster->setSignedIn(9999);
    if (httpStatus != 0)
        m_server->failPath(KivHttpManager::AddCourseStudentPath, httpStatus);
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    m_page->open(Class);
    Picker picker;
    picker.pick = {Noor};
    picker.action = Picker::Add;
    answerPicker(&picker);
    askForPicker(Class, 0, false, false);
    // The picker is dialog 0 and the warning dialog 1. The warning follows the HTTP reply, hence
    // the retrying check.
    QTRY_COMPARE(m_answers->asked(KivModal::Kind::Dialog).size(), 2);
    const KivModal::Asked box = m_answers->asked(KivModal::Kind::Dialog).at(1);
    QCOMPARE(box.text, warning);
    QCOMPARE(box.choices.size(), 1);
    // In both rows the roster must be unchanged, so a warning does not hide an addition that went
    // through.
    QVERIFY(!m_roster->hasMember(Class.id(), Noor));
}

void TestGroupMemberJoin::groupMembers()
{
    addClass(Club, ClusterMemberInfo::Student);
    make();
    m_page->open(Club);
    QSignalSpy added(ContactsEngine::instance(), &ContactsEngine::addClusterMember);
    Picker picker;
    // Unlike for a course, the user without a record is kept here: a group addition passes plain
    // uids to the contacts engine and needs no nickname or telephone.
    picker.pick = {Noor, Stranger};
    picker.action = Picker::Add;
    answerPicker(&picker);
    askForPicker(Club, 0, false, false);
    // Read without waiting, so the engine call has to be made before the bus request returns. The
    // signal that reports the new members may come later and is awaited below.
    const QList<EngineCall> calls = ContactsEngine::instance()->recorder().calls(QStringLiteral("addClusterMembers"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.at(0).value<ClusterID>(), Club);
    QCOMPARE(calls.first().args.at(1), (QVariantList{Noor, Stranger}));
    // One 0 goes with each uid, so this list must stay as long as the list of users.
    QCOMPARE(calls.first().args.at(2), (QVariantList{0, 0}));
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.first().at(1).value<std::vector<quint64>>(), (std::vector<quint64>{Noor, Stranger}));
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(Club, false);
    QVERIFY(info->hasMember(Noor) && info->hasMember(Stranger));
    QVERIFY(m_server->requestsTo(KivHttpManager::AddCourseStudentPath).isEmpty());
}

void TestGroupMemberJoin::goToManagementRejects()
{
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    m_page->open(Class);
    QSignalSpy management(ImSignalObject::instance(), &ImSignalObject::gotoClusterManagement);
    Picker picker;
    // A user is picked on purpose: leaving for management must discard the selection, which the
    // check for no request at the end confirms.
    picker.pick = {Noor};
    picker.action = Picker::GoToManagement;
    answerPicker(&picker);
    askForPicker(Class, 0, false, false);
    QVERIFY(picker.shown);
    // The signal must not be sent while the request is still being handled; it comes from the
    // event loop afterwards. Emitting it directly would make this count 1 and fail the test.
    QCOMPARE(management.count(), 0);
    QTRY_COMPARE(management.count(), 1);
    QCOMPARE(management.first().at(0).value<ClusterID>(), Class);
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(KivHttpManager::AddCourseStudentPath).isEmpty());
}

void TestGroupMemberJoin::classManagement_data()
{
    QTest::addColumn<bool>("detached");
    QTest::addColumn<bool>("ownCluster");

    QTest::newRow("ordinary page") << false << true;
    QTest::newRow("detached page") << true << true;
    QTest::newRow("another cluster") << false << false;
}

void TestGroupMemberJoin::classManagement()
{
    QFETCH(bool, detached);
    QFETCH(bool, ownCluster);

    addClass(Class, ClusterMemberInfo::Teacher);
    make(detached);
    m_page->open(Class);
    auto *bus = ImSignalObject::instance();
    QSignalSpy drawer(bus, &ImSignalObject::signalDrawerClusterInfoWidget);
    QSignalSpy detachedDrawer(bus, &ImSignalObject::signalDrawerDetachClusterInfoWidget);
    // The page answers only for its own cluster; with Club neither drawer may open. The counts are
    // read right after the emit, so the page has to react within it.
    emit bus->signalOpenClassManagement(ownCluster ? Class : Club);
    // The condition groups as (ownCluster && !detached) ? 1 : 0, so exactly one of the two drawers
    // is expected for the page's own cluster and none for another.
    QCOMPARE(drawer.count(), ownCluster && !detached ? 1 : 0);
    QCOMPARE(detachedDrawer.count(), ownCluster && detached ? 1 : 0);
    if (!drawer.isEmpty()) {
        // The two signals lay out their arguments differently: the ordinary one has a leading bool
        // before the cluster, the detached one starts with the cluster.
        QCOMPARE(drawer.first().at(0).toBool(), false);
        QCOMPARE(drawer.first().at(1).value<ClusterID>(), Class);
        QCOMPARE(drawer.first().at(2).toBool(), true);
    }
    if (!detachedDrawer.isEmpty()) {
        QCOMPARE(detachedDrawer.first().at(0).value<ClusterID>(), Class);
        QCOMPARE(detachedDrawer.first().at(1).toBool(), true);
    }
}

void TestGroupMemberJoin::addMemberButton_data()
{
    QTest::addColumn<int>("lessonIdentity");
    QTest::addColumn<bool>("courseAttributes");
    QTest::addColumn<bool>("asked");

    QTest::newRow("a member of a course") << int(ClusterMemberInfo::Student) << true << true;
    QTest::newRow("without course attributes") << int(ClusterMemberInfo::Student) << false << false;
    QTest::newRow("no member") << NotMember << true << false;
}

void TestGroupMemberJoin::addMemberButton()
{
    QFETCH(int, lessonIdentity);
    QFETCH(bool, courseAttributes);
    QFETCH(bool, asked);

    addClass(Class, lessonIdentity);
    // everyoneCanJoin is true in every row, so the outcome depends only on the course attributes
    // and on the user's membership.
    changeCluster(Class, [courseAttributes](ClusterInfo &info) {
        info.hasCourseAttr = courseAttributes;
        info.everyoneCanJoin = true;
    });
    make();
    m_page->open(Class);
    QSignalSpy requests(ImSignalObject::instance(), &ImSignalObject::openClusterJoinWidget);
    QPushButton *button = findAddMemberButton();
    QVERIFY(button);
    // The button is hidden in every row, yet click() still works: it needs an enabled button, not
    // a visible one. The conditions therefore have to be checked in the click's handling and not
    // only through visibility.
    QVERIFY(button->isHidden());
    button->click();
    // Nothing may be emitted within the click itself; the request comes from the event loop, which
    // the wait below lets run.
    QCOMPARE(requests.count(), 0);
    QTest::qWait(20);
    QCOMPARE(requests.count(), asked ? 1 : 0);
    if (asked) {
        const QList<QVariant> request = requests.first();
        QCOMPARE(request.at(0).value<ClusterID>(), Class);
        // The arguments after the cluster are the tab index 0, autoAction off and isAccess on, so
        // the button does not touch the stored last tab.
        QCOMPARE(request.mid(1), (QList<QVariant>{0, false, true}));
        // The page's own handler took the request: the picker opened.
        QCOMPARE(m_answers->asked(KivModal::Kind::Dialog).size(), 1);
    }
}

QTEST_MAIN(TestGroupMemberJoin)
#include "tst_groupmemberjoin.moc"
