// The class-notice details window's actions over the loopback notices service: the
// confirmation (its fields, the service's answers, the read receipt on opening), the reminder
// with the service's fresh list filtered, the menu, sharing, editing and the recall with its
// question.
#include "NoticeDetailsTest.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/notices/NoticeStudentListModel.h>
#include <KivChat/notices/NoticeTextEdit.h>
#include <KivChat/notices/ShareNoticeWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivProfileCards/PersonInfoWidget.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivListView.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using EngineFixture::MyUid;
using namespace NoticeDetailsTesting;

// Plays a user against a real details window whose requests go to a loopback service. A test seeds
// notice 77, opens the window, clicks a button or picks a menu entry, and then compares what the
// service recorded with the window's lists, texts, popups and logged operations. The answer a step
// needs has to be in place before the click that triggers it: setAnswer for the service, a
// ModalAnswerer for menus and dialogs. Qt Test runs init and cleanup around each data row, so the
// rows can reuse the same notice id. Slots ending in _data supply the rows for the test of the
// same name.
class TestNoticeDetailsActions : public NoticeDetailsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void confirmFields_data();
    void confirmFields();
    void confirmAnswers_data();
    void confirmAnswers();
    void failedConfirmKeepsTheLists();
    void lastStudentEmptiesTheOpenTab();
    void readReceiptOnOpening();
    void confirmRefusedOutsideTheList();
    void remindTheFreshListFiltered();
    void remindFailures_data();
    void remindFailures();
    void actionsNeedATeacher_data();
    void actionsNeedATeacher();
    void menuEntries_data();
    void menuEntries();
    void shareShowsThePoster();
    void editGoesToTheEditor();
    void recallQuestion_data();
    void recallQuestion();
    void windowClosedDuringTheRecallQuestion();
    void deletedNoticeStopsTheAction();

private:
    // Opens the "more" menu and picks the entry (empty: dismissed); what the menu offered.
    QStringList chooseFromMenu(ClusterNoticeDetailsWidget *window, ModalAnswerer &answers, const QString &entry);
    QList<QMap<QString, QString>> confirmationsSoon(int count);
};

// The pick is queued before the click, and the recorded menus are read as soon as the click
// returns. The answerer belongs to the caller, so a dialog that the entry opens later is found in
// the same object. A click that opened no menu gives "<no menu>", which a test can tell from a
// menu with no entries.
QStringList TestNoticeDetailsActions::chooseFromMenu(ClusterNoticeDetailsWidget *window, ModalAnswerer &answers,
                                                   const QString &entry)
{
    answers.answerMenu(entry);
    QTest::mouseClick(part<QPushButton>(window, "moreBtn"), Qt::LeftButton);
    const auto menus = answers.asked(KivModal::Kind::Menu);
    return menus.isEmpty() ? QStringList{"<no menu>"} : menus.last().choices;
}

// Waits up to five seconds for at least count confirmations and returns whatever the service has
// by then. A timeout only prints a warning, so the caller must check the size before it reads an
// element.
QList<QMap<QString, QString>> TestNoticeDetailsActions::confirmationsSoon(int count)
{
    if (!QTest::qWaitFor([this, count]() { return m_notices->confirmations().size() >= count; }, 5000))
        qWarning() << "confirmations asked:" << m_notices->confirmations().size();
    return m_notices->confirmations();
}

void TestNoticeDetailsActions::confirmFields_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QString>("teachers"); // "-": no field
    QTest::addColumn<QString>("students");
    // 3000 is Publisher and 2001 is Amara. The ids are compared as one string, so their order
    // matters too.
    QTest::newRow("a teacher and two students") << Studied << "3000" << "1000,2001";
    // 2002 is Ben, who stands in both fields: owning the class makes him a teacher, and his
    // student identity keeps him among the students.
    QTest::newRow("the owner with a student identity, a logged-out student")
        << Shared << "2002,3000" << "1000,2002";
    // With no teacher the field has to be left out of the request, not sent empty.
    QTest::newRow("no teacher") << Alone << "-" << "1000";
}

void TestNoticeDetailsActions::confirmFields()
{
    QFETCH(ClusterID, id);
    QFETCH(QString, teachers);
    QFETCH(QString, students);
    // The 0 asks for a confirmation, which gives the window its confirm button. A notice with 1
    // only counts who has read it, as readReceiptOnOpening shows.
    addNotice(77, id, 0, {}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(77);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    const auto asked = confirmationsSoon(1);
    // QCOMPARE leaves the test on a mismatch, so first() below is not reached with an empty list.
    QCOMPARE(asked.size(), 1);
    const QMap<QString, QString> &fields = asked.first();
    QCOMPARE(fields.value("uid"), QString::number(MyUid));
    QCOMPARE(fields.value("cid"), QStringLiteral("77"));
    QCOMPARE(fields.value("group_id"), QString::number(id.id()));
    QCOMPARE(fields.value("pushStudents"), QStringLiteral("1"));
    QCOMPARE(fields.contains("teacherList"), teachers != "-");
    if (teachers != "-")
        QCOMPARE(fields.value("teacherList"), teachers);
    QCOMPARE(fields.value("studentList"), students);
    // The log holds the opening first and then the click, with nothing in between.
    QCOMPARE(operations(), (QStringList{"打开通知", "确认收到"}));
}

void TestNoticeDetailsActions::confirmAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("toast");
    // 1 is the service's normal success, so the test sets no special answer for it.
    QTest::newRow("confirmed") << 1 << "ID_Notice_ConfirmedSuccessful";
    // An empty toast stands for the service's own error text, which the test builds from the
    // answer code.
    QTest::newRow("confirmed before") << 400200 << "";
}

void TestNoticeDetailsActions::confirmAnswers()
{
    QFETCH(int, answer);
    QFETCH(QString, toast);
    if (toast.isEmpty())
        toast = noticeError(answer);
    // The message must exist before the confirmation, because the test looks at what the
    // confirmation does to it. It is kept to compare its local id later.
    const ChatMsgPtr msg = addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    if (answer != 1)
        m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, answer);
    ClusterNoticeDetailsWidget *window = open(77);
    // Connected after the window has opened, so only a signal caused by the click is counted.
    QSignalSpy confirmed(ImSignalObject::instance(), &ImSignalObject::signalStudentConfirmdNotice);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    // The click returns while the request is still under way. The lists are read only after
    // waitForReply.
    QVERIFY(window->isLoading());
    waitForReply(window);
    // Both answers move the user to the confirmed list and disable the button.
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
    QVERIFY(uidsOf(readModel).contains(MyUid));
    // Two, because Amara had confirmed from the start and the user joins her.
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (2)"));
    QCOMPARE(greenButton(window, "confirmBar")->text(), QStringLiteral("ID_Cluster_Notice_ConfirmSuccessfully"));
    QVERIFY(!greenButton(window, "confirmBar")->isEnabled());
    // The notice's message is completed, and the cards hear of it.
    ChatMsgPtr stored;
    QVERIFY(ChatEngine::instance()->getNoticeChatMsg(Studied, 77, stored));
    // The field goes from 1 to 0 on completion; failedConfirmKeepsTheLists sees the 1 stay. The
    // default of -1 makes a missing field fail the comparison instead of passing for either state.
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
    // The same local id shows that the stored message was updated and not replaced by a new one.
    QCOMPARE(stored->localID(), msg->localID());
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.first().at(0).toULongLong(), quint64(77));
    QCOMPARE(popupTexts(), QStringList{toast});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
}

// The counterpart of confirmAnswers: after a refusal that is not "confirmed before", the lists,
// the button and the stored message must all be as they were, and no signal may go out.
void TestNoticeDetailsActions::failedConfirmKeepsTheLists()
{
    addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    // Only the confirm path is made to fail, so the window can still load its details.
    m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, LoopbackClassNotices::BadRequest);
    ClusterNoticeDetailsWidget *window = open(77);
    QSignalSpy confirmed(ImSignalObject::instance(), &ImSignalObject::signalStudentConfirmdNotice);
    // Created before the click because this failure is reported in a dialog, not in a popup.
    ModalAnswerer answers;
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    waitForReply(window);
    // Retried, since the box may come up slightly after the loading state has ended.
    QTRY_COMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).first().text, noticeError(LoopbackClassNotices::BadRequest));
    QVERIFY(popupTexts().isEmpty());
    auto *unreadModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "unreadListView")->model());
    QCOMPARE(uidsOf(unreadModel), QList<quint64>{MyUid});
    QVERIFY(greenButton(window, "confirmBar")->isEnabled());
    QCOMPARE(greenButton(window, "confirmBar")->text(), QStringLiteral("ID_Notice_ToConfirmReceived"));
    QVERIFY(confirmed.isEmpty());
    ChatMsgPtr stored;
    QVERIFY(ChatEngine::instance()->getNoticeChatMsg(Studied, 77, stored));
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 1);
}

// The user is the only one left unconfirmed, so one click takes the open tab from its list to its
// empty page. The window stays on that tab and does not switch to the confirmed one.
void TestNoticeDetailsActions::lastStudentEmptiesTheOpenTab()
{
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::UnreadListPage));
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    waitForReply(window);
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::UnreadEmptyPage));
    QCOMPARE(labelText(window, "unconfirmedEmptyWidgetLabel"), QStringLiteral("ID_Notice_ConfirmComplete"));
    QCOMPARE(tab(window, "unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnconfirmed (0)"));
    // The service holds the change: a reload shows the same.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::UnreadEmptyPage));
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (2)"));
}

// With isConfirm 1 there is nothing to click: opening the notice is enough to send the user's
// receipt, which uses the same service call as a confirmation.
void TestNoticeDetailsActions::readReceiptOnOpening()
{
    addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 1, {Amara}, {MyUid});
    // Built directly because open() returns only after a reply is in, and this test has to look
    // while the receipt may still be on its way.
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    m_windows << window;
    window->show();
    // The details, then the receipt under one overlay.
    QTRY_COMPARE_WITH_TIMEOUT(m_notices->confirmations().size(), 1, 5000);
    // The receipt's reply may already have arrived here, so the expected count follows isLoading:
    // one overlay while loading, none afterwards, and never two stacked for the two requests.
    QCOMPARE(spinningOverlays(window), window->isLoading() ? 1 : 0);
    waitForReply(window);
    QCOMPARE(spinningOverlays(window), 0);
    QCOMPARE(m_notices->confirmations().first().value("uid"), QString::number(MyUid));
    QVERIFY(!shows(window, "confirmBar"));
    QCOMPARE(tab(window, "unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnread (0)"));
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Notice_NoticeReaded (2)"));
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::UnreadEmptyPage));
    QCOMPARE(labelText(window, "unconfirmedEmptyWidgetLabel"), QStringLiteral("ID_Notice_ReadComplete"));
    // No toast for a read receipt; no usage event of a confirmation either.
    QVERIFY(popupTexts().isEmpty());
    QCOMPARE(operations(), QStringList{"打开通知"});
    ChatMsgPtr stored;
    QVERIFY(ChatEngine::instance()->getNoticeChatMsg(Studied, 77, stored));
    // A read receipt completes the stored message just as a confirmation does.
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);

    // Read already: no second receipt.
    ClusterNoticeDetailsWidget *again = open(77);
    QVERIFY(again);
    // Still the one receipt from the first window, since the service now lists the user as having
    // read the notice.
    QCOMPARE(m_notices->confirmations().size(), 1);
}

// The window's list still names the user, but membership is looked up again at the click, so the
// confirmation is refused locally and no request is made.
void TestNoticeDetailsActions::confirmRefusedOutsideTheList()
{
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(77);
    // The user left the class since the window was filled.
    ContactsEngine::instance()->removeMember(Studied, MyUid);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    QCOMPARE(popupTexts(), QStringList{"ID_Notice_CannotConfirm"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(!window->isLoading());
    // Gives a request sent by mistake time to reach the service before the test checks that there
    // is none.
    QTest::qWait(50);
    QVERIFY(m_notices->confirmations().isEmpty());
    // While the host blocks actions, nothing at all.
    CoreEngine::instance()->setActionBlocked(true);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    // Still one popup, the one from the first click: a blocked click does not even explain itself.
    QCOMPARE(popupTexts().size(), 1);
    // The engine is a single shared instance, so the block is lifted again for the tests that
    // follow.
    CoreEngine::instance()->setActionBlocked(false);
}

// The reminder does not use the names the window was filled with. It fetches the details again and
// filters that list, so the service's data is changed between opening and clicking.
void TestNoticeDetailsActions::remindTheFreshListFiltered()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    // By the time of the reminder the service lists more: a logged-out student, one who left,
    // one no longer a member, a teacher and two students.
    addNotice(77, Taught, 0, {}, {Chen, Eli, Gone, Dara, Ben, Amara});
    ContactsEngine::instance()->setLoggedOutUser(Chen, true);
    auto *remind = greenButton(window, "remindBar");
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindUnconfirmed"));
    QTest::mouseClick(remind, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_notices->reminds().size(), 1, 5000);
    waitForReply(window);
    const LoopbackClassNotices::Remind sent = m_notices->reminds().first();
    QCOMPARE(sent.contentId, quint64(77));
    QCOMPARE(sent.classId, Taught.id());
    QCOMPARE(sent.className, QStringLiteral("Class 7B"));
    // Of the six listed, Chen is logged out, Eli has left, Gone is no member and Dara is a
    // teacher, so Ben and Amara remain. They keep the order in which the service listed them.
    QCOMPARE(sent.uids, (QList<quint64>{Ben, Amara}));
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindSent"));
    QVERIFY(!remind->isEnabled());
    QCOMPARE(popupTexts(), QStringList{"ID_Notice_RemindBySystemNotice"});
    QCOMPARE(operations(), (QStringList{"打开通知", "提醒未确认学生"}));
    // The next fill enables it again.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    QVERIFY(remind->isEnabled());
}

void TestNoticeDetailsActions::remindFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("answer");
    // True expects the service's error text as a popup; false expects no popup at all.
    QTest::addColumn<bool>("toast");
    // This row fails before any reminder is asked for, because the fresh list comes first.
    QTest::newRow("the fresh details fail") << LoopbackClassNotices::DetailPath << 404 << true;
    QTest::newRow("reminded recently") << LoopbackClassNotices::RemindPath << 400201 << true;
    QTest::newRow("deleted") << LoopbackClassNotices::RemindPath << 400000 << true;
    QTest::newRow("another refusal") << LoopbackClassNotices::RemindPath << 400 << false;
}

void TestNoticeDetailsActions::remindFailures()
{
    QFETCH(QString, path);
    QFETCH(int, answer);
    QFETCH(bool, toast);
    addNotice(77, Taught, 1, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    // Set after opening, because the first row breaks the details path, which the opening needs
    // too.
    m_notices->setAnswer(path, answer);
    auto *remind = greenButton(window, "remindBar");
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindUnread"));
    QTest::mouseClick(remind, Qt::LeftButton);
    QVERIFY(window->isLoading());
    // The overlay ends with the answer, whichever it is.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isLoading(), 5000);
    QCOMPARE(popupTexts(), toast ? QStringList{noticeError(answer)} : QStringList{});
    QVERIFY(m_notices->reminds().isEmpty());
    // A failed reminder must leave the button usable, so the user can try again without a reload.
    QVERIFY(remind->isEnabled());
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindUnread"));
    // The operation is logged for the attempt, whether or not the reminder goes out.
    QCOMPARE(operations(), (QStringList{"打开通知", "提醒未读学生"}));
}

void TestNoticeDetailsActions::actionsNeedATeacher_data()
{
    QTest::addColumn<QString>("entry"); // "remind" or a menu entry
    QTest::newRow("remind") << "remind";
    QTest::newRow("share") << "ID_Share";
    QTest::newRow("edit") << "ID_Edit";
    QTest::newRow("recall") << "ID_Undo_WithDraw";
}

void TestNoticeDetailsActions::actionsNeedATeacher()
{
    QFETCH(QString, entry);
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    // The details requests made so far. The same number at the end shows that a refused action did
    // not fetch the fresh details.
    const int asked = m_server->requestsTo(LoopbackClassNotices::DetailPath).size();
    // Run twice, once blocked and once without the teacher's role. A new answerer with Yes queued
    // serves each run, so a recall question shown by mistake would not hold up the test.
    auto act = [&]() {
        ModalAnswerer answers;
        answers.answerDialog(int(KivMessageBox::Yes));
        if (entry == "remind")
            QTest::mouseClick(greenButton(window, "remindBar"), Qt::LeftButton);
        else
            chooseFromMenu(window, answers, entry);
    };
    // While the host blocks actions: nothing.
    CoreEngine::instance()->setActionBlocked(true);
    act();
    CoreEngine::instance()->setActionBlocked(false);
    QVERIFY(popupTexts().isEmpty());
    // The user is no longer a teacher there (the owner handed the class on).
    ClusterMemberInfo me;
    me.id = MyUid;
    me.lessonIdentity = ClusterMemberInfo::Student;
    ContactsEngine::instance()->updateMember(Taught, me);
    // Changing the identity alone would not do: an owner counts as a teacher even with a student
    // identity, as the Shared class in confirmFields shows.
    ContactsEngine::instance()->setClusterOwner(Taught, Publisher);
    act();
    // One popup in all, so it comes from the second run.
    QCOMPARE(popupTexts(), QStringList{"ID_ClusterNotice_NoLongerTeacherNoOp"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(!window->isLoading());
    QTest::qWait(50);
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), asked);
    QVERIFY(m_notices->reminds().isEmpty());
}

// Recall needs both the publisher and a held message with noRevoke 0. Without such a message the
// publisher keeps sharing and editing, and another teacher can only share.
void TestNoticeDetailsActions::menuEntries_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("message"); // -1: the engine holds none; else its "noRevoke"
    QTest::addColumn<QStringList>("entries");
    const QStringList all{"ID_Share", "ID_Edit", "ID_Undo_WithDraw"};
    QTest::newRow("the publisher") << Taught << 0 << all;
    QTest::newRow("the publisher, not to be recalled") << Taught << 1 << QStringList{"ID_Share", "ID_Edit"};
    QTest::newRow("the publisher, no message") << Taught << -1 << QStringList{"ID_Share", "ID_Edit"};
    QTest::newRow("another teacher") << Grouped << 0 << QStringList{"ID_Share"};
}

void TestNoticeDetailsActions::menuEntries()
{
    QFETCH(ClusterID, id);
    QFETCH(int, message);
    QFETCH(QStringList, entries);
    if (message >= 0)
        addNoticeMessage(id, 77, message);
    addNotice(77, id, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    ModalAnswerer answers;
    QCOMPARE(chooseFromMenu(window, answers, QString()), entries);
    // Dismissed: nothing asked.
    QTest::qWait(50);
    // The one request is the window's own opening. A picked entry would have fetched the details
    // again.
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
}

void TestNoticeDetailsActions::shareShowsThePoster()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    ModalAnswerer answers;
    QString title;
    bool poster = false;
    // The dialog is inspected from inside the answer, while it is still open, and the findings are
    // kept in locals for the checks below. A dialog of another type leaves the title empty and
    // poster false.
    answers.answerDialog([&title, &poster](QDialog *dialog) {
        auto *shown = qobject_cast<KivCustomNormalDialog *>(dialog);
        title = shown ? shown->titleText() : QString();
        poster = shown && qobject_cast<ShareNoticeWidget *>(shown->centerWidget());
        return int(QDialog::Rejected);
    });
    chooseFromMenu(window, answers, QStringLiteral("ID_Share"));
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked(KivModal::Kind::Dialog).size(), 1, 5000);
    QCOMPARE(title, QStringLiteral("ID_Notice_ShareNotice"));
    QVERIFY(poster);
    // One request for the opening and one made afresh before the poster is shown.
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
    QCOMPARE(operations(), (QStringList{"打开通知", "分享"}));
    // The poster asks the service for the notice's link.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(ShareNoticeWidget::ShareCreatePath).size(), 1, 5000);
    const auto shared = m_server->requestsTo(ShareNoticeWidget::ShareCreatePath).first().form;
    QCOMPARE(shared.value("cid"), QStringLiteral("77"));
    QCOMPARE(shared.value("teacher_name"), QStringLiteral("Ms. Lin"));
    QCOMPARE(shared.value("group_name"), QStringLiteral("Class 7B"));
    QVERIFY(window->isVisible());
}

// The window does no editing itself. After fetching the details again it emits a signal with the
// edit flag, the notice, its class and a null widget, and stays open.
void TestNoticeDetailsActions::editGoesToTheEditor()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    QSignalSpy edits(ImSignalObject::instance(), &ImSignalObject::signalCreateClusterNotice);
    ModalAnswerer answers;
    chooseFromMenu(window, answers, QStringLiteral("ID_Edit"));
    QTRY_COMPARE_WITH_TIMEOUT(edits.size(), 1, 5000);
    QCOMPARE(edits.first().at(0).toBool(), true);
    QCOMPARE(edits.first().at(1).toULongLong(), quint64(77));
    QCOMPARE(edits.first().at(2).value<ClusterID>(), Taught);
    QCOMPARE(edits.first().at(3).value<QWidget *>(), nullptr);
    QCOMPARE(operations(), (QStringList{"打开通知", "编辑"}));
    QVERIFY(window->isVisible());
}

void TestNoticeDetailsActions::recallQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deleteAnswer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no") << int(KivMessageBox::No) << 1 << false;
    // Closing the box without a choice counts as No.
    QTest::newRow("dismissed") << int(KivMessageBox::NoButton) << 1 << false;
    QTest::newRow("yes") << int(KivMessageBox::Yes) << 1 << true;
    QTest::newRow("yes, the delete fails") << int(KivMessageBox::Yes) << 400 << false;
}

void TestNoticeDetailsActions::recallQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, deleteAnswer);
    QFETCH(bool, deleted);
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    if (deleteAnswer != 1)
        m_notices->setAnswer(LoopbackClassNotices::DeletePath, deleteAnswer);
    // A successful recall deletes the window, and the QPointer then turns null, which is how the
    // test sees it.
    const QPointer<ClusterNoticeDetailsWidget> window = open(77);
    ModalAnswerer answers;
    answers.answerDialog(answer);
    chooseFromMenu(window, answers, QStringLiteral("ID_Undo_WithDraw"));
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked(KivModal::Kind::Dialog).size(), 1, 5000);
    const KivModal::Asked box = answers.asked(KivModal::Kind::Dialog).first();
    QCOMPARE(box.text, QStringLiteral("ID_Notice_RecallNoticeTip"));
    QCOMPARE(box.choices, (QStringList{"ID_Yes_Sure", "ID_No_Cancle"}));
    const bool yes = answer == int(KivMessageBox::Yes);
    if (yes)
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(LoopbackClassNotices::DeletePath).size(), 1, 5000);
    if (deleted) {
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
        QVERIFY(m_notices->isDeleted(77));
        // The notice is deleted at the service first, and the chat message is recalled only once
        // that has succeeded. The failing row below therefore expects no recall.
        const auto recalls = ChatEngine::instance()->recorder().calls(QStringLiteral("requestUndoChatMsg"));
        QCOMPARE(recalls.size(), 1);
        QCOMPARE(recalls.first().args.at(2).toInt(), 0);
        QCOMPARE(popupTexts(), QStringList{"ID_Notice_RecallSuccessfully"});
        // The closing of the window is logged too, after the recall.
        QCOMPARE(operations(), (QStringList{"打开通知", "撤回", "关闭通知"}));
        const auto fields = m_server->requestsTo(LoopbackClassNotices::DeletePath).first().form;
        QCOMPARE(fields.value("cid"), QStringLiteral("77"));
        QCOMPARE(fields.value("uid"), QString::number(MyUid));
        // The checks below expect a living window and an existing notice, so the successful case
        // ends here.
        return;
    }
    if (yes) {
        // The delete failed: the box says why, the notice and its message stay.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked(KivModal::Kind::Dialog).size(), 2, 5000);
        QCOMPARE(answers.asked(KivModal::Kind::Dialog).at(1).text, noticeError(deleteAnswer));
    } else {
        // No and dismissal should send nothing, so the test waits a moment for a stray request
        // before it checks.
        QTest::qWait(100);
        QVERIFY(m_server->requestsTo(LoopbackClassNotices::DeletePath).isEmpty());
    }
    QVERIFY(window);
    QVERIFY(!m_notices->isDeleted(77));
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("requestUndoChatMsg")), 0);
}

// The recall continues after its question returns, and by then the window may be gone. Yes must
// then start neither the delete nor the message recall.
void TestNoticeDetailsActions::windowClosedDuringTheRecallQuestion()
{
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    const QPointer<ClusterNoticeDetailsWidget> window = open(77);
    ModalAnswerer answers;
    // An earlier reply closes the window while the question is open; the user then says Yes.
    bool goneDuringTheQuestion = false;
    // The QPointer is captured by value; the copy watches the same window and becomes null with
    // it.
    answers.answerDialog([window, &goneDuringTheQuestion](QDialog *) {
        // What the question's own loop does with a window closed (deleted on close) by then.
        window->close();
        // close() may delete the window only later, through the event loop, so it is deleted here
        // at once. Had it already gone, data() would be null and the delete would do nothing.
        delete window.data();
        goneDuringTheQuestion = window.isNull();
        return int(KivMessageBox::Yes);
    });
    chooseFromMenu(window, answers, QStringLiteral("ID_Undo_WithDraw"));
    QTRY_VERIFY_WITH_TIMEOUT(goneDuringTheQuestion, 5000);
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo(LoopbackClassNotices::DeletePath).isEmpty());
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("requestUndoChatMsg")), 0);
}

void TestNoticeDetailsActions::deletedNoticeStopsTheAction()
{
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    // Set after opening, so the window fills normally and only the fetch made by an action learns
    // that the notice is deleted.
    m_notices->setAnswer(LoopbackClassNotices::DetailPath, LoopbackClassNotices::Deleted);
    QSignalSpy edits(ImSignalObject::instance(), &ImSignalObject::signalCreateClusterNotice);
    ModalAnswerer answers;
    chooseFromMenu(window, answers, QStringLiteral("ID_Edit"));
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(), QStringList{"ID_Notice_NoticeDelOperationError"}, 5000);
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(edits.isEmpty());
    chooseFromMenu(window, answers, QStringLiteral("ID_Undo_WithDraw"));
    // The second popup belongs to the recall, which meets the same answer as the edit.
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts().size(), 2, 5000);
    // The details are fetched before the recall question, so the user is not asked about a notice
    // that no longer exists.
    QVERIFY(answers.asked(KivModal::Kind::Dialog).isEmpty());
    QVERIFY(window->isVisible());
}

QTEST_MAIN(TestNoticeDetailsActions)
#include "tst_noticedetailsactions.moc"
