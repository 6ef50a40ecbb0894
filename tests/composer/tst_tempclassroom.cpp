// The temporary classroom started from a chat: the button's forbidden look, the composer's
// tests before it, the student check, the settings and create requests of the service, the
// form of course conversations and what is posted after a creation; and the public class
// whose students are added before its meeting is posted.
#include "ClusterBuilder.h"
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/composer/ChatPublicClass.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/ChatTempClassroom.h>
#include <KivChat/composer/CreateTmpClassroomWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivSearchLineEdit.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

const ClusterID Course(701, ClusterType::Course);
// A second course, so that a switch can stay within the same conversation type.
const ClusterID OtherCourse(702, ClusterType::Course);
constexpr quint64 School = 1; // the fixture's school
constexpr quint64 Owner = 2001;
// A is larger than B, so choosing A before B is not the order of their uids. The release tests use
// this to tell sorted mentions from mentions in the order chosen.
constexpr quint64 A = 20;
constexpr quint64 B = 10;
constexpr quint64 PeerUid = 1001;

// As functions these read the manager's strings when called, after static initialisation is over,
// and so don't depend on the order in which source files are initialised.
const QString &settingsPath() { return KivHttpManager::TemporaryClassroomSettingNewPath; }
const QString &olderSettingsPath() { return KivHttpManager::TemporaryClassroomSettingPath; }
const QString &createPath() { return KivHttpManager::CreateTemporaryClassroomPath; }

// Builds the service's envelope: the error number in error_info and the payload in data. The
// number 1 means success here, and any other number the tests send is a failure. The error text is
// a fixed "x", so a dialog that showed the service's own words would not match the expected text.
QByteArray answer(int errorNo, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error_info"),
                                      QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "x"}}},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// Two modes with different numbers, so a test can tell which one was read: 7 on stage and 2700
// seconds online, 30 and 5400 in wisdom mode. There is no SID here, so creations in courses and
// groups have to take the school from the conversation.
const QJsonObject CourseSettings{
    {QStringLiteral("onlineMode"), QJsonObject{{QStringLiteral("onStageCount"), 7}, {QStringLiteral("classroomTimeLength"), 2700}}},
    {QStringLiteral("wisdomMode"), QJsonObject{{QStringLiteral("onStageCount"), 30}, {QStringLiteral("classroomTimeLength"), 5400}}}};
// The flat form, with the values at the top level and a SID of its own. 88 differs from the
// fixture's school, so a creation that carries 88 took it from this reply.
const QJsonObject OneToOneSettings{{QStringLiteral("SID"), "88"},
                                   {QStringLiteral("onStageCount"), 2},
                                   {QStringLiteral("classroomTimeLength"), 1800}};
// Ids arrive as text and times as numbers. The CID 90001 is the value the posted message has to
// carry on.
const QJsonObject Created{{QStringLiteral("StartTime"), 1772442000},
                          {QStringLiteral("PrelectTimeLength"), 2700},
                          {QStringLiteral("SID"), "1"},
                          {QStringLiteral("CourseID"), "701"},
                          {QStringLiteral("CID"), "90001"}};

// Gives expected member lists in the same compact form as the request field. QJsonObject keeps its
// keys sorted, so the strings can be compared directly.
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonObject person(quint64 uid, const QString &name)
{
    // The uid is written as text. A JSON number is read as a double by many parsers and would lose
    // digits of a large 64-bit id.
    return QJsonObject{{QStringLiteral("uid"), QString::number(uid)}, {QStringLiteral("nickname"), name}};
}

// The course with the user in a role, its owner and two students A and B.
void addCourse(const ClusterID &id, int myIdentity, bool attributesKnown = true, bool studentsForbidden = false,
               quint64 courseAttr = 0)
{
    ClusterInfo info = makeCluster(id, Owner,
                                   {{Owner, QStringLiteral("Owner"), ClusterMemberInfo::Teacher},
                                    {A, QStringLiteral("A"), ClusterMemberInfo::Student},
                                    {B, QStringLiteral("B"), ClusterMemberInfo::Student},
                                    {Me, QStringLiteral("Me"), myIdentity}});
    // With this false the composer can't judge from the record and asks the course engine instead.
    // The two prohibitions are separate: disableCreateTempClass is tested on a press and answered
    // with a dialog, while the bits in courseAttr give the button its forbidden look.
    info.hasCourseAttr = attributesKnown;
    info.disableCreateTempClass = studentsForbidden;
    info.courseAttr = courseAttr;
    ContactsEngine::instance()->addCluster(info);
}

void addPeer()
{
    addCluster(Peer, PeerUid, {{Me, QStringLiteral("Me")}, {PeerUid, QStringLiteral("Peer")}});
}

void addGroup(const ClusterID &id)
{
    // The user is added without a role and is not the owner, so group tests run as a plain member.
    addCluster(id, Owner, {{Owner, QStringLiteral("Owner"), ClusterMemberInfo::Teacher}, {Me, QStringLiteral("Me")}});
}

QString field(const LoopbackHttpRequest &request, const char *key)
{
    // A field that was not sent reads as an empty string, the same as one sent empty. A test that
    // expects an empty value therefore accepts both.
    return request.form.value(QLatin1String(key));
}

QStringList dialogTexts(const ModalAnswerer &modal)
{
    QStringList texts;
    for (const KivModal::Asked &asked : modal.asked())
        texts << asked.text;
    return texts;
}

// The next dialog is the form: it is checked, then given a name and members and confirmed,
// or cancelled.
struct FormAnswer
{
    bool confirm = true;
    QString name;                  // typed in place of the default, unless null
    // With no members and everyone left false the picker is not opened at all, which is how a test
    // invites nobody.
    std::vector<quint64> members;  // chosen in the picker
    bool everyone = false;         // everyone chosen in the picker
    // Runs after the name and members are set and just before the create button is clicked, so a
    // test can change the conversation while the form is still open.
    std::function<void()> beforeCreate;
};

FormAnswer cancelForm()
{
    FormAnswer answer;
    answer.confirm = false;
    return answer;
}

FormAnswer confirmForm(const QString &name, const std::vector<quint64> &members = {}, bool everyone = false)
{
    // Confirming is the default of the struct. A null name keeps the form's proposed name, while
    // an empty one that is not null would clear it.
    FormAnswer answer;
    answer.name = name;
    answer.members = members;
    answer.everyone = everyone;
    return answer;
}

// Filled from inside the dialog's handler. shown stays false when no form came up, which some
// tests check for.
struct FormSeen
{
    bool shown = false;
    QString title;
    QString subTitle;
};

// Prepares the answer before the press that opens the dialog. The form is copied into the handler,
// but modal and seen are held by reference and have to outlive the whole run; the tests declare
// them in the same function as the press.
void answerForm(ModalAnswerer &modal, FormSeen &seen, const FormAnswer &form)
{
    modal.answerDialog([&modal, &seen, form](QDialog *dialog) {
        auto *frame = qobject_cast<KivCustomNormalDialog *>(dialog);
        auto *widget = dialog->findChild<CreateTmpClassroomWidget *>();
        // Some other dialog, such as an error message, is rejected and leaves seen untouched, so
        // it can't pass for the form.
        if (!frame || !widget)
            return int(QDialog::Rejected);
        // Recorded before the decision to cancel, so a cancelled form still reports its title and
        // subtitle.
        seen.shown = true;
        seen.title = frame->titleText();
        seen.subTitle = frame->subTitleText();
        if (!form.confirm)
            return int(QDialog::Rejected);
        if (!form.name.isNull()) {
            // The proposed name has to go first, since typing would otherwise add to it. Key
            // clicks take the same path as a user's input, including the signals of the line edit.
            widget->findChild<KivSearchLineEdit *>()->clear();
            QTest::keyClicks(widget->findChild<KivSearchLineEdit *>(), form.name);
        }
        if (!form.members.empty() || form.everyone) {
            // The picker opens from inside the form, so its answer is registered here, before the
            // call below that opens it.
            modal.answerDialog([form](QDialog *picker) {
                auto *tool = picker->findChild<ContactsSelectViewModel *>();
                if (form.everyone)
                    tool->selectAll(true);
                else
                    tool->selectUsers(form.members);
                tool->clickOk();
                return picker->result();
            });
            widget->createContactsSelectWidget();
        }
        if (form.beforeCreate)
            form.beforeCreate();
        // The create button is known by its accessible name. The returned result then shows
        // whether the click closed the form as accepted; without a matching button nothing is
        // clicked and the dialog keeps the result it had.
        for (QPushButton *button : widget->findChildren<QPushButton *>()) {
            if (button->accessibleName() == QLatin1String("btnCreate"))
                button->click();
        }
        return dialog->result();
    });
}

} // namespace

// Lets QVariant hold the type, which addColumn and QFETCH need for the member lists. It has to
// stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(std::vector<quint64>)

class TestTempClassroom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void forbiddenLookByRole_data();
    void forbiddenLookByRole();
    void forbiddenPressDoesNothing();
    void strangerAndMuted_data();
    void strangerAndMuted();
    void settingsFields_data();
    void settingsFields();
    void studentCheck_data();
    void studentCheck();
    void studentCheckAfterComposerGone();
    void settingsFailures_data();
    void settingsFailures();
    void groupReplyAfterSwitchDropped();
    void formOverTheSettings_data();
    void formOverTheSettings();
    void formCancelledCreatesNothing();
    void createArguments_data();
    void createArguments();
    void releaseTexts_data();
    void releaseTexts();
    void createFailurePostsNothing();
    void oneToOneWithoutMembershipEnablesTheButton_data();
    void oneToOneWithoutMembershipEnablesTheButton();
    void releaseForgotten_data();
    void releaseForgotten();
    void oneToOneReplyAfterSwitchDropped();
    void formConfirmedAfterSwitchDropped();

    void publicClassFields_data();
    void publicClassFields();
    void publicClassStudentsAndUids();
    void publicClassRunsKeepTheirOwnContent();
    void publicClassFailures_data();
    void publicClassFailures();

private:
    QAbstractButton *tempButton() const { return button(m_composer.get(), QStringLiteral("btnTempClass")); }
    void press() { tempButton()->click(); }
    // Assigning the new composer destroys the previous one, so a test has one at a time.
    void open(const ClusterID &id) { m_composer = openComposer(id); }
    // The flow object is looked up below the composer on each call, so no pointer to it survives
    // the composer.
    ChatTempClassroom *flow() const { return m_composer->findChild<ChatTempClassroom *>(); }
    // Whether exactly count requests to the path came (waiting for them).
    bool waitFor(const QString &path, int count = 1);
    // The first request to the path (an empty one when none came).
    LoopbackHttpRequest firstTo(const QString &path);

    // Members are destroyed in reverse order, so even without cleanup the composer would go before
    // the server it talks to.
    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ChatSendWidget> m_composer;
};

void TestTempClassroom::initTestCase()
{
    // Texts then appear as their ids with the arguments in brackets, such as
    // "ID_WebProxyError_CreateTemporaryClassroom(5)". Expected texts stay independent of wording
    // and still show the numbers that were passed.
    QCoreApplication::installTranslator(&m_texts);
}

void TestTempClassroom::init()
{
    EngineFixture::reset();
    // A new server for each test and row starts with an empty list of requests, so counts are
    // never those of an earlier row.
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    const QString base = m_server->baseUrl().toString();
    // The address belongs to the server just made, so the engine has to be told again each time.
    CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Hold);
    // Successful answers for each path the flows use. A test that needs a failure or another form
    // sets its own reply before it presses the button.
    m_server->setReply(settingsPath(), answer(1, CourseSettings));
    m_server->setReply(olderSettingsPath(), answer(1, OneToOneSettings));
    m_server->setReply(createPath(), answer(1, Created));
    m_server->setReply(KivHttpManager::AddClassStudentPath, answer(1));
}

void TestTempClassroom::cleanup()
{
    // The composer goes before the server, so that requests broken off by the server's end find no
    // composer to report to.
    m_composer.reset();
    // Requests held by the service end with it.
    m_server.reset();
    // Runs the event loop briefly, so that closed connections are dealt with in this test and not
    // in the next.
    QTest::qWait(20);
    settle();
}

bool TestTempClassroom::waitFor(const QString &path, int count)
{
    // Waits up to five seconds for at least count requests and then demands exactly that number:
    // with count 1, two requests end the wait but give false. A surplus request that comes after
    // the return is not noticed here, which is why tests for silence wait a little longer.
    return QTest::qWaitFor([&]() { return m_server->requestsTo(path).size() >= count; }, 5000)
           && m_server->requestsTo(path).size() == count;
}

LoopbackHttpRequest TestTempClassroom::firstTo(const QString &path)
{
    // The result is not needed: if nothing came, the empty request below has empty fields and the
    // caller's comparisons fail, where first on an empty list would be undefined.
    waitFor(path);
    const QList<LoopbackHttpRequest> requests = m_server->requestsTo(path);
    return requests.isEmpty() ? LoopbackHttpRequest() : requests.first();
}

// ---- The button ----

void TestTempClassroom::forbiddenLookByRole_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<quint64>("attributes");
    QTest::addColumn<bool>("forbidden");
    // Each bit binds one side. The assistant teacher counts with the teachers, and a student is
    // untouched by the teachers' bit.
    const quint64 teachers = ClusterInfo::ForbidTeacherTempClassBit;
    const quint64 students = ClusterInfo::ForbidStuTempClassBit;
    QTest::newRow("teacher, teachers forbidden") << int(ClusterMemberInfo::Teacher) << teachers << true;
    QTest::newRow("assistant, teachers forbidden") << int(ClusterMemberInfo::AssistantTeacher) << teachers << true;
    QTest::newRow("teacher, students forbidden") << int(ClusterMemberInfo::Teacher) << students << false;
    QTest::newRow("student, students forbidden") << int(ClusterMemberInfo::Student) << students << true;
    QTest::newRow("student, teachers forbidden") << int(ClusterMemberInfo::Student) << teachers << false;
    QTest::newRow("student, nothing forbidden") << int(ClusterMemberInfo::Student) << quint64(0) << false;
}

void TestTempClassroom::forbiddenLookByRole()
{
    QFETCH(int, identity);
    QFETCH(quint64, attributes);
    QFETCH(bool, forbidden);
    addCourse(Course, identity, true, false, attributes);
    open(Course);
    settle();
    // The spy starts after the composer has settled, so signals sent while it opened are not
    // counted as a result of hovering.
    QSignalSpy tips(m_composer.get(), &ChatSendWidget::forbitTempClassTip);
    QAbstractButton *button = tempButton();
    QCOMPARE(button->cursor().shape(), forbidden ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    QCOMPARE(button->styleSheet().contains(QLatin1String("tempClass_disabled.svg")), forbidden);
    // Forbidden shows in the cursor and the style sheet only. The button stays enabled, so a press
    // still reaches the code and has to be refused there.
    QVERIFY(button->isEnabled());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    // The composer watches the button and the whole application: it may hear an event twice.
    QCOMPARE(tips.isEmpty(), !forbidden);
    // Entering has to announce the tip with true and leaving has to end it with false. Only the
    // first and last signals are read, so repeats between them do no harm.
    if (forbidden) {
        QCOMPARE(tips.first().at(0).toBool(), true);
        QCOMPARE(tips.last().at(0).toBool(), false);
    }
}

void TestTempClassroom::forbiddenPressDoesNothing()
{
    addCourse(Course, ClusterMemberInfo::Student, true, false, ClusterInfo::ForbidStuTempClassBit);
    open(Course);
    ModalAnswerer modal;
    press();
    settle();
    // A request that must not come can't be waited for, so the event loop gets 50 ms in which a
    // wrong one would show up.
    QTest::qWait(50);
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(modal.asked().isEmpty());
    // The role changes: the look follows the record.
    addCourse(Course, ClusterMemberInfo::Student, true, false, 0);
    settle();
    QVERIFY(!flow()->isForbidden());
}

void TestTempClassroom::strangerAndMuted_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("outside the group") << false;
    QTest::newRow("muted in the group") << true;
}

void TestTempClassroom::strangerAndMuted()
{
    QFETCH(bool, muted);
    if (muted) {
        // This row makes the user a muted member; the other one leaves the user out of the member
        // list altogether.
        ClusterMemberInfo mine;
        mine.id = Me;
        mine.isMute = true;
        ContactsEngine::instance()->addCluster(ClusterBuilder(Group).owner(Owner).school(School).member(Owner).member(mine));
    } else {
        ContactsEngine::instance()->addCluster(ClusterBuilder(Group).owner(Owner).school(School).member(Owner));
    }
    open(Group);
    ModalAnswerer modal;
    press();
    settle();
    // The two refusals take different ways: an outsider is reported to the engine without a
    // dialog, a muted member gets a dialog without that call. Neither reaches the service.
    const QList<EngineCall> notified = ChatEngine::instance()->recorder().calls(QStringLiteral("notifyStrangerAction"));
    QCOMPARE(notified.size(), muted ? 0 : 1);
    QCOMPARE(modal.asked().size(), muted ? 1 : 0);
    if (muted)
        QCOMPARE(modal.asked().first().text, QStringLiteral("ID_NewChat_PleaseUnmuteRetry"));
    QTest::qWait(50);
    QVERIFY(m_server->requests().isEmpty());
}

// ---- Settings ----

void TestTempClassroom::settingsFields_data()
{
    QTest::addColumn<ClusterID>("cid");
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("members");
    // In a one-to-one chat the SID is the user's own uid, the course is 0 and both people are
    // listed. A course sends its school and course id and lists the user alone.
    QTest::newRow("one-to-one") << Peer << QString::number(Me) << "2" << "0"
                                << compact({person(Me, "Me"), person(PeerUid, "Peer")});
    QTest::newRow("course") << Course << QString::number(School) << "3" << "701" << compact({person(Me, "Me")});
}

void TestTempClassroom::settingsFields()
{
    QFETCH(ClusterID, cid);
    QFETCH(QString, sid);
    QFETCH(QString, type);
    QFETCH(QString, course);
    QFETCH(QString, members);
    addPeer();
    addCourse(Course, ClusterMemberInfo::Teacher);
    // The service keeps the request without answering, so the button's disabled state lasts until
    // it is checked at the end.
    m_server->holdPath(settingsPath());
    open(cid);
    press();
    const LoopbackHttpRequest request = firstTo(settingsPath());
    QCOMPARE(field(request, "SID"), sid);
    QCOMPARE(field(request, "temporaryClassroomType"), type);
    QCOMPARE(field(request, "clientCourseId"), course);
    QCOMPARE(field(request, "teacherUID"), QString::number(Me));
    QCOMPARE(field(request, "members"), members);
    // Disabled while the request is outstanding.
    QVERIFY(!tempButton()->isEnabled());
}

void TestTempClassroom::studentCheck_data()
{
    QTest::addColumn<bool>("attributesKnown");
    QTest::addColumn<bool>("forbidden");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("goesOn");
    // The same rule is tested against two sources, the attributes in the conversation's record and
    // the course information asked for on demand. A prohibition stops plain students; teachers,
    // assistants and the owner pass, even an owner whose role is student.
    QTest::newRow("attributes: allowed") << true << false << int(ClusterMemberInfo::Student) << false << true;
    QTest::newRow("attributes: student refused") << true << true << int(ClusterMemberInfo::Student) << false << false;
    QTest::newRow("attributes: teacher") << true << true << int(ClusterMemberInfo::Teacher) << false << true;
    QTest::newRow("attributes: owner") << true << true << int(ClusterMemberInfo::Student) << true << true;
    QTest::newRow("course: allowed") << false << false << int(ClusterMemberInfo::Student) << false << true;
    QTest::newRow("course: student refused") << false << true << int(ClusterMemberInfo::Student) << false << false;
    QTest::newRow("course: assistant") << false << true << int(ClusterMemberInfo::AssistantTeacher) << false << true;
}

void TestTempClassroom::studentCheck()
{
    QFETCH(bool, attributesKnown);
    QFETCH(bool, forbidden);
    QFETCH(int, identity);
    QFETCH(bool, owner);
    QFETCH(bool, goesOn);
    // For the owner row the user becomes the owner but keeps the student role, so only ownership
    // can let the press through.
    ClusterInfo info = makeCluster(Course, owner ? Me : Owner,
                                   {{Owner, QStringLiteral("Owner"), ClusterMemberInfo::Teacher},
                                    {Me, QStringLiteral("Me"), identity}});
    info.hasCourseAttr = attributesKnown;
    // The prohibition is put in the one source that should be consulted, while the other says
    // allowed. A check that read the wrong source would let the student go on and fail the row.
    info.disableCreateTempClass = attributesKnown && forbidden;
    ContactsEngine::instance()->addCluster(info);
    CourseInfo course;
    course.schoolId = School;
    course.courseId = Course.id();
    course.disableCreateTempClass = !attributesKnown && forbidden;
    CourseEngine::instance()->setCourseInfo(course);
    // Held because the test ends at the settings request: an answer would open the form.
    m_server->holdPath(settingsPath());
    open(Course);
    ModalAnswerer modal;
    press();
    if (goesOn) {
        QVERIFY(waitFor(settingsPath()));
        QVERIFY(modal.asked().isEmpty());
    } else {
        // Retried because the answer may come through the course engine after the press has
        // returned. The button has to be enabled again after a refusal.
        QTRY_COMPARE(modal.asked().size(), 1);
        QCOMPARE(modal.asked().first().text, QStringLiteral("ID_ChatSend_NoAllowStudentsInitiateTempClassrooms"));
        QTest::qWait(50);
        QVERIFY(m_server->requestsTo(settingsPath()).isEmpty());
        QVERIFY(tempButton()->isEnabled());
    }
    // The course is asked for once when the record lacks the attributes, and not at all when it
    // has them.
    QCOMPARE(CourseEngine::instance()->recorder().calls(QStringLiteral("requestCourseInfo")).size(),
             attributesKnown ? 0 : 1);
}

void TestTempClassroom::studentCheckAfterComposerGone()
{
    addCourse(Course, ClusterMemberInfo::Student, false);
    open(Course);
    ModalAnswerer modal;
    press();
    // The attributes are unknown, so the press has just asked for the course. Destroying the
    // composer before settle means that answer finds nobody, and it must neither open a dialog nor
    // go on to the service.
    m_composer.reset();
    settle();
    QTest::qWait(50);
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(modal.asked().isEmpty());
}

void TestTempClassroom::settingsFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    // The remaining time comes in seconds and is shown in minutes: 600 becomes 10. Without it a
    // text without a number is used, and a reply that can't be parsed counts as error number 0.
    QTest::newRow("errno 370 tells the time left")
        << answer(370, {{QStringLiteral("remainingTime"), 600}}) << "ID_WebProxyError_TempClassroomRunningFor(10)";
    QTest::newRow("errno 370 without a time") << answer(370) << "ID_WebProxyError_TempClassroomRunning";
    QTest::newRow("another errno") << answer(5) << "ID_WebProxyError_CreateTemporaryClassroom(5)";
    QTest::newRow("not JSON") << QByteArray("<html>") << "ID_WebProxyError_CreateTemporaryClassroom(0)";
}

// Whatever goes wrong with the settings, the user gets one dialog, the button works again and no
// creation is requested.
void TestTempClassroom::settingsFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    addCourse(Course, ClusterMemberInfo::Teacher);
    m_server->setReply(settingsPath(), reply);
    open(Course);
    ModalAnswerer modal;
    press();
    QTRY_COMPARE(modal.asked().size(), 1);
    QCOMPARE(modal.asked().first().text, text);
    QVERIFY(tempButton()->isEnabled());
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
}

void TestTempClassroom::groupReplyAfterSwitchDropped()
{
    addGroup(Group);
    addGroup(Other);
    open(Group);
    ChatSendWidget *composer = m_composer.get();
    // The answerer runs when the request has arrived and before its reply is sent, so the switch
    // falls exactly between the two. The reply then belongs to a conversation the composer has
    // left.
    m_server->setAnswerer(settingsPath(), [composer](const LoopbackHttpRequest &) {
        composer->setCluster(Other);
        return answer(1, CourseSettings);
    });
    ModalAnswerer modal;
    press();
    QVERIFY(waitFor(settingsPath()));
    // The button has to come back even though the reply is dropped; otherwise the new conversation
    // would be stuck with a disabled one.
    QTRY_VERIFY(tempButton()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
    QCOMPARE(dialogTexts(modal), QStringList());
}

// ---- The form ----

void TestTempClassroom::formOverTheSettings_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subTitle");
    // The title gives minutes and the subtitle the places beside the teacher: 2700 seconds make
    // 45, and 7 on stage make 1V6.
    QTest::newRow("online mode") << CourseSettings << "ID_ChatSend_TemporaryClassDefauleName(45)" << "1V6";
    // The two modes stay in the reply and flat values are added on top. The flat ones win, and
    // they may be text: "1200" gives 20 minutes and "4" gives 1V3.
    QJsonObject flat = CourseSettings;
    flat.insert(QStringLiteral("SID"), "1");
    flat.insert(QStringLiteral("onStageCount"), "4");
    flat.insert(QStringLiteral("classroomTimeLength"), "1200");
    QTest::newRow("the flat form wins") << flat << "ID_ChatSend_TemporaryClassDefauleName(20)" << "1V3";
    // Values that are no numbers read as 0 and are not refused, so the title says 0 minutes and
    // the subtitle becomes 0 less 1.
    QTest::newRow("counts that are no numbers")
        << QJsonObject{{QStringLiteral("onlineMode"), QJsonObject{{QStringLiteral("onStageCount"), "many"},
                                                                   {QStringLiteral("classroomTimeLength"), true}}}}
        << "ID_ChatSend_TemporaryClassDefauleName(0)" << "1V-1";
}

void TestTempClassroom::formOverTheSettings()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QString, title);
    QFETCH(QString, subTitle);
    addCourse(Course, ClusterMemberInfo::Teacher);
    m_server->setReply(settingsPath(), answer(1, settings));
    open(Course);
    ModalAnswerer modal;
    FormSeen seen;
    // Cancelling is enough here, because the title and subtitle are taken before the form is
    // answered.
    answerForm(modal, seen, cancelForm());
    press();
    QTRY_VERIFY(seen.shown);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.subTitle, subTitle);
    QTRY_VERIFY(tempButton()->isEnabled());
}

void TestTempClassroom::formCancelledCreatesNothing()
{
    addCourse(Course, ClusterMemberInfo::Teacher);
    open(Course);
    ModalAnswerer modal;
    FormSeen seen;
    answerForm(modal, seen, cancelForm());
    press();
    QTRY_VERIFY(seen.shown);
    QTRY_VERIFY(tempButton()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
    // A cancelled form must not store its mode either. The key is written when a creation is
    // confirmed, as createArguments checks for the course.
    QVERIFY(!KivSettings::instance()->value(ChatTempClassroom::ModeSettingKey).isValid());
}

// ---- The creation ----

void TestTempClassroom::createArguments_data()
{
    QTest::addColumn<ClusterID>("cid");
    QTest::addColumn<bool>("older");
    QTest::addColumn<QStringList>("fields"); // SID, course, type, on stage, name, mode, length, members
    const QString me = compact({person(Me, "Me")});
    const QString pair = compact({person(Me, "Me"), person(PeerUid, "Peer")});
    // The form's values win for a course: the typed name loses its surrounding spaces, and 7 and
    // 2700 are the online mode's numbers, sent with mode 1.
    QTest::newRow("course, from the form")
        << Course << false << QStringList{"1", "701", "1", "7", "Revision", "1", "2700", me};
    // A group shows no form. The name is put together from the user's name and a text, "Me"
    // followed by the id, and the numbers are those of the wisdom mode, sent with mode 0.
    QTest::newRow("group, the wisdom mode")
        << Group << false
        << QStringList{"1", "501", "1", "30", "MeID_ChatSend_SomeOneTemporaryClassroom", "0", "5400", me};
    QTest::newRow("one-to-one") << Peer << false << QStringList{"88", "0", "2", "2", QString(), "1", "1800", pair};
    // The older path takes the same SID and count from its reply but carries no mode and no
    // length, although the reply contains 1800 seconds.
    QTest::newRow("one-to-one, the older path")
        << Peer << true << QStringList{"88", "0", "2", "2", QString(), QString(), QString(), pair};
}

void TestTempClassroom::createArguments()
{
    QFETCH(ClusterID, cid);
    QFETCH(bool, older);
    QFETCH(QStringList, fields);
    addCourse(Course, ClusterMemberInfo::Teacher);
    addGroup(Group);
    addPeer();
    if (cid == Peer)
        m_server->setReply(settingsPath(), answer(1, OneToOneSettings));
    // Held because the test looks at the request alone; an answer would start the posting that
    // other tests cover.
    m_server->holdPath(createPath());
    open(cid);
    ModalAnswerer modal;
    FormSeen seen;
    // Registered for each row, though only the course opens a form. The check of seen.shown below
    // proves that the others go to the creation without one.
    answerForm(modal, seen, confirmForm(QStringLiteral("  Revision ")));
    // No button leads to the older path in this test, so its slot is called by name through the
    // meta-object.
    if (older)
        QMetaObject::invokeMethod(flow(), "onTmpClassroomCreateClicked");
    else
        press();
    const LoopbackHttpRequest request = firstTo(createPath());
    QCOMPARE(seen.shown, cid == Course);
    QCOMPARE(m_server->requestsTo(olderSettingsPath()).size(), older ? 1 : 0);
    QCOMPARE(field(request, "SID"), fields.at(0));
    QCOMPARE(field(request, "clientCourseId"), fields.at(1));
    QCOMPARE(field(request, "temporaryClassroomType"), fields.at(2));
    QCOMPARE(field(request, "teacherUID"), QString::number(Me));
    QCOMPARE(field(request, "onStageCount"), fields.at(3));
    QCOMPARE(field(request, "tmpClassroomName"), fields.at(4));
    QCOMPARE(field(request, "tmpClassroomMode"), fields.at(5));
    QCOMPARE(field(request, "classroomTimeLength"), fields.at(6));
    QCOMPARE(field(request, "members"), fields.at(7));
    // Only checked for not being empty: no row gives a value to compare it with.
    QVERIFY(!field(request, "track").isEmpty());
    if (cid == Course)
        QCOMPARE(KivSettings::instance()->value(ChatTempClassroom::ModeSettingKey).toInt(), 1);
}

void TestTempClassroom::releaseTexts_data()
{
    QTest::addColumn<bool>("everyone");
    QTest::addColumn<std::vector<quint64>>("members");
    QTest::addColumn<bool>("demoted"); // the user is a student by the time the classroom is made
    QTest::addColumn<QString>("release");
    // Everyone is a single mention with no list of uids. Chosen members are named one by one, and
    // choosing nobody sends no second message at all.
    QTest::newRow("everyone") << true << std::vector<quint64>{} << false << "text @ID_all | quote 0 | mentions 0";
    // A and B are given as 20 and 10, but both the names and the mentions come out by uid: B
    // first, then A.
    QTest::newRow("two members by uid") << false << std::vector<quint64>{A, B} << false
                                        << "text @B  @A   | quote 0 | mentions 10,20";
    QTest::newRow("nobody") << false << std::vector<quint64>{} << false << QString();
    // Everyone was chosen by ticking every member: they are named instead.
    QTest::newRow("everyone, no longer the user's to invite")
        << true << std::vector<quint64>{} << true << "text @B  @A  @Owner   | quote 0 | mentions 10,20,2001";
}

void TestTempClassroom::releaseTexts()
{
    QFETCH(bool, everyone);
    QFETCH(std::vector<quint64>, members);
    QFETCH(bool, demoted);
    QFETCH(QString, release);
    addCourse(Course, ClusterMemberInfo::Teacher);
    // The role changes when the creation request arrives, after the form was confirmed by a
    // teacher. The release is therefore written under a different role than the one that chose
    // everyone, and the user is not among those named.
    if (demoted)
        m_server->setAnswerer(createPath(), [](const LoopbackHttpRequest &) {
            addCourse(Course, ClusterMemberInfo::Student);
            return answer(1, Created);
        });
    open(Course);
    ModalAnswerer modal;
    FormSeen seen;
    FormAnswer form = confirmForm(QStringLiteral("Revision"), members, everyone);
    answerForm(modal, seen, form);
    press();
    // The classroom message comes first and the release follows, so the parts are read only once
    // the button is enabled again.
    QTRY_VERIFY(!sentParts(Course).isEmpty());
    QTRY_VERIFY(tempButton()->isEnabled());
    const QStringList parts = sentParts(Course);
    // The first part has the shape "content 2 {...} | quote 0". The first section drops the two
    // leading words and the second cuts at the separator, which leaves the JSON.
    const QJsonObject content =
        QJsonDocument::fromJson(parts.first().section(QLatin1Char(' '), 2).section(QStringLiteral(" | "), 0, 0).toUtf8())
            .object();
    QVERIFY(parts.first().startsWith(QStringLiteral("content 2 {")));
    QCOMPARE(content.value(QStringLiteral("CID")).toString(), QStringLiteral("90001"));
    QCOMPARE(content.value(QStringLiteral("tmpClassroomName")).toString(), QStringLiteral("Revision"));
    QCOMPARE(content.value(QStringLiteral("onStageCount")).toInt(), 7);
    QCOMPARE(content.value(QStringLiteral("tmpClassroomMode")).toInt(), 1);
    // Everything after the classroom message has to be the release. With nobody invited the join
    // gives an empty string, which equals the null one in the data.
    QCOMPARE(parts.mid(1).join(QLatin1Char('\n')), release);
}

void TestTempClassroom::createFailurePostsNothing()
{
    addCourse(Course, ClusterMemberInfo::Teacher);
    m_server->setReply(createPath(), answer(9));
    open(Course);
    ModalAnswerer modal;
    FormSeen seen;
    // A member is chosen, so a release would be due. After the failure neither it nor the
    // classroom message may be posted.
    answerForm(modal, seen, confirmForm(QStringLiteral("Revision"), {A}));
    press();
    QTRY_VERIFY(dialogTexts(modal).contains(QStringLiteral("ID_WebProxyError_CreateTemporaryClassroom(9)")));
    QVERIFY(tempButton()->isEnabled());
    QVERIFY(sentParts(Course).isEmpty());
}

// ---- Mends ----

void TestTempClassroom::oneToOneWithoutMembershipEnablesTheButton_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("older");
    QTest::newRow("no record") << false << false;
    QTest::newRow("not a member") << true << false;
    QTest::newRow("no record, the older path") << false << true;
}

void TestTempClassroom::oneToOneWithoutMembershipEnablesTheButton()
{
    QFETCH(bool, record);
    QFETCH(bool, older);
    // A record exists but lists two other people, so the user's own entry is missing. The other
    // rows have no record at all.
    if (record)
        addCluster(Peer, PeerUid, {{PeerUid, QStringLiteral("Peer")}, {1002, QStringLiteral("Someone")}});
    open(Peer);
    // The older path asks for its settings before it finds that the user is not there, so the test
    // waits for that request first. In each row the button ends enabled and nothing is created.
    if (older) {
        QMetaObject::invokeMethod(flow(), "onTmpClassroomCreateClicked");
        QVERIFY(waitFor(olderSettingsPath()));
        QTRY_VERIFY(tempButton()->isEnabled());
    } else {
        press();
    }
    settle();
    QVERIFY(tempButton()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
}

void TestTempClassroom::releaseForgotten_data()
{
    QTest::addColumn<bool>("viaSwitch");
    QTest::newRow("after posting") << false;
    QTest::newRow("after a switch") << true;
}

void TestTempClassroom::releaseForgotten()
{
    QFETCH(bool, viaSwitch);
    addCourse(Course, ClusterMemberInfo::Teacher);
    addPeer();
    m_server->setReply(settingsPath(), answer(1, CourseSettings));
    // A failed creation leaves the invitation to A and B unsent. The composer then switches to the
    // one-to-one chat, where that invitation must not turn up.
    if (viaSwitch)
        m_server->setReply(createPath(), answer(9));
    open(Course);
    ModalAnswerer modal;
    FormSeen seen;
    answerForm(modal, seen, confirmForm(QStringLiteral("Revision"), {A, B}));
    press();
    QVERIFY(waitFor(createPath()));
    QTRY_VERIFY(tempButton()->isEnabled());
    // Waits until the first run is over. On failure the form, the picker and the error message
    // make three dialogs; on success the classroom message and the release make two parts.
    QTRY_VERIFY(viaSwitch ? modal.asked().size() >= 3 : sentParts(Course).size() == 2);
    // The second run is a successful one-to-one creation in both rows, so its replies replace the
    // course's settings and the failure.
    m_server->setReply(settingsPath(), answer(1, OneToOneSettings));
    m_server->setReply(createPath(), answer(1, Created));
    m_composer->setCluster(Peer);
    press();
    QTRY_COMPARE(sentParts(Peer).size(), 1);
    // A leftover release would follow the classroom message, so the count is taken again after a
    // pause.
    QTest::qWait(50);
    QCOMPARE(sentParts(Peer).size(), 1);
    QVERIFY(sentParts(Peer).first().startsWith(QStringLiteral("content 2 ")));
}

void TestTempClassroom::oneToOneReplyAfterSwitchDropped()
{
    addPeer();
    addCluster(ClusterID(1003, ClusterType::Private), 1003, {{Me, QStringLiteral("Me")}, {1003, QStringLiteral("Other")}});
    open(Peer);
    ChatSendWidget *composer = m_composer.get();
    // Switches to another one-to-one chat between the request and its reply. Both chats have the
    // same type, so the late reply has to be told apart by the conversation's id.
    m_server->setAnswerer(settingsPath(), [composer](const LoopbackHttpRequest &) {
        composer->setCluster(ClusterID(1003, ClusterType::Private));
        return answer(1, OneToOneSettings);
    });
    press();
    QVERIFY(waitFor(settingsPath()));
    QTRY_VERIFY(tempButton()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
}

void TestTempClassroom::formConfirmedAfterSwitchDropped()
{
    addCourse(Course, ClusterMemberInfo::Teacher);
    addCourse(OtherCourse, ClusterMemberInfo::Teacher);
    open(Course);
    ChatSendWidget *composer = m_composer.get();
    ModalAnswerer modal;
    FormSeen seen;
    FormAnswer form = confirmForm(QStringLiteral("Revision"), {A});
    // The conversation changes while the form is open, and the create button is clicked after
    // that. The confirmed form must create nothing, neither in the course it was opened for nor in
    // the new one.
    form.beforeCreate = [composer]() { composer->setCluster(OtherCourse); };
    answerForm(modal, seen, form);
    press();
    QTRY_VERIFY(seen.shown);
    QTRY_VERIFY(tempButton()->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(createPath()).isEmpty());
}

// ---- Public classes ----

void TestTempClassroom::publicClassFields_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QStringList>("request"); // sid, course_id, class_id
    QTest::addColumn<QString>("meeting");
    // The reply carries its numbers as text, and the posted meeting turns the start time and
    // length into JSON numbers while the ids stay text. The teacher's name and uid are the user's
    // own and don't come from the reply.
    QTest::newRow("texts") << QJsonObject{{"schoolId", "1"}, {"courseId", "701"}, {"lessonId", "8001"},
                                          {"className", "Open day"}, {"startTime", "1772442000"},
                                          {"lessonLength", "3600"}}
                           << QStringList{"1", "701", "8001"}
                           << "{\"CID\":\"8001\",\"ClassName\":\"Open day\",\"CourseId\":\"701\",\"MeetingTimeLength\":3600,"
                              "\"SID\":\"1\",\"StartTime\":1772442000,\"TeacherName\":\"Me\",\"TeacherUID\":\"1000\"}";
    // The opposite case: values sent as JSON numbers are not converted but read as 0, and a name
    // that is no text becomes empty. The request and the message are still sent.
    QTest::newRow("numbers read 0") << QJsonObject{{"schoolId", 1}, {"courseId", 701}, {"lessonId", 8001},
                                                   {"className", 5}, {"startTime", 1772442000}, {"lessonLength", 3600}}
                                    << QStringList{"0", "0", "0"}
                                    << "{\"CID\":\"0\",\"ClassName\":\"\",\"CourseId\":\"0\",\"MeetingTimeLength\":0,"
                                       "\"SID\":\"0\",\"StartTime\":0,\"TeacherName\":\"Me\",\"TeacherUID\":\"1000\"}";
}

void TestTempClassroom::publicClassFields()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, request);
    QFETCH(QString, meeting);
    addCourse(Course, ClusterMemberInfo::Teacher);
    open(Course);
    // Stands for the state during a creation, so the check at the end shows that finishing enables
    // the button again.
    tempButton()->setEnabled(false);
    // The slot is found by name and by the argument types, which have to match its signature.
    // invokeMethod returns false when they don't, and QVERIFY then fails the test right here. The
    // fourth argument is the error number, with 1 for success.
    QVERIFY(QMetaObject::invokeMethod(m_composer.get(), "onCreatePublicClassFinished",
                                      Q_ARG(QByteArray, QJsonDocument(reply).toJson()),
                                      Q_ARG(QVariant, QVariant::fromValue(Course)), Q_ARG(int, 0), Q_ARG(int, 1),
                                      Q_ARG(QString, QString())));
    const LoopbackHttpRequest sent = firstTo(KivHttpManager::AddClassStudentPath);
    QCOMPARE(field(sent, "sid"), request.at(0));
    QCOMPARE(field(sent, "course_id"), request.at(1));
    QCOMPARE(field(sent, "class_id"), request.at(2));
    // No students were chosen, yet the request is made with an empty list, because the meeting is
    // posted once that request is answered.
    QCOMPARE(field(sent, "students"), QStringLiteral("[]"));
    QTRY_COMPARE(sentParts(Course), QStringList{QStringLiteral("content 12 %1 | quote 0").arg(meeting)});
    QVERIFY(tempButton()->isEnabled());
    ChatMsgs held;
    ChatEngine::instance()->queryChatMsgs(Course, held, 0, std::numeric_limits<quint64>::max());
    // The user is mentioned even when there are no students.
    QCOMPARE(held.back()->mentions(), std::vector<quint64>{Me});
}

void TestTempClassroom::publicClassStudentsAndUids()
{
    addCourse(Course, ClusterMemberInfo::Teacher);
    // The object is built directly on a plain widget and button, since the students are set on it.
    // Declared in this order, it is destroyed before the button, and the button before its parent.
    QWidget composer;
    QPushButton button(&composer);
    ChatPublicClass publicClass(&composer, &button);
    // 4444 is not a member of the course. It is left out of the request, where each student needs
    // a nickname, but stays in the mentions, which keep the order given and end with the user: 20,
    // 4444, 10, 1000.
    publicClass.setStudents({A, 4444, B});
    const QJsonObject reply{{"schoolId", "1"}, {"courseId", "701"}, {"lessonId", "8001"}, {"className", "Open day"}};
    publicClass.onCreatePublicClassFinished(QJsonDocument(reply).toJson(), QVariant::fromValue(Course), 0, 1, QString());
    const LoopbackHttpRequest sent = firstTo(KivHttpManager::AddClassStudentPath);
    const QJsonArray students = QJsonDocument::fromJson(field(sent, "students").toUtf8()).array();
    QCOMPARE(students.size(), 2);
    QCOMPARE(students.at(0).toObject().value("uid").toString(), QString::number(A));
    QCOMPARE(students.at(1).toObject().value("uid").toString(), QString::number(B));
    QCOMPARE(students.at(0).toObject().value("nickname").toString(), QStringLiteral("A"));
    QTRY_COMPARE(sentParts(Course).size(), 1);
    ChatMsgs held;
    ChatEngine::instance()->queryChatMsgs(Course, held, 0, std::numeric_limits<quint64>::max());
    QCOMPARE(held.back()->mentions(), (std::vector<quint64>{A, 4444, B, Me}));
}

void TestTempClassroom::publicClassRunsKeepTheirOwnContent()
{
    addCourse(Course, ClusterMemberInfo::Teacher);
    open(Course);
    // Uses the lesson id as the class name too, so one argument tells the runs apart.
    const auto created = [this](const char *lesson) {
        const QJsonObject reply{{"schoolId", "1"}, {"courseId", "701"}, {"lessonId", lesson}, {"className", lesson}};
        QMetaObject::invokeMethod(m_composer.get(), "onCreatePublicClassFinished",
                                  Q_ARG(QByteArray, QJsonDocument(reply).toJson()),
                                  Q_ARG(QVariant, QVariant::fromValue(Course)), Q_ARG(int, 0), Q_ARG(int, 1),
                                  Q_ARG(QString, QString()));
    };
    // Two replies before either class's students are added, then a third run.
    created("8001");
    // Follows at once, while the first run still waits for its students to be added. A content
    // shared by both runs would be overwritten here, and 8001 would be missing from the messages.
    created("8002");
    QVERIFY(waitFor(KivHttpManager::AddClassStudentPath, 2));
    QTRY_COMPARE(sentParts(Course).size(), 2);
    created("8003");
    QTRY_COMPARE(sentParts(Course).size(), 3);
    QStringList lessons;
    ChatMsgs held;
    ChatEngine::instance()->queryChatMsgs(Course, held, 0, std::numeric_limits<quint64>::max());
    for (const ChatMsgPtr &msg : held) {
        lessons << QJsonDocument::fromJson(msg->content().toUtf8()).object().value("CID").toString();
        QCOMPARE(msg->mentions(), std::vector<quint64>{Me});
    }
    // The two overlapping runs may be answered in either order, so the ids are sorted before they
    // are compared.
    lessons.sort();
    QCOMPARE(lessons, (QStringList{"8001", "8002", "8003"}));
    for (const LoopbackHttpRequest &request : m_server->requestsTo(KivHttpManager::AddClassStudentPath))
        QCOMPARE(field(request, "students"), QStringLiteral("[]"));
}

void TestTempClassroom::publicClassFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QByteArray>("addAnswer");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("text");
    const QByteArray good = QJsonDocument(QJsonObject{{"schoolId", "1"}, {"lessonId", "8001"}}).toJson();
    // A failed creation shows its error and adds nobody. A reply that is no object ends without a
    // dialog, and a failure to add the students is reported after the request was made.
    QTest::newRow("creation failed") << good << 5 << answer(1) << false << "ID_WebProxyError_CreatePublicClass(5)";
    QTest::newRow("reply not an object") << QByteArray("[1,2]") << 1 << answer(1) << false << QString();
    QTest::newRow("adding failed") << good << 1 << answer(7) << true << "ID_WebProxyError_AddClassStudent(7)";
}

// However the run ends, the button is enabled again and no meeting is posted. Even when the class
// exists, students who could not be added keep it from being announced.
void TestTempClassroom::publicClassFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, errorNo);
    QFETCH(QByteArray, addAnswer);
    QFETCH(bool, requested);
    QFETCH(QString, text);
    addCourse(Course, ClusterMemberInfo::Teacher);
    m_server->setReply(KivHttpManager::AddClassStudentPath, addAnswer);
    open(Course);
    ModalAnswerer modal;
    tempButton()->setEnabled(false);
    QMetaObject::invokeMethod(m_composer.get(), "onCreatePublicClassFinished", Q_ARG(QByteArray, reply),
                              Q_ARG(QVariant, QVariant::fromValue(Course)), Q_ARG(int, 0), Q_ARG(int, errorNo),
                              Q_ARG(QString, QString()));
    if (requested)
        QVERIFY(waitFor(KivHttpManager::AddClassStudentPath));
    QTRY_VERIFY(tempButton()->isEnabled());
    QCOMPARE(dialogTexts(modal), text.isEmpty() ? QStringList() : QStringList{text});
    QCOMPARE(m_server->requestsTo(KivHttpManager::AddClassStudentPath).size(), requested ? 1 : 0);
    QVERIFY(sentParts(Course).isEmpty());
    // Without a conversation nothing happens at all.
    tempButton()->setEnabled(false);
    // Error number 5 would normally bring a dialog and enable the button. The empty QVariant names
    // no conversation, so the slot returns without doing even that and the button stays disabled.
    QMetaObject::invokeMethod(m_composer.get(), "onCreatePublicClassFinished", Q_ARG(QByteArray, reply),
                              Q_ARG(QVariant, QVariant()), Q_ARG(int, 0), Q_ARG(int, 5), Q_ARG(QString, QString()));
    QVERIFY(!tempButton()->isEnabled());
}

// The widgets need a QApplication, which this macro creates before it runs the test object.
QTEST_MAIN(TestTempClassroom)
#include "tst_tempclassroom.moc"
