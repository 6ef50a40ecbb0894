// The class-notice editor window: the publish button's rule, the close guard (and a device
// kick), the class picker and its label; publishing: the checks in order, the request's map
// ("sub_form" without dissolved or untaught classes, the students each class counts), the usage
// event, the service's answers (one class-notice message per created notice, the mute refusal,
// failures that keep the window), and the edit mode that loads a notice first.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivChat/notices/ClusterNoticeReply.h>
#include <KivChat/notices/CreateClusterNoticeWidget.h>
#include <KivChat/notices/NoticeTextEdit.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivSwitchButton.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using EngineFixture::MyUid;

namespace {

// These ids stand for the ways the user can relate to a class, and the tests choose between them
// to reach one rule at a time. addSchool() registers five of them with the contacts engine and
// leaves Unknown out, so a lookup of Unknown has to miss.
const ClusterID Taught(501, ClusterType::Course);     // the user owns it
const ClusterID Assisted(502, ClusterType::Course);   // the user teaches there
const ClusterID Dissolved(503, ClusterType::Course);  // gone
const ClusterID Studied(504, ClusterType::Course);    // the user is a student there
const ClusterID Unknown(505, ClusterType::Course);    // the engine knows nothing of it
const ClusterID Strange(506, ClusterType::Course);    // the user is no member
// Taught belongs to this school and Assisted to the next one, 34, so the "sid" of each class in a
// request shows that it was read from that class.
constexpr quint64 School = 33;

// Fills the contacts engine with the classes above. The member lists are chosen so that each class
// is refused or accepted for a single reason, so changing a role here shifts the expected
// requests, messages and boxes in many tests.
void addSchool()
{
    auto *contacts = ContactsEngine::instance();
    // Five members besides the user, of whom requestMap() expects 2001 and 2003 in "to_uid". The
    // two StudentSide members are not counted, and 2002 is not either, because of the logged-out
    // mark set below.
    contacts->addCluster(ClusterBuilder(Taught)
                             .named("Class 7B")
                             .owner(MyUid)
                             .school(School)
                             .member(MyUid, ClusterMemberInfo::Teacher)
                             .member(2001, ClusterMemberInfo::Student)
                             .member(2002, ClusterMemberInfo::Student)
                             .member(2003, ClusterMemberInfo::Auditor)
                             .member(2004, ClusterMemberInfo::StudentSide1)
                             .member(2005, ClusterMemberInfo::StudentSide2));
    // An ordinary student by role, so this mark is the one thing that sets 2002 apart from 2001
    // and keeps it out of the counted students.
    contacts->setLoggedOutUser(2002, true);
    // There is no student here, so the class must still be published to, with an empty "to_uid"
    // and a student count of 0.
    contacts->addCluster(ClusterBuilder(Assisted)
                             .named("Class 8A")
                             .owner(3000)
                             .school(School + 1)
                             .member(3000, ClusterMemberInfo::Teacher)
                             .member(MyUid, ClusterMemberInfo::AssistantTeacher));
    // The user owns this class and teaches in it, so the status is the only ground on which it can
    // be left out.
    contacts->addCluster(ClusterBuilder(Dissolved)
                             .named("Class 6C")
                             .owner(MyUid)
                             .status(ClusterInfo::Dissolved)
                             .member(MyUid, ClusterMemberInfo::Teacher)
                             .member(2201, ClusterMemberInfo::Student));
    // The user is a member here but only as a student, so the role is what excludes the class.
    contacts->addCluster(ClusterBuilder(Studied)
                             .named("Evening course")
                             .owner(3000)
                             .member(3000, ClusterMemberInfo::Teacher)
                             .member(MyUid, ClusterMemberInfo::Student));
    // The user is not in the member list at all, a case the window treats differently from being a
    // student: checksBeforePublishing() expects no message for it.
    contacts->addCluster(ClusterBuilder(Strange).named("Another school's class").owner(3000).member(3000));
}

// Finds a child widget at any depth by type and object name. The tests use the result directly, so
// the warning is there to put the missing name in the log first.
template <typename T>
T *part(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning() << "no part" << name;
    return found;
}

NoticeTextEdit *editorOf(QWidget *window)
{
    return part<NoticeTextEdit>(window, QStringLiteral("noticeTextEdit"));
}

QPushButton *publishOf(QWidget *window)
{
    return part<QPushButton>(window, QStringLiteral("IM_GreenBgWhiteText_Button"));
}

// Searches by type alone, since the manager is looked up without an object name. It is the
// window's own manager, so what a test adds or removes here goes through the same rules as a
// user's change.
ClusterNoticAttachManager *attachmentsOf(QWidget *window)
{
    return window->findChild<ClusterNoticAttachManager *>();
}

// The index goes into both the title and the address, so links with different indexes differ in
// both. The caller gets the shared data itself and can set its status before adding it, or hand
// the same object back to remove it.
QSharedPointer<ClusterNoticAttachData> link(int index)
{
    return ClusterNoticAttachData::createLinkData(QStringLiteral("Link %1").arg(index),
                                                  QStringLiteral("https://links.example/%1").arg(index));
}

// The texts of the message boxes asked since the answerer was made.
QStringList boxTexts(const ModalAnswerer &answers)
{
    // The full list is returned so that comparing it with one expected text also fails when a
    // second box was asked.
    QStringList texts;
    for (const KivModal::Asked &asked : answers.asked(KivModal::Kind::Dialog))
        texts << asked.text;
    return texts;
}

// A class-notice message as sent: type, class, notice id, title, text, confirm, pin, students,
// attachments.
QString describe(const EngineCall &call)
{
    QStringList parts;
    // Argument 1 holds a ClusterID, a type of this program that QVariant does not turn into text
    // by itself, so it is taken out and written with its own toString(). An empty argument leaves
    // two bars side by side, as the title does in "21|...|...|| Trip |1|0|2|1".
    for (int i = 0; i < call.args.size(); ++i)
        parts << (i == 1 ? call.args.at(i).value<ClusterID>().toString() : call.args.at(i).toString());
    return parts.join(QLatin1Char('|'));
}

// The popups are kept in a static list across windows, which is why init() clears it before each
// test.
QStringList popupTexts()
{
    QStringList texts;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        texts << shown.text;
    return texts;
}

// The class picker's dialog: the user ticks these classes and confirms (or cancels).
std::function<int(QDialog *)> pickClasses(const QList<ClusterID> &ids, bool ok = true, int *max = nullptr,
                                          QList<ClusterID> *ticked = nullptr)
{
    // The returned function runs later, while the dialog is open, so the ids are copied into it.
    // max and ticked are plain pointers to the test's variables, which must live until the dialog
    // is closed.
    return [ids, ok, max, ticked](QDialog *dialog) {
        auto *picker = dialog->findChild<ContactsSelectViewModel *>();
        if (!picker)
            return int(QDialog::Rejected);
        if (max)
            *max = picker->maxChecked();
        // Read before selectContacts() changes the ticks, so it reports what the picker had ticked
        // when it opened.
        if (ticked)
            *ticked = picker->getSelectedContacts();
        if (!ok) {
            picker->clickCancel();
            return int(QDialog::Rejected);
        }
        // If a class cannot be ticked the dialog is rejected, so the window keeps its old classes
        // and the test's next comparison fails instead of going on with part of the choice.
        if (!picker->selectContacts(ids))
            return int(QDialog::Rejected);
        picker->clickOk();
        // Returns the result the OK click gave the dialog, rather than assuming that the picker
        // accepted the choice.
        return dialog->result();
    };
}

} // namespace

// Drives real editor windows against a loopback HTTP service and the recorders of the engines.
// QtTest calls init() and cleanup() around every test and every data row, so each row gets a new
// server, new notices and its own window. A slot ending in _data supplies the rows for the slot of
// the same name without that ending.
class TestCreateClusterNotice : public QObject
{
    Q_OBJECT

private slots:
    void idsAreReadAsTheServiceWritesThem_data();
    void idsAreReadAsTheServiceWritesThem();
    // QtTest knows this slot by its name and calls it before the first test, wherever it stands
    // among the slots.
    void initTestCase();
    void init();
    void cleanup();
    void formAtStart();
    void publishButtonRule_data();
    void publishButtonRule();
    void closeGuard_data();
    void closeGuard();
    void classPicker_data();
    void classPicker();
    void longClassNamesShowTheirCount();
    void aGroupWithoutANameGoesByItsMembers();
    void requestMap_data();
    void requestMap();
    void usageEvent();
    void publishedIntoEachClass();
    void aClassTheReplyLeavesOut();
    void aSlowPublishIsSentOnce_data();
    void aSlowPublishIsSentOnce();
    void serviceAnswers_data();
    void serviceAnswers();
    void checksBeforePublishing_data();
    void checksBeforePublishing();
    void editedNoticeLoads();
    void editQuestion_data();
    void editQuestion();
    void failedLoadLeavesAnEmptyForm();
    void maximiseButtonFollowsTheState();

private:
    // A window opened as the messages page opens it, shown.
    CreateClusterNoticeWidget *open(bool isEdit = false, quint64 contentId = 0, const ClusterID &id = Taught);
    // Publishes and waits for the window to have its answer (gone, or no longer waiting).
    void publish(CreateClusterNoticeWidget *window);
    // Puts a notice into the service for an edit window to load. It has to be called before
    // open(), which waits for the load to end.
    void addEditedNotice(quint64 contentId, const QString &text, int isConfirm, int isTop, int links);
    // The recorded sends in the order they were made. Argument 1 is the class and argument 2 the
    // notice id, the order describe() writes them in.
    QList<EngineCall> sentNotices() const;

    // The expected texts in these tests are text ids, with an argument in brackets, as in
    // "ID_Cluster_Notice_RecvClassNum(5)". Installing a translator does not hand over ownership,
    // so it is a member and lives as long as the tests.
    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Works on the server through a plain pointer, so it is declared after it and destroyed before
    // it. cleanup() keeps the same order.
    std::unique_ptr<LoopbackClassNotices> m_notices;
    // Every window made by open(). A window that closes deletes itself, and its QPointer then
    // turns null.
    QList<QPointer<CreateClusterNoticeWidget>> m_windows;
};

void TestCreateClusterNotice::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

// The order counts: the engines are reset before the classes are added, and the server must listen
// before its address can be given to the core engine. Popups of the previous test are dropped
// last.
void TestCreateClusterNotice::init()
{
    EngineFixture::reset();
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // Both base addresses lead to the loopback server, the first with "/web" appended, so the
    // window's requests end up where the tests can read them.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    SimpleMessagePopup::clearShown();
}

void TestCreateClusterNotice::cleanup()
{
    // closeGuard() leaves the kick type at 0 or 2 in a shared instance, so it is set to 1 here
    // before another test runs.
    UserDeviceManager::instance()->setKickType(1);
    // Removes the windows a test left open. For one already closed the pointer is null, and
    // deleting null does nothing.
    for (const QPointer<CreateClusterNoticeWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    m_notices.reset();
    m_server.reset();
}

// Opens a window without a parent and remembers it for cleanup(). A window for a new notice comes
// back at once; an edit window comes back when its load has ended, whether the notice arrived or
// not.
CreateClusterNoticeWidget *TestCreateClusterNotice::open(bool isEdit, quint64 contentId, const ClusterID &id)
{
    auto *window = new CreateClusterNoticeWidget(isEdit, contentId, id);
    m_windows << window;
    window->show();
    // qWaitFor() is used because the QTRY macros leave with a bare return, which a function with a
    // return value cannot have. After 5 seconds a warning is logged and the window is returned all
    // the same.
    if (isEdit && !QTest::qWaitFor([window]() { return !window->isWaiting(); }, 5000))
        qWarning() << "the notice did not load";
    return window;
}

// A successful publish and some refusals close the window, so callers must hold a QPointer if they
// look at it afterwards. If the wait runs out, only this helper returns: the test is marked as
// failed but its next lines still run.
void TestCreateClusterNotice::publish(CreateClusterNoticeWidget *window)
{
    const QPointer<CreateClusterNoticeWidget> alive(window);
    QTest::mouseClick(publishOf(window), Qt::LeftButton);
    // The window may be deleted while the events are processed, so the pointer is tested first.
    // With a check that refuses at once the window never starts waiting and this passes
    // immediately.
    QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isWaiting(), 5000);
    // A closing window is deleted through a posted event. Sending it here makes the QPointer null
    // before the caller checks it, instead of at some later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCreateClusterNotice::addEditedNotice(quint64 contentId, const QString &text, int isConfirm, int isTop,
                                              int links)
{
    // A separate manager is used only to write the links in the format the window reads back, so
    // the test holds no copy of that format.
    ClusterNoticAttachManager files;
    for (int i = 0; i < links; ++i)
        files.addAttachData(link(i));
    LoopbackClassNotices::Notice notice;
    notice.contentId = contentId;
    // The notice belongs to Assisted while the edit windows are opened for Taught, so a test can
    // tell the notice's class from the window's recipients.
    notice.classId = Assisted.id();
    notice.content = text;
    // For both flags 0 means on and 1 means off. A notice with isConfirm 0 and isTop 1 loads with
    // the confirm switch checked and the stick switch unchecked.
    notice.isConfirm = isConfirm;
    notice.isTop = isTop;
    notice.files = files.genJsonString();
    m_notices->addNotice(notice);
}

QList<EngineCall> TestCreateClusterNotice::sentNotices() const
{
    return ChatEngine::instance()->recorder().calls(QStringLiteral("sendClusterNotice"));
}

// The state before any input. The publish button starts disabled, and the class the window was
// opened for is the single recipient.
void TestCreateClusterNotice::formAtStart()
{
    CreateClusterNoticeWidget *window = open();
    QCOMPARE(window->windowTitle(), QStringLiteral("ID_Notice_PublishNotice"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->minimumSize(), QSize(544, 637));
    QCOMPARE(editorOf(window)->maxLength(), 5000);
    QVERIFY(!editorOf(window)->acceptRichText());
    QVERIFY(!publishOf(window)->isEnabled());
    QVERIFY(!part<KivSwitchButton>(window, "confirmSwitch")->isChecked());
    QVERIFY(!part<KivSwitchButton>(window, "stickSwitch")->isChecked());
    QCOMPARE(part<QLabel>(window, "clusterNameLabel")->text(), QStringLiteral("Class 7B"));
    QCOMPARE(window->selectedClusters().size(), 1);
    QCOMPARE(window->selectedClusters().first().id, Taught);
    QVERIFY(!window->isWaiting());
    // Opening the form for a new notice asks the service nothing; only edit mode sends a request
    // when it opens.
    QVERIFY(m_server->requests().isEmpty());
}

// A new notice is judged by what the form holds now, an edited one by whether it differs from what
// was loaded. Several rows pair up to show the two rules giving different results for the same
// action.
void TestCreateClusterNotice::publishButtonRule_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("text");     // typed over the loaded text; "-": left as loaded
    QTest::addColumn<QString>("attach");   // "add", "add remove", "remove loaded" or ""
    QTest::addColumn<bool>("switches");    // both toggled
    QTest::addColumn<bool>("enabled");
    QTest::newRow("new, empty") << false << "" << "" << false << false;
    QTest::newRow("new, only spaces") << false << "  \n  " << "" << false << false;
    // A file is enough to enable the button even when the text is blank. The blank text is refused
    // only after the click, as checksBeforePublishing() shows.
    QTest::newRow("new, spaces and a file") << false << "   " << "add" << false << true;
    QTest::newRow("new, a text") << false << "Trip on Friday" << "" << false << true;
    QTest::newRow("new, a file added and removed") << false << "" << "add remove" << false << false;
    QTest::newRow("new, the switches alone") << false << "" << "" << true << false;
    QTest::newRow("edit, as loaded") << true << "-" << "" << false << false;
    // Toggling the switches does not count as a change, so an edit that touches nothing else
    // cannot be published.
    QTest::newRow("edit, the switches alone") << true << "-" << "" << true << false;
    // The texts are compared without the white space around them: "  Bring a coat \n" equals the
    // loaded "Bring a coat" and the button stays disabled.
    QTest::newRow("edit, spaces around the loaded text") << true << "  Bring a coat \n" << "" << false << false;
    QTest::newRow("edit, a changed text") << true << "Bring two coats" << "" << false << true;
    QTest::newRow("edit, a file added") << true << "-" << "add" << false << true;
    // In edit mode a change to the attachments counts even when it was undone. The same steps on a
    // new form leave the button disabled, because there the form is empty again.
    QTest::newRow("edit, a file added and removed") << true << "-" << "add remove" << false << true;
    QTest::newRow("edit, a loaded file removed") << true << "-" << "remove loaded" << false << true;
}

void TestCreateClusterNotice::publishButtonRule()
{
    QFETCH(bool, edit);
    QFETCH(QString, text);
    QFETCH(QString, attach);
    QFETCH(bool, switches);
    QFETCH(bool, enabled);
    // Added for the rows of a new notice too, where nothing loads it. Its one link is there for
    // the "remove loaded" rows.
    addEditedNotice(88, QStringLiteral("Bring a coat"), 1, 1, 1);
    CreateClusterNoticeWidget *window = open(edit, edit ? 88 : 0);
    // Checked before the row's input, so an enabled button at the end is the work of that input.
    QVERIFY(!publishOf(window)->isEnabled());
    if (text != QLatin1String("-"))
        editorOf(window)->setPlainText(text);
    ClusterNoticAttachManager *attachments = attachmentsOf(window);
    // The same object is kept for adding and removing, since removeAttachData() is given the data
    // itself.
    const auto added = link(7);
    if (attach.contains(QLatin1String("add")))
        attachments->addAttachData(added);
    // "add remove" contains "add" as well, so both steps run in this order. "remove loaded"
    // contains neither phrase and goes to the next check alone.
    if (attach.contains(QLatin1String("add remove")))
        attachments->removeAttachData(added);
    if (attach == QLatin1String("remove loaded"))
        attachments->removeAttachData(attachments->getAllAttachData().first());
    if (switches) {
        QTest::mouseClick(part<KivSwitchButton>(window, "confirmSwitch"), Qt::LeftButton);
        QTest::mouseClick(part<KivSwitchButton>(window, "stickSwitch"), Qt::LeftButton);
        // Both modes start with this switch off, so it must be on after one click. Without this
        // check, clicks that missed the switches would look like switches that do not matter.
        QVERIFY(part<KivSwitchButton>(window, "stickSwitch")->isChecked());
    }
    QCOMPARE(publishOf(window)->isEnabled(), enabled);
}

// The close question follows nearly the same rules as the publish button: a new form asks when it
// holds something, an edited one when it was changed. A sign-out elsewhere overrides both and
// closes without asking.
void TestCreateClusterNotice::closeGuard_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("text"); // "-": as loaded
    QTest::addColumn<QString>("attach");
    QTest::addColumn<bool>("kicked");
    QTest::addColumn<bool>("asks");
    QTest::newRow("new, untouched") << false << "" << "" << false << false;
    QTest::newRow("new, a text") << false << "Trip" << "" << false << true;
    QTest::newRow("new, a file added and removed") << false << "" << "add remove" << false << false;
    QTest::newRow("new, a file") << false << "" << "add" << false << true;
    // The form holds a text and a file, either of which would ask, so the kick type alone accounts
    // for the missing question.
    QTest::newRow("new, a text, signed out elsewhere") << false << "Trip" << "add" << true << false;
    QTest::newRow("edit, as loaded") << true << "-" << "" << false << false;
    QTest::newRow("edit, spaces around the loaded text") << true << " Bring a coat  " << "" << false << false;
    QTest::newRow("edit, a changed text") << true << "Bring gloves" << "" << false << true;
    // Asks although the file is gone again, while a new form with the same steps closes quietly.
    QTest::newRow("edit, a file added and removed") << true << "-" << "add remove" << false << true;
    QTest::newRow("edit, changed, signed out elsewhere") << true << "Bring gloves" << "" << true << false;
}

void TestCreateClusterNotice::closeGuard()
{
    QFETCH(bool, edit);
    QFETCH(QString, text);
    QFETCH(QString, attach);
    QFETCH(bool, kicked);
    QFETCH(bool, asks);
    // No links here: each row that touches attachments adds its own.
    addEditedNotice(88, QStringLiteral("Bring a coat"), 1, 1, 0);
    QPointer<CreateClusterNoticeWidget> window = open(edit, edit ? 88 : 0);
    if (text != QLatin1String("-"))
        editorOf(window)->setPlainText(text);
    const auto added = link(3);
    if (attach.contains(QLatin1String("add")))
        attachmentsOf(window)->addAttachData(added);
    if (attach.contains(QLatin1String("remove")))
        attachmentsOf(window)->removeAttachData(added);
    // Set after the form is filled and before close(), since the rows call for it to be in force
    // when the window decides. The value 2 lets the window close unasked, and 0 leaves the
    // question in place.
    UserDeviceManager::instance()->setKickType(kicked ? 2 : 0);

    {
        // This answerer lives only inside the block, so it is gone when the second one is made and
        // the two answers cannot mix.
        ModalAnswerer answers;
        answers.answerDialog(KivMessageBox::No);
        window->close();
        // close() only schedules the deletion, so the event is sent before the window's pointer is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Rows without a question end here: the "No" prepared above was never used and the window
        // is already gone.
        if (!asks) {
            QVERIFY(answers.asked().isEmpty());
            QVERIFY(!window);
            return;
        }
        QCOMPARE(boxTexts(answers), QStringList{"ID_LMS_QUIT_WILL_DROP_MODIFIED"});
        QCOMPARE(answers.asked().first().choices, (QStringList{"ID_Yes_Sure", "ID_No_Cancle"}));
        // Answering "No" must cancel the close, which leaves the window open for the second
        // attempt below.
        QVERIFY(window && window->isVisible());
    }
    // The same window is closed again, this time with "Yes", which shows that a refused close does
    // not stop a later one.
    ModalAnswerer answers;
    answers.answerDialog(KivMessageBox::Yes);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

// The label's colour tells whether the choice differs from the default: #8D9AA9 while the only
// recipient is the class the window was opened for, #019471 once the choice is another class or
// more than one.
void TestCreateClusterNotice::classPicker_data()
{
    QTest::addColumn<QList<ClusterID>>("picked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    QTest::newRow("the window's own class") << QList<ClusterID>{Taught} << true << "Class 7B" << "#8D9AA9";
    QTest::newRow("another class") << QList<ClusterID>{Assisted} << true << "Class 8A" << "#019471";
    QTest::newRow("two classes") << QList<ClusterID>{Taught, Assisted} << true << "Class 7B, Class 8A"
                                 << "#019471";
    // The colour and the label must both stay as they were, although another class was named for
    // the picker.
    QTest::newRow("cancelled") << QList<ClusterID>{Assisted} << false << "Class 7B" << "#8D9AA9";
}

void TestCreateClusterNotice::classPicker()
{
    QFETCH(QList<ClusterID>, picked);
    QFETCH(bool, ok);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    CreateClusterNoticeWidget *window = open();
    ModalAnswerer answers;
    int max = 0;
    QList<ClusterID> ticked;
    // max and ticked are filled while the dialog is up, which happens inside the mouse click
    // below, so they can be read as soon as the click returns.
    answers.answerDialog(pickClasses(picked, ok, &max, &ticked));
    QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked().first().title, QStringLiteral("ID_SelectClass"));
    QCOMPARE(max, 50);
    // The picker opens with the window's present recipients ticked, so confirming it unchanged
    // would keep them.
    QCOMPARE(ticked, QList<ClusterID>{Taught});
    auto *name = part<QLabel>(window, "clusterNameLabel");
    QCOMPARE(name->text(), label);
    QVERIFY(name->styleSheet().contains(colour));
    QList<ClusterID> selected;
    for (const auto &recipient : window->selectedClusters())
        selected << recipient.id;
    // Order is compared too. The two-class row lists its classes by name, 7B before 8A, which is
    // the order the picker gives back.
    QCOMPARE(selected, ok ? picked : QList<ClusterID>{Taught});
}

// Covers the two static helpers behind the label without opening a window: one joins the names,
// the other shortens the result to fit.
void TestCreateClusterNotice::longClassNamesShowTheirCount()
{
    // An unknown class adds neither name nor separator, wherever it stands.
    QCOMPARE(CreateClusterNoticeWidget::getClusterNames({Taught, Unknown, Assisted}),
             QStringLiteral("Class 7B, Class 8A"));
    QCOMPARE(CreateClusterNoticeWidget::getClusterNames({Taught, Assisted, Unknown}),
             QStringLiteral("Class 7B, Class 8A"));
    // A group without a name goes by its members' names, as the conversation list names it.
    EngineFixture::addUser(3001, QStringLiteral("Ada Park"));
    const ClusterID unnamed(521, ClusterType::Group);
    // The user and 3009 are members too, but only "Ada Park" is expected: the user's own entry is
    // left out of the name, and so is a member without one.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(unnamed).named("").owner(MyUid).member(MyUid, ClusterMemberInfo::Teacher).member(3001).member(3009));
    // 3009 has no name to give.
    QCOMPARE(CreateClusterNoticeWidget::getClusterNames({unnamed, Taught}), QStringLiteral("Ada Park, Class 7B"));
    // An alias given by the user takes the place of the class's own name.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(520, ClusterType::Course)).named("Original").alias("My own name"));
    QCOMPARE(CreateClusterNoticeWidget::getClusterNames({ClusterID(520, ClusterType::Course)}),
             QStringLiteral("My own name"));

    // 66 characters long, so five of them joined with ", " make 338 and have to be cut. The name
    // has a comma of its own, so the number of classes is passed in and cannot be read off the
    // joined text.
    const QString longName = QStringLiteral("The evening class of advanced mathematics and physics, second year");
    QStringList five;
    for (int i = 0; i < 5; ++i)
        five << longName;
    // With several classes the count comes last and must survive the cut, so the ellipsis falls
    // before it. The reader still learns that 5 classes are meant when the names do not fit.
    const QString many = CreateClusterNoticeWidget::getReceivingClassText(5, five.join(QStringLiteral(", ")));
    QVERIFY(many.endsWith(QStringLiteral("ID_Cluster_Notice_RecvClassNum(5)")));
    QVERIFY(many.contains(QChar(0x2026)));
    // A single class is cut with the ellipsis at the end and no count, as the number would add
    // nothing.
    const QString one = CreateClusterNoticeWidget::getReceivingClassText(1, longName);
    QVERIFY(one.endsWith(QChar(0x2026)));
    QVERIFY(!one.contains(QLatin1String("ID_Cluster_Notice_RecvClassNum")));
    // A text that fits comes back unchanged: more than one class is not by itself a reason to show
    // the count.
    QCOMPARE(CreateClusterNoticeWidget::getReceivingClassText(2, QStringLiteral("A, B")), QStringLiteral("A, B"));
}

// Checks that the label and the picker agree on the name of a group that has none. The user is a
// member but does not appear in the name.
void TestCreateClusterNotice::aGroupWithoutANameGoesByItsMembers()
{
    EngineFixture::addUser(3001, QStringLiteral("Ada Park"));
    EngineFixture::addUser(3002, QStringLiteral("Ben Okoro"));
    const ClusterID unnamed(521, ClusterType::Group);
    ContactsEngine::instance()->addCluster(ClusterBuilder(unnamed)
                                               .named("")
                                               .owner(MyUid)
                                               .member(MyUid, ClusterMemberInfo::Teacher)
                                               .members({3001, 3002}, ClusterMemberInfo::Student));
    CreateClusterNoticeWidget *window = open(false, 0, unnamed);
    auto *label = part<QLabel>(window, "clusterNameLabel");
    QCOMPARE(label->text(), QStringLiteral("Ada Park, Ben Okoro"));

    // The class picker lists it by the same name, and the receivers read both classes whole.
    QStringList listed;
    ModalAnswerer answers;
    const auto pick = pickClasses({unnamed, Taught});
    // Wraps the usual picker answer to copy the rows of the list first, because pick() closes the
    // dialog. The lambda writes into the test's own list by reference.
    answers.answerDialog([&listed, pick](QDialog *dialog) {
        if (auto *list = dialog->findChild<QListWidget *>()) {
            for (int row = 0; row < list->count(); ++row)
                listed << list->item(row)->text();
        }
        return pick(dialog);
    });
    QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    QVERIFY(listed.contains(QStringLiteral("Ada Park, Ben Okoro")));
    // An empty row would mean that the picker had used the group's empty name directly.
    QVERIFY(!listed.contains(QString()));
    QCOMPARE(label->text(), QStringLiteral("Ada Park, Ben Okoro, Class 7B"));
}

// The expected "sub_form" is held as exact text, so the order of the keys and of the classes is
// part of the check.
void TestCreateClusterNotice::requestMap_data()
{
    QTest::addColumn<bool>("switchesOn");
    QTest::addColumn<QList<ClusterID>>("classes");
    QTest::addColumn<QString>("subForm");
    // Of the five members besides the user only 2001 and 2003 are listed: 2002 is logged out, and
    // 2004 and 2005 are on the StudentSide roles.
    const QString taught = QStringLiteral("{\"group_id\":501,\"to_uid\":\"2001,2003\",\"sid\":33}");
    // Without students the class keeps its entry, with an empty "to_uid"; it is not dropped as the
    // classes no longer taught are.
    const QString assisted = QStringLiteral("{\"group_id\":502,\"to_uid\":\"\",\"sid\":34}");
    QTest::newRow("one class, switches on") << true << QList<ClusterID>{Taught} << "[" + taught + "]";
    QTest::newRow("one class, switches off") << false << QList<ClusterID>{Taught} << "[" + taught + "]";
    // Five classes are picked and two remain. Dissolved falls out by its status, Studied by the
    // user's role and Strange because the user is no member. The rest follow the picker's order by
    // name, so 501 comes before 502.
    QTest::newRow("classes no longer taught left out")
        << false << QList<ClusterID>{Dissolved, Taught, Studied, Strange, Assisted}
        << "[" + taught + "," + assisted + "]";
}

void TestCreateClusterNotice::requestMap()
{
    QFETCH(bool, switchesOn);
    QFETCH(QList<ClusterID>, classes);
    QFETCH(QString, subForm);
    CreateClusterNoticeWidget *window = open();
    // The window already starts with Taught, so the picker is needed only for other choices. The
    // block ends the answerer before the publish.
    if (classes != QList<ClusterID>{Taught}) {
        ModalAnswerer answers;
        answers.answerDialog(pickClasses(classes));
        QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    }
    // The white space at both ends is deliberate: it is ignored when the form is checked, yet the
    // request must carry the text exactly as typed.
    const QString text = QStringLiteral("  Trip on Friday\n  ");
    editorOf(window)->setPlainText(text);
    attachmentsOf(window)->addAttachData(link(1));
    if (switchesOn) {
        QTest::mouseClick(part<KivSwitchButton>(window, "confirmSwitch"), Qt::LeftButton);
        QTest::mouseClick(part<KivSwitchButton>(window, "stickSwitch"), Qt::LeftButton);
    }
    // Read before publishing, because a successful publish deletes the window and its attachment
    // manager with it.
    const QString files = attachmentsOf(window)->genJsonString();
    publish(window);

    const auto requests = m_server->requestsTo(CreateClusterNoticeWidget::PublishPath);
    QCOMPARE(requests.size(), 1);
    const auto &form = requests.first().form;
    QCOMPARE(form.value("uid"), QString::number(MyUid));
    QCOMPARE(form.value("content"), text);
    // The service's flags run opposite to the switches: a checked switch is sent as "0" and an
    // unchecked one as "1".
    QCOMPARE(form.value("is_top"), switchesOn ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(form.value("is_confim"), switchesOn ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(form.value("files"), files);
    // Compared as text. A QJsonObject would write its keys sorted, with "sid" before "to_uid", so
    // building the entries that way would fail here.
    QCOMPARE(form.value("sub_form"), subForm);
    QVERIFY(QJsonDocument::fromJson(form.value("sub_form").toUtf8()).isArray());
}

// The event describes the user's choice at the click, before the request drops any class, so its
// numbers can differ from what is then sent.
void TestCreateClusterNotice::usageEvent()
{
    CreateClusterNoticeWidget *window = open();
    {
        ModalAnswerer answers;
        answers.answerDialog(pickClasses({Taught, Dissolved}));
        QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    }
    // Longer than the 200 characters the event keeps, so of these 250 the last 50 must be missing
    // from "announcement_content" below.
    const QString text = QString(250, QLatin1Char('n'));
    editorOf(window)->setPlainText(text);
    attachmentsOf(window)->addAttachData(link(1));
    attachmentsOf(window)->addAttachData(link(2));
    QTest::mouseClick(part<KivSwitchButton>(window, "confirmSwitch"), Qt::LeftButton);
    publish(window);

    const auto events = KivTrack::instance()->events(QStringLiteral("SetAnnouncement"));
    QCOMPARE(events.size(), 1);
    const auto &properties = events.first().properties;
    // The school, class, name and role are those of the class the window was opened for, as single
    // values, although two classes are picked.
    QCOMPARE(properties.value("school_id"), QVariant(QString::number(School)));
    QCOMPARE(properties.value("class_id"), QVariant(QStringLiteral("501")));
    QCOMPARE(properties.value("class_name"), QVariant(QStringLiteral("Class 7B")));
    QCOMPARE(properties.value("class_role"), QVariant(QStringLiteral("班主任")));
    QCOMPARE(properties.value("is_needconfirm"), QVariant(true));
    QCOMPARE(properties.value("is_settop"), QVariant(false));
    QCOMPARE(properties.value("announcement_content"), QVariant(text.left(200)));
    QCOMPARE(properties.value("forward_page"), QVariant(QStringLiteral("发布通知窗口")));
    // Both picked classes count here, the dissolved one included, while only one message goes out
    // at the end.
    QCOMPARE(properties.value("class_number"), QVariant(2));
    QCOMPARE(properties.value("image_quantity"), QVariant(0));
    // Attachments are counted by kind: the two links show up here and leave the image and document
    // numbers at 0.
    QCOMPARE(properties.value("link_quantity"), QVariant(2));
    QCOMPARE(properties.value("document_quantity"), QVariant(0));
    // The dissolved class is dropped by the request: only the other gets a message.
    QCOMPARE(sentNotices().size(), 1);
    QCOMPARE(sentNotices().first().args.at(1).value<ClusterID>(), Taught);
}

void TestCreateClusterNotice::publishedIntoEachClass()
{
    CreateClusterNoticeWidget *window = open();
    {
        ModalAnswerer answers;
        // Picked in the reverse of the name order on purpose, so the order of the messages shows
        // that the picker's order decides.
        answers.answerDialog(pickClasses({Assisted, Taught}));
        QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    }
    editorOf(window)->setPlainText(QStringLiteral(" Trip "));
    attachmentsOf(window)->addAttachData(link(1));
    QTest::mouseClick(part<KivSwitchButton>(window, "stickSwitch"), Qt::LeftButton);
    const QPointer<CreateClusterNoticeWidget> alive(window);
    // The window is gone after the publish, so its geometry is stored now for the check of the
    // popup's area.
    const QRect where = window->geometry();
    publish(window);
    QVERIFY(!alive);

    QList<LoopbackClassNotices::Notice> created = m_notices->notices();
    QCOMPARE(created.size(), 2);
    // Looks the notice up by its class, so the test does not depend on the order in which the
    // service created them. A class without a notice gives 0, which is ruled out before the ids
    // are used.
    const auto idOf = [&created](quint64 classId) {
        for (const auto &notice : created) {
            if (notice.classId == classId)
                return notice.contentId;
        }
        return quint64(0);
    };
    const QList<EngineCall> sent = sentNotices();
    QCOMPARE(sent.size(), 2);
    // In the order of the picked classes (the picker's, by name).
    QVERIFY(idOf(Assisted.id()) != 0 && idOf(Taught.id()) != 0);
    // After the id come the empty title, the text with its spaces kept, confirm 1 for off, pin 0
    // for on, 2 students and 1 attachment. The second message differs in its class, its id and its
    // 0 students.
    QCOMPARE(describe(sent.at(0)),
             QStringLiteral("21|%1|%2|| Trip |1|0|2|1").arg(Taught.toString()).arg(idOf(Taught.id())));
    QCOMPARE(describe(sent.at(1)),
             QStringLiteral("21|%1|%2|| Trip |1|0|0|1").arg(Assisted.toString()).arg(idOf(Assisted.id())));
    QCOMPARE(popupTexts(), QStringList{"ID_Notice_PublishSuccess"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    // The success popup outlives the window, so it must have been given an area of the window's
    // size before the window went away.
    QCOMPARE(SimpleMessagePopup::shown().first().area.size(), where.size());
    // The message is in the class's conversation.
    ChatMsgs stored;
    // The largest possible upper bound makes the query start from the newest message. Up to 10 are
    // asked for, so a duplicate would show up in the size.
    ChatEngine::instance()->queryChatMsgsBefore(Taught, stored, 10, std::numeric_limits<quint64>::max());
    QCOMPARE(int(stored.size()), 1);
    QCOMPARE(int(stored.front()->type()), 21);
}

// The reply is matched to the classes one by one: a class for which it holds no notice gets no
// message, and the others are still sent theirs.
void TestCreateClusterNotice::aClassTheReplyLeavesOut()
{
    m_notices->dropFromAnswer(Assisted.id());
    CreateClusterNoticeWidget *window = open();
    {
        ModalAnswerer answers;
        answers.answerDialog(pickClasses({Assisted, Taught}));
        QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
    }
    editorOf(window)->setPlainText(QStringLiteral("Trip"));
    publish(window);
    const QList<EngineCall> sent = sentNotices();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().args.at(1).value<ClusterID>(), Taught);
    // The message that is sent must carry an id from the reply, as 0 stands for no id.
    QVERIFY(sent.first().args.at(2).toULongLong() != 0);
}

void TestCreateClusterNotice::aSlowPublishIsSentOnce_data()
{
    QTest::addColumn<bool>("lateSuccess");
    QTest::newRow("the late reply publishes") << true;
    QTest::newRow("the late reply refuses") << false;
}

// Waiting and publishing are two separate states. The watchdog may end the waiting so that the
// user can use the window again, but publishing lasts until the reply comes, and it is what blocks
// a second send.
void TestCreateClusterNotice::aSlowPublishIsSentOnce()
{
    QFETCH(bool, lateSuccess);
    // Counts the requests that reached the server, including one whose reply is held back.
    const auto sent = [this]() { return m_server->requestsTo(CreateClusterNoticeWidget::PublishPath).size(); };
    // Held before the window is used, so the first publish is certain to stay without a reply
    // until releaseHeld().
    m_server->holdPath(CreateClusterNoticeWidget::PublishPath);
    QPointer<CreateClusterNoticeWidget> window = open();
    // The busy indicator's watchdog, short here.
    window->setWaitingTimeout(50);
    editorOf(window)->setPlainText(QStringLiteral("Trip"));
    QTest::mouseClick(publishOf(window), Qt::LeftButton);
    QTRY_COMPARE(sent(), 1);
    // The watchdog gives the window back while the service still works on it...
    QTRY_VERIFY(!window->isWaiting());
    QVERIFY(window->isPublishing());
    // ... and a click then sends nothing.
    QTest::mouseClick(publishOf(window), Qt::LeftButton);
    // A click that had started a publish would have set the waiting state at once and recorded a
    // second usage event. Both are checked, since a second request could still be on its way to
    // the server.
    QVERIFY(!window->isWaiting());
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("SetAnnouncement")).size(), 1);

    // The first request's reply comes late and still completes it.
    ModalAnswerer answers;
    // What the service will say is settled only now, while the request is still held, so the reply
    // itself is the late one.
    if (lateSuccess)
        m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    else
        m_server->setReply(CreateClusterNoticeWidget::PublishPath,
                           QByteArray(R"({"error_info":{"errno":500,"error":"busy"},"data":{}})"));
    // Exactly one held request is let go, which again shows that the second click sent none.
    QCOMPARE(m_server->releaseHeld(CreateClusterNoticeWidget::PublishPath), 1);
    // Either outcome ends the wait: a success closes the window, a refusal only ends the
    // publishing state.
    QTRY_VERIFY(!window || !window->isPublishing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(sent(), 1);
    if (lateSuccess) {
        QVERIFY(!window);
        QCOMPARE(sentNotices().size(), 1);
        QCOMPARE(popupTexts(), QStringList{"ID_Notice_PublishSuccess"});
        return;
    }
    // Refused: the window as it was, and the user's next click is a new publish.
    QVERIFY(window);
    QVERIFY(sentNotices().isEmpty());
    // The fixed error reply is still set for this path, so a new notice service takes it over
    // before the next attempt.
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    publish(window);
    QCOMPARE(sent(), 2);
    QVERIFY(!window);
    QCOMPARE(sentNotices().size(), 1);
}

// Being muted is final, so it is told in a box and closes the window. The other failures may pass,
// so they show a popup and keep the window for another try.
void TestCreateClusterNotice::serviceAnswers_data()
{
    QTest::addColumn<QString>("answer"); // "errno:<n>" or "http:<status>"
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("popups");
    QTest::newRow("muted") << "errno:400102" << true << QStringList{"ID_Notice_MuteCreateFail"} << QStringList();
    // The expected text comes from the same conversion the window relies on. An error in the reply
    // body is passed as (0, 500), a failed transfer as (500, -1), so the two rows tell the
    // arguments apart.
    QTest::newRow("another errno") << "errno:500" << false << QStringList()
                                   << QStringList{WebProxyError::convertGeneralError(0, 500)};
    QTest::newRow("a failed transfer") << "http:500" << false << QStringList()
                                       << QStringList{WebProxyError::convertGeneralError(500, -1)};
}

void TestCreateClusterNotice::serviceAnswers()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, popups);
    // Takes the part after the colon: "errno:400102" gives 400102, and the part before it chooses
    // how the service fails.
    const int number = answer.section(QLatin1Char(':'), 1).toInt();
    if (answer.startsWith(QLatin1String("errno")))
        m_notices->setCreateAnswer(number);
    else
        m_server->failPath(CreateClusterNoticeWidget::PublishPath, number);
    QPointer<CreateClusterNoticeWidget> window = open();
    editorOf(window)->setPlainText(QStringLiteral("Trip"));
    ModalAnswerer answers;
    publish(window);
    QCOMPARE(boxTexts(answers), boxes);
    QCOMPARE(popupTexts(), popups);
    if (!popups.isEmpty())
        QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(sentNotices().isEmpty());
    QCOMPARE(!window, closes);
    // A failure must not cost the user the typed text, nor leave the window or its publish button
    // disabled.
    if (window) {
        // The form as it was, ready for another try.
        QCOMPARE(editorOf(window)->toPlainText(), QStringLiteral("Trip"));
        QVERIFY(publishOf(window)->isEnabled());
        QVERIFY(window->isEnabled());
    }
}

// Each row breaks one condition that is checked before anything is sent. Trouble that the user can
// put right in the form shows a popup and keeps the window; a class that can no longer be
// published to brings a box and closes it.
void TestCreateClusterNotice::checksBeforePublishing_data()
{
    QTest::addColumn<QList<ClusterID>>("classes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("attachStatus"); // -1: no attachment
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("popups");
    QTest::addColumn<bool>("closes");
    using Data = ClusterNoticAttachData;
    // The settled attachment is needed to enable the button, since blank text alone would leave it
    // disabled and the click would never reach the check.
    QTest::newRow("spaces and line breaks only") << QList<ClusterID>{Taught} << " \n \n" << int(Data::Settled)
                                                 << QStringList() << QStringList{"ID_Cluster_Notice_EnterTextTip"}
                                                 << false;
    QTest::newRow("the only class dissolved") << QList<ClusterID>{Dissolved} << "Trip" << -1
                                              << QStringList{"ID_ChatMessage_ClassIsDissolved"} << QStringList()
                                              << true;
    // This case ends without any message and keeps the window, unlike a student of the class, who
    // is told so.
    QTest::newRow("no member of the only class") << QList<ClusterID>{Strange} << "Trip" << -1 << QStringList()
                                                 << QStringList() << false;
    QTest::newRow("a student of the only class") << QList<ClusterID>{Studied} << "Trip" << -1
                                                 << QStringList{"ID_ClusterNotice_NoLongerTeacher"}
                                                 << QStringList() << true;
    // With more than one class the check of a single class does not apply. The request is built,
    // both classes drop out of it, and the box for "all classes" follows.
    QTest::newRow("no class left") << QList<ClusterID>{Studied, Dissolved} << "Trip" << -1
                                   << QStringList{"ID_ClusterNotice_NoLongerTeacherAllClass"} << QStringList()
                                   << true;
    QTest::newRow("an attachment uploading") << QList<ClusterID>{Taught} << "Trip" << int(Data::Uploading)
                                             << QStringList() << QStringList{"ID_Cluster_Notice_HasUploadingFile"}
                                             << false;
    QTest::newRow("an attachment failed") << QList<ClusterID>{Taught} << "Trip" << int(Data::UploadFailed)
                                          << QStringList() << QStringList{"ID_Cluster_Notice_HasUploadFailFile"}
                                          << false;
}

void TestCreateClusterNotice::checksBeforePublishing()
{
    QFETCH(QList<ClusterID>, classes);
    QFETCH(QString, text);
    QFETCH(int, attachStatus);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, popups);
    QFETCH(bool, closes);
    // A single class is given to the window directly. For several the window opens for Taught and
    // the picker then replaces that choice, so Taught is not among them.
    QPointer<CreateClusterNoticeWidget> window = open(false, 0, classes.size() == 1 ? classes.first() : Taught);
    if (classes.size() > 1) {
        ModalAnswerer answers;
        answers.answerDialog(pickClasses(classes));
        QTest::mouseClick(part<QPushButton>(window, "clusterSelectBtn"), Qt::LeftButton);
        QCOMPARE(window->selectedClusters().size(), classes.size());
    }
    editorOf(window)->setPlainText(text);
    if (attachStatus >= 0) {
        const auto data = link(1);
        data->status = attachStatus;
        attachmentsOf(window)->addAttachData(data);
        // The failed row gets an uploading attachment as well, so its expected popup shows that a
        // failure is reported ahead of an upload still running.
        if (attachStatus == ClusterNoticAttachData::UploadFailed) {
            const auto uploading = link(2);
            uploading->status = ClusterNoticAttachData::Uploading;
            attachmentsOf(window)->addAttachData(uploading);
        }
    }
    ModalAnswerer answers;
    publish(window);
    QCOMPARE(boxTexts(answers), boxes);
    QCOMPARE(popupTexts(), popups);
    QCOMPARE(!window, closes);
    QVERIFY(m_server->requestsTo(CreateClusterNoticeWidget::PublishPath).isEmpty());
    QVERIFY(sentNotices().isEmpty());
    // Only the request's own check (no class left) comes after the usage event.
    const bool tracked = boxes == QStringList{"ID_ClusterNotice_NoLongerTeacherAllClass"};
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("SetAnnouncement")).size(), tracked ? 1 : 0);
}

void TestCreateClusterNotice::editedNoticeLoads()
{
    // The two flags differ, 0 and 1, so a load that swapped them would set the wrong switch.
    addEditedNotice(88, QStringLiteral("Bring a coat"), 0, 1, 2);
    CreateClusterNoticeWidget *window = open(true, 88, Taught);
    QCOMPARE(window->windowTitle(), QStringLiteral("ID_Notice_EditNotice"));
    const auto details = m_server->requestsTo(QStringLiteral("/kivbase/api/class/notice/detail"));
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().form.value("cid"), QStringLiteral("88"));
    QCOMPARE(editorOf(window)->toPlainText(), QStringLiteral("Bring a coat"));
    QVERIFY(part<KivSwitchButton>(window, "confirmSwitch")->isChecked());
    QVERIFY(!part<KivSwitchButton>(window, "stickSwitch")->isChecked());
    QCOMPARE(window->findChild<ClusterNoticAttachWidget *>()->attachCount(), 2);
    // The target is taken from the loaded notice, which belongs to Assisted, although the window
    // was opened for Taught.
    QCOMPARE(window->target(), Assisted);
    // Filling the form from the service must not count as a change by the user.
    QVERIFY(!publishOf(window)->isEnabled());
    // The recipients stay those the window was opened for.
    QCOMPARE(window->selectedClusters().first().id, Taught);
    QCOMPARE(part<QLabel>(window, "clusterNameLabel")->text(), QStringLiteral("Class 7B"));
}

// Only an explicit "Yes" publishes. Dismissing the box is treated like "No".
void TestCreateClusterNotice::editQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("yes") << int(KivMessageBox::Yes) << true;
    QTest::newRow("no") << int(KivMessageBox::No) << false;
    QTest::newRow("dismissed") << int(KivMessageBox::NoButton) << false;
}

void TestCreateClusterNotice::editQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, sent);
    addEditedNotice(88, QStringLiteral("Bring a coat"), 1, 1, 0);
    QPointer<CreateClusterNoticeWidget> window = open(true, 88, Taught);
    // The text has to change first, since the publish button of an unchanged edit is disabled and
    // the question would never come.
    editorOf(window)->setPlainText(QStringLiteral("Bring two coats"));
    ModalAnswerer answers;
    answers.answerDialog(answer);
    publish(window);
    QCOMPARE(boxTexts(answers), QStringList{"ID_Notice_UpdateNoticeTip"});
    QCOMPARE(answers.asked().first().choices, (QStringList{"ID_Yes_Sure", "ID_No_Cancle"}));
    QCOMPARE(m_server->requestsTo(CreateClusterNoticeWidget::PublishPath).size(), sent ? 1 : 0);
    const auto events = KivTrack::instance()->events(QStringLiteral("SetAnnouncement"));
    // The usage event follows the question, so an edit that was called off leaves no trace in the
    // statistics.
    QCOMPARE(events.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(events.first().properties.value("forward_page"), QVariant(QStringLiteral("编辑通知窗口")));
        QVERIFY(!window);
        // Published anew, into the class the window was opened for.
        QCOMPARE(sentNotices().size(), 1);
        QCOMPARE(sentNotices().first().args.at(1).value<ClusterID>(), Taught);
    } else {
        // Called off, the window stays open with nothing sent.
        QVERIFY(window);
    }
}

// No notice 4242 was added to the service, so the load fails. The window then acts like an empty
// form that keeps its own class as the target, and typing a text enables the button.
void TestCreateClusterNotice::failedLoadLeavesAnEmptyForm()
{
    CreateClusterNoticeWidget *window = open(true, 4242, Taught);
    QCOMPARE(editorOf(window)->toPlainText(), QString());
    QVERIFY(!publishOf(window)->isEnabled());
    QCOMPARE(window->target(), Taught);
    editorOf(window)->setPlainText(QStringLiteral("Something new"));
    QVERIFY(publishOf(window)->isEnabled());
}

void TestCreateClusterNotice::maximiseButtonFollowsTheState()
{
    CreateClusterNoticeWidget *window = open();
    auto *button = part<QPushButton>(window, "maxButton");
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    window->setWindowState(Qt::WindowMaximized);
    // The window learns of its new state through an event, so the tooltip is waited for and not
    // read at once.
    QTRY_COMPARE(button->toolTip(), QStringLiteral("ID_Restore"));
    window->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(button->toolTip(), QStringLiteral("ID_max"));
    // Far below the minimum, so the window must stop at 544 by 637.
    window->resize(100, 100);
    QVERIFY(window->width() >= 544 && window->height() >= 637);
}

// An id may arrive as a JSON number or as decimal text, and whatever is not a plain positive whole
// number reads as 0. Callers can therefore take 0 to mean "no id".
void TestCreateClusterNotice::idsAreReadAsTheServiceWritesThem_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<quint64>("id");
    QTest::newRow("a number") << QJsonValue(5032) << quint64(5032);
    QTest::newRow("a decimal text") << QJsonValue(QStringLiteral("5032")) << quint64(5032);
    // JSON numbers are held as doubles, which are exact only up to 53 bits, so larger ids have to
    // come as text. This one is the highest value 64 bits can hold.
    QTest::newRow("beyond 53 bits as text") << QJsonValue(QStringLiteral("18446744073709551615"))
                                            << quint64(18446744073709551615ull);
    // One more than the highest 64-bit value. It must give 0 and not wrap round or stop at the
    // limit.
    QTest::newRow("beyond 64 bits") << QJsonValue(QStringLiteral("18446744073709551616")) << quint64(0);
    // Refused for its zeros, although the digits would give 78 and easily fit.
    QTest::newRow("a leading zero") << QJsonValue(QStringLiteral("00000000000000000078")) << quint64(0);
    QTest::newRow("zero") << QJsonValue(0) << quint64(0);
    QTest::newRow("a fraction") << QJsonValue(1.5) << quint64(0);
    // The usual number parsers would accept a sign or a space in front, so these two rows require
    // a stricter reading of the digits.
    QTest::newRow("a sign") << QJsonValue(QStringLiteral("+7")) << quint64(0);
    QTest::newRow("a space") << QJsonValue(QStringLiteral(" 7")) << quint64(0);
    QTest::newRow("nothing") << QJsonValue() << quint64(0);
}

void TestCreateClusterNotice::idsAreReadAsTheServiceWritesThem()
{
    QFETCH(QJsonValue, value);
    QFETCH(quint64, id);
    QCOMPARE(ClusterNoticeReply::readId(value), id);
}

// With Qt Widgets this macro creates a QApplication, which the windows need. The moc output is
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestCreateClusterNotice)
#include "tst_createclusternotice.moc"
