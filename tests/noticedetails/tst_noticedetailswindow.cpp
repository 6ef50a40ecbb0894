// The class-notice details window over the loopback notices service: the fill by role (bars,
// tabs, empty pages), the publishing time's text, the service's failures (load-failure page, a
// deleted notice, an unknown class), the tip bar, the person card's click timer, the single
// loading overlay, the window's state and its usage events.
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
#include <QTimer>
#include <QtTest>

#include <memory>

using EngineFixture::MyUid;
using namespace NoticeDetailsTesting;

// Drives the details window against a loopback HTTP server and checks what it shows, asks for and
// reports. A test usually registers a notice with addNotice, then calls open, and reads the
// widgets straight after, so it relies on the first reply having been handled by then. Tests about
// the loading phase or the window's own end construct the window directly instead. From there a
// click on reload or refresh starts another round, and waitForReply must come before the next look
// at the page. Server requests, popups, person cards and usage events are recorded on the side and
// counted, which makes the number of loads part of what is tested.
class TestNoticeDetailsWindow : public NoticeDetailsTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, while init and cleanup run around each test function and again for
    // each data row. The exact counts of requests, popups and events below depend on that fresh
    // start per row.
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void noticeTimeText_data();
    void noticeTimeText();
    void windowAtStart();
    void fillsByRole_data();
    void fillsByRole();
    void emptyListPages_data();
    void emptyListPages();
    void studentsListedOnce();
    void aClassWithoutANameGoesByItsMembers();
    void loadFailureAndRefresh();
    void loadFailureSaysWhatFailed_data();
    void loadFailureSaysWhatFailed();
    void deletedNoticeChangesNothing();
    void unknownClassClosesAfterTheBox_data();
    void unknownClassClosesAfterTheBox();
    void reloadSendsNoSecondOpenEvent();
    void usageEventOfTheOpening_data();
    void usageEventOfTheOpening();
    void closingIsToldBeforeTheWindowGoes();
    void quickClicksOpenOneCard();
    void personCardIsToldItsPageAndTakesTheClickTimerWithIt();
    void tipBarFollowsTheTitle_data();
    void tipBarFollowsTheTitle();
    void oneOverlayAtATime();
    void replyAfterTheWindowIsGone();
    void toolbarAndWindowState();
};

// The wording follows calendar days, not spans of 24 hours: Mar 1 22:40 is only 10 hours 20
// minutes before the clock's 09:00, yet it must read as yesterday.
void TestNoticeDetailsWindow::noticeTimeText_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<qint64>("secs");
    QTest::addColumn<QString>("text");
    // The clock stands at Monday 2026-03-02 09:00.
    QTest::newRow("none") << false << qint64(0) << "";
    // Outside the current year the text carries the year and drops the bracketed day, although
    // this date is just two months back.
    QTest::newRow("another year") << false << at(2025, 12, 30, 17, 5) << "Dec 30, 2025 17:05";
    QTest::newRow("today") << false << at(2026, 3, 2, 8, 15) << "Mar 2 (ID_today) 08:15";
    QTest::newRow("yesterday") << false << at(2026, 3, 1, 22, 40) << "Mar 1 (ID_yesterday) 22:40";
    // From two days back on, the weekday replaces the today and yesterday ids. Feb 28 is the
    // Saturday before Monday, Mar 2.
    QTest::newRow("two days back") << false << at(2026, 2, 28, 7, 0) << "Feb 28 (Saturday) 07:00";
    // A date still to come in the same year is treated like an older one: weekday in brackets, no
    // year.
    QTest::newRow("later this year") << false << at(2026, 5, 6, 12, 30) << "May 6 (Wednesday) 12:30";
    // The language changes the date pattern and the weekday names. The today and yesterday parts
    // stay text ids here, so those rows differ from the English ones in the date alone.
    QTest::newRow("Chinese, another year") << true << at(2025, 12, 30, 17, 5) << "2025年12月30日 17:05";
    QTest::newRow("Chinese, today") << true << at(2026, 3, 2, 8, 15) << "3月2日 (ID_today) 08:15";
    QTest::newRow("Chinese, yesterday") << true << at(2026, 3, 1, 22, 40) << "3月1日 (ID_yesterday) 22:40";
    QTest::newRow("Chinese, two days back") << true << at(2026, 2, 28, 7, 0) << "2月28日 (周六) 07:00";
    QTest::newRow("Chinese, later this year") << true << at(2026, 5, 6, 12, 30) << "5月6日 (周三) 12:30";
}

void TestNoticeDetailsWindow::noticeTimeText()
{
    QFETCH(bool, chinese);
    QFETCH(qint64, secs);
    QFETCH(QString, text);
    // The formatter takes nothing but the seconds and finds the language in the shared settings.
    // Both cases set it outright, since an earlier row may have left the other language there.
    KivSettings::instance()->setUiLocaleLang(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                                     : QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ClusterNoticeDetailsWidget::formatNoticeTime(secs), text);
}

// Builds the window by hand because open returns after the first reply, when the state tested here
// is already over.
void TestNoticeDetailsWindow::windowAtStart()
{
    auto *window = new ClusterNoticeDetailsWidget(0, 880);
    m_windows << window;
    window->show();
    // Only the overlay shows until the first reply: the failure page's centre is hidden.
    QVERIFY(window->isLoading());
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::LoadFailPage));
    QVERIFY(!shows(window, "loadFailCenterWidget"));
    QCOMPARE(window->windowTitle(), QStringLiteral("ID_Notice_NoticeDetails"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // 1072 x 700, within the screen.
    const QSize screen = window->screen()->geometry().size();
    // boundedTo takes the smaller value of each dimension separately, so a 1024 x 768 screen would
    // give 1024 x 700.
    QCOMPARE(window->size(), QSize(1072, 700).boundedTo(screen));
    const auto options = FramelessManager::instance()->windowOptions(window->windowHandle());
    QCOMPARE(options.titleHeight, 76);
    const QWidget *toolbar = part<QWidget>(window, "toolbarWidget");
    // The point (30, 30) below lies within the 76 pixel title height as well, so the pair of
    // checks tells the button area from the rest of the title.
    QVERIFY(options.isOnButtons(toolbar->geometry().center()));
    QVERIFY(!options.isOnButtons(QPoint(30, 30)));
    // The request goes out through the event loop, hence the waiting compare. Its "cid" field
    // carries the notice's id, 880, not the id of a class.
    QTRY_COMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).first().form.value("cid"), QStringLiteral("880"));
    // The lists leave the swipe and the press-and-hold to their views.
    for (auto *view : window->findChildren<KivListView *>())
        QCOMPARE(KivGesture::grabbedTypes(view->viewport()) & (1 | 256), 0);
}

// The rows cross the user's role with the kind of notice and the list the user stands in. Owner
// and teacher get the more button, and the reminder while somebody is still waiting; a student or
// auditor gets the confirm bar when the notice wants confirming and lists them.
void TestNoticeDetailsWindow::fillsByRole_data()
{
    QTest::addColumn<ClusterID>("id");
    // 0 stands for a notice that has to be confirmed and 1 for one that is merely read; the value
    // also picks the wording of tabs, reminder and empty pages.
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<QList<quint64>>("confirmed");
    QTest::addColumn<QList<quint64>>("unconfirmed");
    QTest::addColumn<bool>("confirmBar");
    QTest::addColumn<QString>("confirmText"); // "" when the bar is hidden
    QTest::addColumn<bool>("confirmEnabled");
    QTest::addColumn<bool>("remindBar");
    QTest::addColumn<QString>("remindText");
    QTest::addColumn<bool>("more");
    QTest::addColumn<QString>("unreadTab");
    QTest::addColumn<QString>("readTab");
    const QList<quint64> none;
    QTest::newRow("the owner, students to confirm")
        << Taught << 0 << QList<quint64>{Amara} << QList<quint64>{Ben, Chen} << false << "" << false << true
        << "ID_Notice_RemindUnconfirmed" << true << "ID_Notice_NoticeUnconfirmed (2)" << "ID_Cluster_Notice_Confirmed (1)";
    QTest::newRow("the owner, a read receipt") << Taught << 1 << QList<quint64>{Amara, Ben} << QList<quint64>{Chen}
                                               << false << "" << false << true << "ID_Notice_RemindUnread" << true
                                               << "ID_Notice_NoticeUnread (1)" << "ID_Notice_NoticeReaded (2)";
    // With nobody left to remind the reminder goes away, but the more button stays because it
    // depends on the role alone.
    QTest::newRow("the owner, everyone confirmed") << Taught << 0 << QList<quint64>{Amara, Ben, Chen} << none << false
                                                   << "" << false << false << "" << true
                                                   << "ID_Notice_NoticeUnconfirmed (0)" << "ID_Cluster_Notice_Confirmed (3)";
    QTest::newRow("a teacher of a group") << Grouped << 0 << none << QList<quint64>{Amara} << false << "" << false
                                          << true << "ID_Notice_RemindUnconfirmed" << true
                                          << "ID_Notice_NoticeUnconfirmed (1)" << "ID_Cluster_Notice_Confirmed (0)";
    // The user is in the unconfirmed list, so the button can be pressed. In the next row the user
    // has moved to the confirmed list: the bar stays, with another text and a disabled button.
    QTest::newRow("a student to confirm") << Studied << 0 << QList<quint64>{Amara} << QList<quint64>{MyUid} << true
                                          << "ID_Notice_ToConfirmReceived" << true << false << "" << false
                                          << "ID_Notice_NoticeUnconfirmed (1)" << "ID_Cluster_Notice_Confirmed (1)";
    QTest::newRow("a student who confirmed") << Studied << 0 << QList<quint64>{MyUid} << QList<quint64>{Amara} << true
                                             << "ID_Cluster_Notice_ConfirmSuccessfully" << false << false << ""
                                             << false << "ID_Notice_NoticeUnconfirmed (1)"
                                             << "ID_Cluster_Notice_Confirmed (1)";
    QTest::newRow("an auditor to confirm") << Audited << 0 << none << QList<quint64>{MyUid} << true
                                           << "ID_Notice_ToConfirmReceived" << true << false << "" << false
                                           << "ID_Notice_NoticeUnconfirmed (1)" << "ID_Cluster_Notice_Confirmed (0)";
    // The user is listed here too, but a notice that is merely read has nothing to confirm, so no
    // bar appears.
    QTest::newRow("a student of a read-only notice")
        << Studied << 1 << QList<quint64>{MyUid, Amara} << none << false << "" << false << false << "" << false
        << "ID_Notice_NoticeUnread (0)" << "ID_Notice_NoticeReaded (2)";
    // Being a student of the class is not enough for the confirm bar; the user's id has to be in
    // one of the two lists.
    QTest::newRow("a student in neither list") << Studied << 0 << QList<quint64>{Amara} << none << false << "" << false
                                               << false << "" << false << "ID_Notice_NoticeUnconfirmed (0)"
                                               << "ID_Cluster_Notice_Confirmed (1)";
}

void TestNoticeDetailsWindow::fillsByRole()
{
    QFETCH(ClusterID, id);
    QFETCH(int, isConfirm);
    QFETCH(QList<quint64>, confirmed);
    QFETCH(QList<quint64>, unconfirmed);
    QFETCH(bool, confirmBar);
    QFETCH(QString, confirmText);
    QFETCH(bool, confirmEnabled);
    QFETCH(bool, remindBar);
    QFETCH(QString, remindText);
    QFETCH(bool, more);
    QFETCH(QString, unreadTab);
    QFETCH(QString, readTab);
    // The notice has to be on the service before open, since the window asks for it as it loads.
    addNotice(77, id, isConfirm, confirmed, unconfirmed);
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    QCOMPARE(window->clusterID(), id);

    QCOMPARE(labelText(window, "senderNameLabel"), id == Taught ? QStringLiteral("Ms. Lin") : QStringLiteral("Mr. Okafor"));
    // This is the "today" form from noticeTimeText_data with the publish id appended, so it holds
    // only while the test clock stands on 2026-03-02.
    QCOMPARE(labelText(window, "sendTimeLabel"), QStringLiteral("Mar 2 (ID_today) 08:15 ID_CreateMicrolecture_Publish"));
    QCOMPARE(labelText(window, "clusterNameLabel"), ContactsEngine::instance()->clusterInfo(id, false)->name);
    QCOMPARE(part<NoticeTextEdit>(window, "noticeTextEdit")->noticeText(), QStringLiteral("Bring a coat on Friday."));
    QVERIFY(part<NoticeTextEdit>(window, "noticeTextEdit")->isReadOnly());

    QCOMPARE(shows(window, "confirmBar"), confirmBar);
    QCOMPARE(shows(window, "confirmBarLine"), confirmBar);
    if (confirmBar) {
        QCOMPARE(greenButton(window, "confirmBar")->text(), confirmText);
        QCOMPARE(greenButton(window, "confirmBar")->isEnabled(), confirmEnabled);
    }
    // The reminder counts as shown only if both the bar and the button in it are, so hiding either
    // one satisfies a row that expects none.
    QCOMPARE(shows(window, "remindBar") && greenButton(window, "remindBar")->isVisibleTo(window), remindBar);
    if (remindBar)
        QCOMPARE(greenButton(window, "remindBar")->text(), remindText);
    QCOMPARE(shows(window, "moreButtonContainer"), more);
    // Checked for students too, whose more button sits in a hidden container: enabling follows a
    // successful load, showing follows the role.
    QVERIFY(part<QPushButton>(window, "moreBtn")->isEnabled());

    // The unread tab is chosen after a fill; each list shows its students.
    QCOMPARE(tab(window, "unreadTabButton")->text(), unreadTab);
    QCOMPARE(tab(window, "readTabButton")->text(), readTab);
    QVERIFY(tab(window, "unreadTabButton")->isChecked());
    QVERIFY(!tab(window, "readTabButton")->isChecked());
    auto *unreadModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "unreadListView")->model());
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
    // Size and membership are compared instead of the whole list, which leaves the model free to
    // order the students. As the rows hold no duplicates, equal sizes also rule out extra entries.
    QCOMPARE(uidsOf(unreadModel).size(), unconfirmed.size());
    QCOMPARE(uidsOf(readModel).size(), confirmed.size());
    for (quint64 uid : unconfirmed)
        QVERIFY(uidsOf(unreadModel).contains(uid));
    for (quint64 uid : confirmed)
        QVERIFY(uidsOf(readModel).contains(uid));
}

void TestNoticeDetailsWindow::emptyListPages_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<QString>("unreadEmpty");
    QTest::addColumn<QString>("readEmpty");
    QTest::newRow("to confirm") << 0 << "ID_Notice_ConfirmComplete" << "ID_Notice_NoConfirmedStudents";
    QTest::newRow("a read receipt") << 1 << "ID_Notice_ReadComplete" << "ID_Notice_NoReadedStudents";
}

// Each tab has an empty page of its own, so the stacked page depends on two things: the chosen tab
// and whether that tab's list has students.
void TestNoticeDetailsWindow::emptyListPages()
{
    QFETCH(int, isConfirm);
    QFETCH(QString, unreadEmpty);
    QFETCH(QString, readEmpty);
    addNotice(77, Taught, isConfirm, {}, {});
    ClusterNoticeDetailsWidget *window = open(77);
    // No click is needed for this page, because a fill chooses the unread tab.
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::UnreadEmptyPage));
    QCOMPARE(labelText(window, "unconfirmedEmptyWidgetLabel"), unreadEmpty);
    QVERIFY(!greenButton(window, "remindBar")->isVisibleTo(window));
    QTest::mouseClick(tab(window, "readTabButton"), Qt::LeftButton);
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::ReadEmptyPage));
    QCOMPARE(labelText(window, "confirmedEmptyWidgetLabel"), readEmpty);
    QVERIFY(tab(window, "readTabButton")->isChecked());
    QVERIFY(!tab(window, "unreadTabButton")->isChecked());

    // With students the tabs show their lists.
    addNotice(78, Taught, isConfirm, {Amara}, {Ben});
    // A second window for another notice, opened while the first still shows its empty page; the
    // two must not share list state.
    ClusterNoticeDetailsWidget *filled = open(78);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::UnreadListPage));
    QTest::mouseClick(tab(filled, "readTabButton"), Qt::LeftButton);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::ReadListPage));
    QTest::mouseClick(tab(filled, "unreadTabButton"), Qt::LeftButton);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::UnreadListPage));
}

// Duplicates are dropped within each list, and a student in both lists counts as confirmed, so
// Amara leaves the waiting list and Ben stays there once.
void TestNoticeDetailsWindow::studentsListedOnce()
{
    // The service repeats a student, and lists one who confirmed as waiting too.
    addNotice(77, Taught, 0, {Amara, Amara}, {Amara, Ben, Ben});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *unreadModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "unreadListView")->model());
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
    QCOMPARE(uidsOf(readModel), QList<quint64>{Amara});
    QCOMPARE(uidsOf(unreadModel), QList<quint64>{Ben});
    // The tabs count what is left after that clean-up: 1 and 1, where the raw lists have 3 and 2
    // entries.
    QCOMPARE(tab(window, "unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnconfirmed (1)"));
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (1)"));
}

void TestNoticeDetailsWindow::aClassWithoutANameGoesByItsMembers()
{
    const ClusterID unnamed(608, ClusterType::Group);
    // The class must be known to the engine before the window loads, or the load would end as in
    // unknownClassClosesAfterTheBox instead of reaching the name.
    ContactsEngine::instance()->addCluster(ClusterBuilder(unnamed)
                                               .named("")
                                               .owner(Publisher)
                                               .member(Publisher, ClusterMemberInfo::Teacher)
                                               .member(MyUid, ClusterMemberInfo::Student));
    addNotice(79, unnamed, 0, {}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(79);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    // As the conversation list names it: by its members, in the engine's order.
    QCOMPARE(labelText(window, "clusterNameLabel"), QStringLiteral("Ms. Lin, Mr. Okafor"));
}

// A failed first load leaves the window open and usable: the failure page explains itself without
// a popup, and its refresh button can still bring the content.
void TestNoticeDetailsWindow::loadFailureAndRefresh()
{
    // The service knows no notice 77 yet.
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::LoadFailPage));
    QVERIFY(shows(window, "loadFailCenterWidget"));
    QCOMPARE(labelText(window, "loadFaileLabel"), QStringLiteral("ID_Notice_NotFound"));
    QCOMPARE(labelText(window, "checkNetworkLabel"), QStringLiteral("ID_Notice_NotFoundTip"));
    // The more button has no notice to act on yet; it becomes enabled with the first successful
    // fill below.
    QVERIFY(!part<QPushButton>(window, "moreBtn")->isEnabled());
    QVERIFY(popupTexts().isEmpty());

    addNotice(77, Taught, 0, {Amara}, {Ben});
    QTest::mouseClick(part<QPushButton>(window, "refreshBtn"), Qt::LeftButton);
    // Checked before any event loop runs, so the overlay must come up within the click itself and
    // not when the request is sent.
    QVERIFY(window->isLoading());
    waitForReply(window);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    QVERIFY(part<QPushButton>(window, "moreBtn")->isEnabled());
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
}

void TestNoticeDetailsWindow::loadFailureSaysWhatFailed_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tip");
    QTest::newRow("the service has no such notice") << "missing" << "ID_Notice_NotFound" << "ID_Notice_NotFoundTip";
    QTest::newRow("the transfer failed") << "transfer" << "ID_Notice_LoadFail" << "ID_Notice_CheckNetwork";
    // The service's own code is part of the tip, here 500. The failed transfer in the row above
    // shows no number and points to the network.
    QTest::newRow("the service refused") << "refused" << "ID_Notice_LoadFail" << "ID_Notice_ServiceRefused(500)";
}

void TestNoticeDetailsWindow::loadFailureSaysWhatFailed()
{
    QFETCH(QString, failure);
    QFETCH(QString, title);
    QFETCH(QString, tip);
    // The "missing" case is made by leaving the notice out; the other two register it, so their
    // failure cannot come from an unknown id.
    if (failure != QLatin1String("missing"))
        addNotice(77, Taught, 0, {Amara}, {Ben});
    // The two failures sit at different levels: failPath makes the HTTP server fail the path with
    // 502, while setAnswer has the notices service itself answer with 500.
    if (failure == QLatin1String("transfer"))
        m_server->failPath(LoopbackClassNotices::DetailPath, 502);
    else if (failure == QLatin1String("refused"))
        m_notices->setAnswer(LoopbackClassNotices::DetailPath, 500);
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::LoadFailPage));
    QVERIFY(shows(window, "loadFailCenterWidget"));
    QCOMPARE(labelText(window, "loadFaileLabel"), title);
    QCOMPARE(labelText(window, "checkNetworkLabel"), tip);
    // Refresh asks again, and a second answer of the same kind says the same.
    QTest::mouseClick(part<QPushButton>(window, "refreshBtn"), Qt::LeftButton);
    waitForReply(window);
    QCOMPARE(labelText(window, "loadFaileLabel"), title);
    QCOMPARE(labelText(window, "checkNetworkLabel"), tip);
    // One request from opening and one from refresh: a failure must not set off retries of its
    // own.
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
}

// Unlike a failure of the first load, this answer reaches a window that already has content, so it
// is told in a popup and the content is kept.
void TestNoticeDetailsWindow::deletedNoticeChangesNothing()
{
    addNotice(77, Taught, 0, {Amara}, {Ben, Chen});
    ClusterNoticeDetailsWidget *window = open(77);
    // Set after open, so that the first load still succeeds and there is something to keep.
    m_notices->setAnswer(LoopbackClassNotices::DetailPath, LoopbackClassNotices::Deleted);
    // Moves away from the unread tab on purpose. A refill would choose that tab again, so finding
    // the read list afterwards shows that no fill took place.
    tab(window, "readTabButton")->click();
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    QCOMPARE(popupTexts(), QStringList{"ID_Notice_NoticeDelOperationError"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QCOMPARE(SimpleMessagePopup::shown().first().parent.data(), window);
    // The page, the lists and the chosen tab stay as they were.
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    QCOMPARE(listPage(window), int(ClusterNoticeDetailsWidget::ReadListPage));
    QCOMPARE(tab(window, "unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnconfirmed (2)"));
    QVERIFY(part<QPushButton>(window, "moreBtn")->isEnabled());
    QCOMPARE(labelText(window, "clusterNameLabel"), QStringLiteral("Class 7B"));
}

void TestNoticeDetailsWindow::unknownClassClosesAfterTheBox_data()
{
    QTest::addColumn<quint64>("classId");
    QTest::newRow("a class the engine does not know") << quint64(699);
    QTest::newRow("a class the user is not in") << quint64(605);
}

void TestNoticeDetailsWindow::unknownClassClosesAfterTheBox()
{
    QFETCH(quint64, classId);
    // Class 605 is added in both rows with the publisher as its member and without the user. The
    // first row's notice names 699, which is never added.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(605, ClusterType::Course)).named("Another class").owner(Publisher).member(Publisher));
    addNotice(77, ClusterID(classId, ClusterType::Course), 0, {}, {Amara});
    // Must exist before the window shows: the failure is told in a modal dialog, which has to be
    // answered before the window can go on to close.
    ModalAnswerer answers;
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    // The window closes and deletes itself during the wait, so the raw pointer cannot be asked
    // whether it is still there; the QPointer turns null.
    const QPointer<ClusterNoticeDetailsWidget> alive(window);
    // Connected before show so that no signal is missed. The spy keeps its record after the window
    // is gone, which is when it is read.
    QSignalSpy closed(window, &ClusterNoticeDetailsWidget::closedThis);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    QCOMPARE(closed.size(), 1);
    const auto asked = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("ID_Notice_ObtainContentFail"));
}

void TestNoticeDetailsWindow::reloadSendsNoSecondOpenEvent()
{
    addNotice(77, Taught, 0, {Amara}, {Ben});
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(operations(), QStringList{"打开通知"});
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    // Shows that the reload did reach the service; without this the unchanged event list below
    // would prove nothing.
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
    QCOMPARE(operations(), QStringList{"打开通知"});
    window->close();
    // Closing a window with WA_DeleteOnClose deletes it later from the event loop, so the test
    // waits, and must not touch window after this.
    QTRY_VERIFY(m_windows.first().isNull());
    QCOMPARE(operations(), (QStringList{"打开通知", "关闭通知"}));
}

// The page text comes from the number passed at opening and the role text from the user's place in
// the class, so the rows vary the two together.
void TestNoticeDetailsWindow::usageEventOfTheOpening_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("role");
    QTest::newRow("a chat, the owner") << 0 << Taught << 2 << "聊天页面" << "班主任";
    QTest::newRow("a pinned notice, a student") << 1 << Studied << 0 << "班级置顶消息" << "学生";
    QTest::newRow("a card, an auditor") << 2 << Audited << 0 << "PC端通知卡片" << "旁听生";
    QTest::newRow("the to-do list, a teacher") << 3 << Grouped << 1 << "待办中心" << "教师";
    // A number without a page of its own gives an empty page text, and the event is still sent.
    QTest::newRow("elsewhere") << 9 << Taught << 0 << "" << "班主任";
}

void TestNoticeDetailsWindow::usageEventOfTheOpening()
{
    QFETCH(int, fromPage);
    QFETCH(ClusterID, id);
    QFETCH(int, links);
    QFETCH(QString, page);
    QFETCH(QString, role);
    addNotice(77, id, 0, {}, {Amara}, QString(), links);
    open(77, fromPage);
    const auto events = KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement"));
    QCOMPARE(events.size(), 1);
    const auto &properties = events.first().properties;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    QCOMPARE(properties.value("school_id").toString(), QString::number(info->schoolId));
    QCOMPARE(properties.value("class_id").toString(), QString::number(id.id()));
    QCOMPARE(properties.value("class_name").toString(), info->name);
    QCOMPARE(properties.value("forward_page").toString(), page);
    QCOMPARE(properties.value("class_role").toString(), role);
    // The notice is registered with isConfirm 0, which the event reports as true.
    QCOMPARE(properties.value("is_needconfirm"), QVariant(true));
    QCOMPARE(properties.value("is_settop"), QVariant(true));
    QCOMPARE(properties.value("operation_type").toString(), QStringLiteral("打开通知"));
    // Counts only above 0.
    QCOMPARE(properties.contains("link_quantity"), links > 0);
    if (links > 0)
        QCOMPARE(properties.value("link_quantity").toInt(), links);
    QVERIFY(!properties.contains("image_quantity"));
    QVERIFY(!properties.contains("document_quantity"));
}

// Listeners get the notice's id while the window still exists; the id in the signal is 77, not
// that of the class.
void TestNoticeDetailsWindow::closingIsToldBeforeTheWindowGoes()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77, 3);
    QStringList order;
    connect(window, &ClusterNoticeDetailsWidget::closedThis, this,
            [&order](qulonglong id) { order << QStringLiteral("closed %1").arg(id); });
    // destroyed is sent from QObject's destructor, when the derived parts of the window are
    // already gone, so the slot only notes the fact.
    connect(window, &QObject::destroyed, this, [&order]() { order << QStringLiteral("destroyed"); });
    window->close();
    // No event loop has run since close, so the signal must have been sent from inside it, with
    // the deletion still pending.
    QCOMPARE(order, QStringList{"closed 77"});
    QTRY_COMPARE(order, (QStringList{"closed 77", "destroyed"}));
    QCOMPARE(operations().last(), QStringLiteral("关闭通知"));
}

// A click starts a delay of ClickTimerMs before a card opens, and clicks within that delay share
// one card. Rows 0 and 1 are clicked here and only row 1 gets a card.
void TestNoticeDetailsWindow::quickClicksOpenOneCard()
{
    addNotice(77, Taught, 0, {}, {Amara, Ben, Chen});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *view = part<KivListView>(window, "unreadListView");
    // The click positions come from visualRect, which is usable only once the view has laid out
    // its rows.
    QTRY_VERIFY(view->visualRect(view->model()->index(1, 0)).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QCOMPARE(PersonInfoWidget::recorder().count(QStringLiteral("showFloatWidget")), 0);
    // A fixed wait past the delay, not a wait for the first card, so that a second card from the
    // earlier click would be counted too.
    QTest::qWait(ClusterNoticeDetailsWidget::ClickTimerMs + 100);
    const auto cards = PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    QCOMPARE(cards.size(), 1);
    // The row current when the timer fired, just below its top.
    const QModelIndex second = view->model()->index(1, 0);
    // The expected person is read from the model's row, not assumed to be Ben, since the row order
    // is the model's affair.
    const auto member = second.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
    QCOMPARE(cards.first().args.at(0).toULongLong(), member->id);
    QCOMPARE(cards.first().args.at(1).toPoint(),
             view->viewport()->mapToGlobal(view->visualRect(second).topLeft()) + QPoint(0, 32));
    QCOMPARE(cards.first().args.at(2).toInt(), 1);
    QCOMPARE(cards.first().args.at(3).toULongLong(), Taught.id());

    // A later click opens the next card.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    QTRY_COMPARE(PersonInfoWidget::recorder().count(QStringLiteral("showFloatWidget")), 2);
}

void TestNoticeDetailsWindow::personCardIsToldItsPageAndTakesTheClickTimerWithIt()
{
    addNotice(77, Taught, 0, {}, {Amara, Ben});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *view = part<KivListView>(window, "unreadListView");
    QTRY_VERIFY(view->visualRect(view->model()->index(1, 0)).isValid());
    // The timer is found by its interval, as the test has no other handle on it. The search takes
    // in all descendants, so another timer in the window with the same interval would upset the
    // counts.
    const auto clickTimers = [window]() {
        int timers = 0;
        for (const QTimer *timer : window->findChildren<QTimer *>())
            timers += timer->interval() == ClusterNoticeDetailsWidget::ClickTimerMs ? 1 : 0;
        return timers;
    };
    // The card is looked for among the top-level widgets, not among the window's parts. The
    // visibility check passes over a card that has been closed but not yet deleted.
    const auto shownCard = []() -> PersonInfoWidget * {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *card = qobject_cast<PersonInfoWidget *>(top); card && card->isVisible())
                return card;
        }
        return nullptr;
    };
    // There is no click timer until the first click, so a window whose students are never clicked
    // has none.
    QCOMPARE(clickTimers(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QCOMPARE(clickTimers(), 1);
    QTRY_VERIFY(shownCard());
    PersonInfoWidget *card = shownCard();
    const auto member = view->model()->index(0, 0).data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
    QCOMPARE(card->uid(), member->id);
    // The chat a card starts reports the details window as where it came from.
    QCOMPARE(card->enterChatForwardPage(), QStringLiteral("通知详情页面"));
    const auto told = PersonInfoWidget::recorder().calls(QStringLiteral("setEnterChatForwardPage"));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().args, (QVariantList{member->id, QStringLiteral("通知详情页面")}));

    // The card goes, and its click timer with it; the next click makes a timer and a card again.
    card->close();
    // The wait allows for a deletion that comes later than close. If the old timer stayed, the
    // count after the next click would be 2 and not 1.
    QTRY_COMPARE(clickTimers(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QCOMPARE(clickTimers(), 1);
    QTRY_VERIFY(shownCard());
    QCOMPARE(shownCard()->uid(), view->model()->index(1, 0).data(NoticeStudentListModel::MemberInfoRole)
                                     .value<ClusterMemberInfoPtr>()
                                     ->id);
}

void TestNoticeDetailsWindow::tipBarFollowsTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a title") << "Trip" << true;
    QTest::newRow("no title") << "" << false;
}

void TestNoticeDetailsWindow::tipBarFollowsTheTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, shown);
    addNotice(77, Taught, 0, {}, {Amara}, title);
    ClusterNoticeDetailsWidget *window = open(77);
    auto *tip = window->findChild<UpgradeTipWidget *>();
    // The bar exists whether or not there is a title; without one it is hidden, so the widget has
    // to be found in both rows.
    QVERIFY(tip);
    QCOMPARE(tip->isVisibleTo(window), shown);
    // With no bar to see, its label and close button have nothing to check, and the row ends here.
    if (!shown)
        return;
    auto *label = tip->findChild<QLabel *>(QStringLiteral("textLabel"));
    QCOMPARE(label->text(), QStringLiteral("ID_Notice_LowVersionTip"));
    // The bar takes its height from the label, so a text that wraps to more lines makes it taller;
    // the 5 pixels are the fixed margin on top.
    QCOMPARE(tip->height(), label->height() + 5);
    QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("tipCloseButton")), Qt::LeftButton);
    QVERIFY(!tip->isVisibleTo(window));
    // Only a later fill with a title shows it again.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    QVERIFY(tip->isVisibleTo(window));
}

void TestNoticeDetailsWindow::oneOverlayAtATime()
{
    addNotice(77, Taught, 0, {}, {Amara});
    // Made by hand so that the test sees the overlay of the first load, which is gone by the time
    // open returns.
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    m_windows << window;
    window->show();
    QCOMPARE(spinningOverlays(window), 1);
    // The overlay holds the window: a reload click while it shows asks nothing more.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    // Still one request after the click in between: had the reload gone through, there would be
    // two.
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
    QCOMPARE(spinningOverlays(window), 0);
    QVERIFY(window->isEnabled());
    // Runs pending deleteLater calls at once. findChildren also returns hidden children, so the
    // check below would still find an overlay that is finished but not yet deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window->findChildren<WaitingSpinnerWidget *>().isEmpty());
    // A reload after it has its own, alone again.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    QCOMPARE(spinningOverlays(window), 1);
    waitForReply(window);
    QCOMPARE(spinningOverlays(window), 0);
}

// A request can outlive its window, and its reply must then find no one: no popup and no opening
// event.
void TestNoticeDetailsWindow::replyAfterTheWindowIsGone()
{
    addNotice(77, Taught, 0, {}, {Amara});
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    window->show();
    // This function gives the event loop no turn between show and delete, so the reply is still to
    // come when the window goes.
    delete window;
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1, 5000);
    // The server has seen the request at this point; the extra time lets its reply travel back and
    // be handled, so that any wrong reaction would show.
    QTest::qWait(100);
    QVERIFY(popupTexts().isEmpty());
    // Only the closing event: the reply filled nothing.
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")).size(), 0);
}

void TestNoticeDetailsWindow::toolbarAndWindowState()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *toolbar = part<QWidget>(window, "toolbarWidget");
    QCOMPARE(toolbar->size(), QSize(191, 24));
    window->resize(1300, 800);
    // QRect's right edge is left + width - 1, so for a window 1300 wide the corner is at x 1299
    // and the toolbar touches the edge. The width is read back from the window in case the size
    // asked for was not granted.
    QCOMPARE(toolbar->geometry().topRight(), QPoint(window->width() - 1, 28));
    auto *max = part<QPushButton>(window, "maxButton");
    QCOMPARE(max->toolTip(), QStringLiteral("ID_max"));
    QTest::mouseClick(max, Qt::LeftButton);
    // The window system may apply the new state later, so the test waits for it. Tooltip and icon
    // are then expected to match the state at once.
    QTRY_VERIFY(window->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("ID_Restore"));
    QVERIFY(max->styleSheet().contains(QStringLiteral("max2_normal")));
    // The same button restores the window, and its tooltip and icon must turn back as well, not
    // just the size.
    QTest::mouseClick(max, Qt::LeftButton);
    QTRY_VERIFY(!window->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("ID_max"));
    QVERIFY(max->styleSheet().contains(QStringLiteral("max1_normal")));
}

// Creates the QApplication that widgets need and runs the private slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNoticeDetailsWindow)
#include "tst_noticedetailswindow.moc"
