// The class-notice details window over the loopback notices service: the fill by role (bars,
// tabs, empty pages), the publishing time's text, the service's failures (load-failure page, a
// deleted notice, an unknown class), the tip bar, the person card's click timer, the single
// loading overlay, the window's state and its usage events; then its actions: the confirmation
// (its fields, the service's answers, the read receipt on opening), the reminder with the
// service's fresh list filtered, the menu, sharing, editing and the recall with its question.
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

using namespace KivEngine;
using EngineFixture::MyUid;

namespace {

constexpr quint64 School = 41;
const ClusterID Taught(601, ClusterType::Course);   // the user owns it
const ClusterID Studied(602, ClusterType::Course);  // the user is a student there
const ClusterID Audited(603, ClusterType::Course);  // the user audits it
const ClusterID Grouped(604, ClusterType::Group);   // a group the user teaches
constexpr quint64 Publisher = 3000;
constexpr quint64 Amara = 2001;
constexpr quint64 Ben = 2002;
constexpr quint64 Chen = 2003;
constexpr quint64 Dara = 2004;  // a teacher of the owner's class
constexpr quint64 Eli = 2005;   // has left the owner's class (status 255)
constexpr quint64 Gone = 2009;  // no longer a member at all
const ClusterID Shared(606, ClusterType::Course);   // its owner has a student identity
const ClusterID Alone(607, ClusterType::Course);    // no teacher at all

ClusterMemberInfo left(quint64 uid)
{
    ClusterMemberInfo member;
    member.id = uid;
    member.lessonIdentity = ClusterMemberInfo::Student;
    member.memberStatus = 255;
    return member;
}

void addSchool()
{
    EngineFixture::addUser(MyUid, QStringLiteral("Ms. Lin"));
    EngineFixture::addUser(Publisher, QStringLiteral("Mr. Okafor"));
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Taught)
                             .named("Class 7B")
                             .owner(MyUid)
                             .school(School)
                             .member(MyUid, ClusterMemberInfo::Teacher)
                             .member(Amara, ClusterMemberInfo::Student)
                             .member(Ben, ClusterMemberInfo::Student)
                             .member(Chen, ClusterMemberInfo::Student)
                             .member(Dara, ClusterMemberInfo::AssistantTeacher)
                             .member(left(Eli)));
    contacts->addCluster(ClusterBuilder(Shared)
                             .named("Study group")
                             .owner(Ben)
                             .member(Ben, ClusterMemberInfo::Student)
                             .member(MyUid, ClusterMemberInfo::Student)
                             .member(Chen, ClusterMemberInfo::Student)
                             .member(Publisher, ClusterMemberInfo::Teacher));
    contacts->setLoggedOutUser(Chen, true);
    contacts->addCluster(ClusterBuilder(Alone).named("Self study").member(MyUid, ClusterMemberInfo::Student));
    contacts->addCluster(ClusterBuilder(Studied)
                             .named("Chess club")
                             .owner(Publisher)
                             .school(School)
                             .member(Publisher, ClusterMemberInfo::Teacher)
                             .member(MyUid, ClusterMemberInfo::Student)
                             .member(Amara, ClusterMemberInfo::Student));
    contacts->addCluster(ClusterBuilder(Audited)
                             .named("Evening course")
                             .owner(Publisher)
                             .member(Publisher, ClusterMemberInfo::Teacher)
                             .member(MyUid, ClusterMemberInfo::Auditor));
    contacts->addCluster(ClusterBuilder(Grouped)
                             .named("Revision group")
                             .owner(Publisher)
                             .member(Publisher, ClusterMemberInfo::Teacher)
                             .member(MyUid, ClusterMemberInfo::AssistantTeacher)
                             .member(Amara, ClusterMemberInfo::Student));
}

template <typename T>
T *part(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning() << "no part" << name;
    return found;
}

QString labelText(QWidget *window, const QString &name)
{
    auto *label = part<QLabel>(window, name);
    return label ? label->text() : QStringLiteral("<none>");
}

QPushButton *tab(QWidget *window, const QString &name)
{
    for (auto *button : window->findChildren<QPushButton *>(QStringLiteral("tabButton"))) {
        if (button->accessibleName() == name)
            return button;
    }
    qWarning() << "no tab" << name;
    return nullptr;
}

QPushButton *greenButton(QWidget *window, const QString &barName)
{
    auto *bar = part<QWidget>(window, barName);
    return bar ? bar->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteTextPadding__Button")) : nullptr;
}

// Whether the part shows while the window does (isVisible needs the whole chain shown).
bool shows(QWidget *window, const QString &name)
{
    auto *widget = part<QWidget>(window, name);
    return widget && widget->isVisibleTo(window);
}

int listPage(QWidget *window)
{
    return part<QStackedWidget>(window, QStringLiteral("listStack"))->currentIndex();
}

int mainPage(QWidget *window)
{
    return part<QStackedWidget>(window, QStringLiteral("mainStack"))->currentIndex();
}

int spinningOverlays(QWidget *window)
{
    int spinning = 0;
    for (auto *spinner : window->findChildren<WaitingSpinnerWidget *>())
        spinning += spinner->isSpinning() && spinner->isVisibleTo(window) ? 1 : 0;
    return spinning;
}

QStringList popupTexts()
{
    QStringList texts;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        texts << shown.text;
    return texts;
}

QStringList operations()
{
    QStringList names;
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")))
        names << event.properties.value(QStringLiteral("operation_type")).toString();
    return names;
}

QList<quint64> uidsOf(NoticeStudentListModel *model)
{
    QList<quint64> uids;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto member =
            model->index(row, 0).data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
        uids << (member ? member->id : 0);
    }
    return uids;
}

// The class-notice message of the notice in its class's conversation.
ChatMsgPtr addNoticeMessage(const ClusterID &id, quint64 contentId, int noRevoke = 0)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setMsgID(10001 + contentId % 100);
    msg.setTalkerUID(Publisher);
    msg.setType(ChatMsgType::ClusterNotice);
    msg.setOriginnalType(ChatMsgType::ClusterNotice);
    msg.setContent(QStringLiteral("{\"noticeContent\":\"Bring a coat\",\"isConfirm\":0,\"noRevoke\":%1}").arg(noRevoke));
    msg.setExtra(QStringLiteral("{\"contentID\":%1,\"hasComplete\":1}").arg(contentId));
    return ChatEngine::instance()->addMessage(msg);
}

// The converted text of a failed notice request, as the transfer library words it.
QString noticeError(int errorNo)
{
    return WebProxyError::convertClusterNoticeError(0, errorNo);
}

// Seconds of a local time on the fixture's day, 2026-03-02.
qint64 at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch();
}

} // namespace

class TestNoticeDetailsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noticeTimeText_data();
    void noticeTimeText();
    void windowAtStart();
    void fillsByRole_data();
    void fillsByRole();
    void emptyListPages_data();
    void emptyListPages();
    void studentsListedOnce();
    void loadFailureAndRefresh();
    void deletedNoticeChangesNothing();
    void unknownClassClosesAfterTheBox_data();
    void unknownClassClosesAfterTheBox();
    void reloadSendsNoSecondOpenEvent();
    void usageEventOfTheOpening_data();
    void usageEventOfTheOpening();
    void closingIsToldBeforeTheWindowGoes();
    void quickClicksOpenOneCard();
    void tipBarFollowsTheTitle_data();
    void tipBarFollowsTheTitle();
    void oneOverlayAtATime();
    void replyAfterTheWindowIsGone();
    void toolbarAndWindowState();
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
    // A window opened as the messages page opens it, shown, once its first reply is in.
    ClusterNoticeDetailsWidget *open(quint64 contentId, int fromPage = 0);
    void waitForReply(ClusterNoticeDetailsWidget *window);
    void addNotice(quint64 contentId, const ClusterID &id, int isConfirm, const QList<quint64> &confirmed,
                   const QList<quint64> &unconfirmed, const QString &title = QString(), int links = 0);

    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassNotices> m_notices;
    QList<QPointer<ClusterNoticeDetailsWidget>> m_windows;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

void TestNoticeDetailsWindow::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestNoticeDetailsWindow::init()
{
    EngineFixture::reset();
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    SimpleMessagePopup::clearShown();
}

void TestNoticeDetailsWindow::cleanup()
{
    m_testers.clear();
    for (const QPointer<ClusterNoticeDetailsWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    m_notices.reset();
    m_server.reset();
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

void TestNoticeDetailsWindow::addNotice(quint64 contentId, const ClusterID &id, int isConfirm,
                                        const QList<quint64> &confirmed, const QList<quint64> &unconfirmed,
                                        const QString &title, int links)
{
    ClusterNoticAttachManager files;
    for (int i = 0; i < links; ++i)
        files.addAttachData(ClusterNoticAttachData::createLinkData(QStringLiteral("Link %1").arg(i),
                                                                   QStringLiteral("https://links.example/%1").arg(i)));
    LoopbackClassNotices::Notice notice;
    notice.contentId = contentId;
    notice.classId = id.id();
    notice.content = QStringLiteral("Bring a coat on Friday.");
    notice.title = title;
    notice.isConfirm = isConfirm;
    notice.isTop = 0;
    notice.files = files.genJsonString();
    notice.creatorUid = id == Taught ? MyUid : Publisher;
    notice.createTime = uint(at(2026, 3, 2, 8, 15));
    notice.confirmedUids = confirmed;
    notice.unconfirmedUids = unconfirmed;
    m_notices->addNotice(notice);
}

void TestNoticeDetailsWindow::waitForReply(ClusterNoticeDetailsWidget *window)
{
    const QPointer<ClusterNoticeDetailsWidget> alive(window);
    QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isLoading(), 5000);
}

ClusterNoticeDetailsWidget *TestNoticeDetailsWindow::open(quint64 contentId, int fromPage)
{
    auto *window = new ClusterNoticeDetailsWidget(fromPage, contentId);
    m_windows << window;
    for (auto *model : window->findChildren<NoticeStudentListModel *>())
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    window->show();
    waitForReply(window);
    return window;
}

void TestNoticeDetailsWindow::noticeTimeText_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<qint64>("secs");
    QTest::addColumn<QString>("text");
    // The clock stands at Monday 2026-03-02 09:00.
    QTest::newRow("none") << false << qint64(0) << "";
    QTest::newRow("another year") << false << at(2025, 12, 30, 17, 5) << "Dec 30, 2025 17:05";
    QTest::newRow("today") << false << at(2026, 3, 2, 8, 15) << "Mar 2 (ID_today) 08:15";
    QTest::newRow("yesterday") << false << at(2026, 3, 1, 22, 40) << "Mar 1 (ID_yesterday) 22:40";
    QTest::newRow("two days back") << false << at(2026, 2, 28, 7, 0) << "Feb 28 (Saturday) 07:00";
    QTest::newRow("later this year") << false << at(2026, 5, 6, 12, 30) << "May 6 (Wednesday) 12:30";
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
    KivSettings::instance()->setUiLocaleLang(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                                     : QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ClusterNoticeDetailsWidget::formatNoticeTime(secs), text);
}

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
    QCOMPARE(window->size(), QSize(1072, 700).boundedTo(screen));
    const auto options = FramelessManager::instance()->windowOptions(window->windowHandle());
    QCOMPARE(options.titleHeight, 76);
    const QWidget *toolbar = part<QWidget>(window, "toolbarWidget");
    QVERIFY(options.isOnButtons(toolbar->geometry().center()));
    QVERIFY(!options.isOnButtons(QPoint(30, 30)));
    QTRY_COMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).first().form.value("cid"), QStringLiteral("880"));
    // The lists leave the swipe and the press-and-hold to their views.
    for (auto *view : window->findChildren<KivListView *>())
        QCOMPARE(KivGesture::grabbedTypes(view->viewport()) & (1 | 256), 0);
}

void TestNoticeDetailsWindow::fillsByRole_data()
{
    QTest::addColumn<ClusterID>("id");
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
    QTest::newRow("the owner, everyone confirmed") << Taught << 0 << QList<quint64>{Amara, Ben, Chen} << none << false
                                                   << "" << false << false << "" << true
                                                   << "ID_Notice_NoticeUnconfirmed (0)" << "ID_Cluster_Notice_Confirmed (3)";
    QTest::newRow("a teacher of a group") << Grouped << 0 << none << QList<quint64>{Amara} << false << "" << false
                                          << true << "ID_Notice_RemindUnconfirmed" << true
                                          << "ID_Notice_NoticeUnconfirmed (1)" << "ID_Cluster_Notice_Confirmed (0)";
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
    QTest::newRow("a student of a read-only notice")
        << Studied << 1 << QList<quint64>{MyUid, Amara} << none << false << "" << false << false << "" << false
        << "ID_Notice_NoticeUnread (0)" << "ID_Notice_NoticeReaded (2)";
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
    addNotice(77, id, isConfirm, confirmed, unconfirmed);
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    QCOMPARE(window->clusterID(), id);

    QCOMPARE(labelText(window, "senderNameLabel"), id == Taught ? QStringLiteral("Ms. Lin") : QStringLiteral("Mr. Okafor"));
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
    QCOMPARE(shows(window, "remindBar") && greenButton(window, "remindBar")->isVisibleTo(window), remindBar);
    if (remindBar)
        QCOMPARE(greenButton(window, "remindBar")->text(), remindText);
    QCOMPARE(shows(window, "moreButtonContainer"), more);
    QVERIFY(part<QPushButton>(window, "moreBtn")->isEnabled());

    // The unread tab is chosen after a fill; each list shows its students.
    QCOMPARE(tab(window, "unreadTabButton")->text(), unreadTab);
    QCOMPARE(tab(window, "readTabButton")->text(), readTab);
    QVERIFY(tab(window, "unreadTabButton")->isChecked());
    QVERIFY(!tab(window, "readTabButton")->isChecked());
    auto *unreadModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "unreadListView")->model());
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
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

void TestNoticeDetailsWindow::emptyListPages()
{
    QFETCH(int, isConfirm);
    QFETCH(QString, unreadEmpty);
    QFETCH(QString, readEmpty);
    addNotice(77, Taught, isConfirm, {}, {});
    ClusterNoticeDetailsWidget *window = open(77);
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
    ClusterNoticeDetailsWidget *filled = open(78);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::UnreadListPage));
    QTest::mouseClick(tab(filled, "readTabButton"), Qt::LeftButton);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::ReadListPage));
    QTest::mouseClick(tab(filled, "unreadTabButton"), Qt::LeftButton);
    QCOMPARE(listPage(filled), int(ClusterNoticeDetailsWidget::UnreadListPage));
}

void TestNoticeDetailsWindow::studentsListedOnce()
{
    // The service repeats a student, and lists one who confirmed as waiting too.
    addNotice(77, Taught, 0, {Amara, Amara}, {Amara, Ben, Ben});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *unreadModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "unreadListView")->model());
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
    QCOMPARE(uidsOf(readModel), QList<quint64>{Amara});
    QCOMPARE(uidsOf(unreadModel), QList<quint64>{Ben});
    QCOMPARE(tab(window, "unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnconfirmed (1)"));
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (1)"));
}

void TestNoticeDetailsWindow::loadFailureAndRefresh()
{
    // The service knows no notice 77 yet.
    ClusterNoticeDetailsWidget *window = open(77);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::LoadFailPage));
    QVERIFY(shows(window, "loadFailCenterWidget"));
    QCOMPARE(labelText(window, "loadFaileLabel"), QStringLiteral("ID_Notice_LoadFail"));
    QCOMPARE(labelText(window, "checkNetworkLabel"), QStringLiteral("ID_Notice_CheckNetwork"));
    QVERIFY(!part<QPushButton>(window, "moreBtn")->isEnabled());
    QVERIFY(popupTexts().isEmpty());

    addNotice(77, Taught, 0, {Amara}, {Ben});
    QTest::mouseClick(part<QPushButton>(window, "refreshBtn"), Qt::LeftButton);
    QVERIFY(window->isLoading());
    waitForReply(window);
    QCOMPARE(mainPage(window), int(ClusterNoticeDetailsWidget::ContentPage));
    QVERIFY(part<QPushButton>(window, "moreBtn")->isEnabled());
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
}

void TestNoticeDetailsWindow::deletedNoticeChangesNothing()
{
    addNotice(77, Taught, 0, {Amara}, {Ben, Chen});
    ClusterNoticeDetailsWidget *window = open(77);
    m_notices->setAnswer(LoopbackClassNotices::DetailPath, LoopbackClassNotices::Deleted);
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
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(605, ClusterType::Course)).named("Another class").owner(Publisher).member(Publisher));
    addNotice(77, ClusterID(classId, ClusterType::Course), 0, {}, {Amara});
    ModalAnswerer answers;
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    const QPointer<ClusterNoticeDetailsWidget> alive(window);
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
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 2);
    QCOMPARE(operations(), QStringList{"打开通知"});
    window->close();
    QTRY_VERIFY(m_windows.first().isNull());
    QCOMPARE(operations(), (QStringList{"打开通知", "关闭通知"}));
}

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

void TestNoticeDetailsWindow::closingIsToldBeforeTheWindowGoes()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77, 3);
    QStringList order;
    connect(window, &ClusterNoticeDetailsWidget::closedThis, this,
            [&order](qulonglong id) { order << QStringLiteral("closed %1").arg(id); });
    connect(window, &QObject::destroyed, this, [&order]() { order << QStringLiteral("destroyed"); });
    window->close();
    QCOMPARE(order, QStringList{"closed 77"});
    QTRY_COMPARE(order, (QStringList{"closed 77", "destroyed"}));
    QCOMPARE(operations().last(), QStringLiteral("关闭通知"));
}

void TestNoticeDetailsWindow::quickClicksOpenOneCard()
{
    addNotice(77, Taught, 0, {}, {Amara, Ben, Chen});
    ClusterNoticeDetailsWidget *window = open(77);
    auto *view = part<KivListView>(window, "unreadListView");
    QTRY_VERIFY(view->visualRect(view->model()->index(1, 0)).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QCOMPARE(PersonInfoWidget::recorder().count(QStringLiteral("showFloatWidget")), 0);
    QTest::qWait(ClusterNoticeDetailsWidget::ClickTimerMs + 100);
    const auto cards = PersonInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    QCOMPARE(cards.size(), 1);
    // The row current when the timer fired, just below its top.
    const QModelIndex second = view->model()->index(1, 0);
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
    QVERIFY(tip);
    QCOMPARE(tip->isVisibleTo(window), shown);
    if (!shown)
        return;
    auto *label = tip->findChild<QLabel *>(QStringLiteral("textLabel"));
    QCOMPARE(label->text(), QStringLiteral("ID_Notice_LowVersionTip"));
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
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    m_windows << window;
    window->show();
    QCOMPARE(spinningOverlays(window), 1);
    // The overlay holds the window: a reload click while it shows asks nothing more.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    waitForReply(window);
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
    QCOMPARE(spinningOverlays(window), 0);
    QVERIFY(window->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window->findChildren<WaitingSpinnerWidget *>().isEmpty());
    // A reload after it has its own, alone again.
    QTest::mouseClick(part<QPushButton>(window, "reloadBtn"), Qt::LeftButton);
    QCOMPARE(spinningOverlays(window), 1);
    waitForReply(window);
    QCOMPARE(spinningOverlays(window), 0);
}

void TestNoticeDetailsWindow::replyAfterTheWindowIsGone()
{
    addNotice(77, Taught, 0, {}, {Amara});
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    window->show();
    delete window;
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1, 5000);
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
    QCOMPARE(toolbar->geometry().topRight(), QPoint(window->width() - 1, 28));
    auto *max = part<QPushButton>(window, "maxButton");
    QCOMPARE(max->toolTip(), QStringLiteral("ID_max"));
    QTest::mouseClick(max, Qt::LeftButton);
    QTRY_VERIFY(window->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("ID_Restore"));
    QVERIFY(max->styleSheet().contains(QStringLiteral("max2_normal")));
    QTest::mouseClick(max, Qt::LeftButton);
    QTRY_VERIFY(!window->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("ID_max"));
    QVERIFY(max->styleSheet().contains(QStringLiteral("max1_normal")));
}

QStringList TestNoticeDetailsWindow::chooseFromMenu(ClusterNoticeDetailsWidget *window, ModalAnswerer &answers,
                                                   const QString &entry)
{
    answers.answerMenu(entry);
    QTest::mouseClick(part<QPushButton>(window, "moreBtn"), Qt::LeftButton);
    const auto menus = answers.asked(KivModal::Kind::Menu);
    return menus.isEmpty() ? QStringList{"<no menu>"} : menus.last().choices;
}

QList<QMap<QString, QString>> TestNoticeDetailsWindow::confirmationsSoon(int count)
{
    if (!QTest::qWaitFor([this, count]() { return m_notices->confirmations().size() >= count; }, 5000))
        qWarning() << "confirmations asked:" << m_notices->confirmations().size();
    return m_notices->confirmations();
}

void TestNoticeDetailsWindow::confirmFields_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QString>("teachers"); // "-": no field
    QTest::addColumn<QString>("students");
    QTest::newRow("a teacher and two students") << Studied << "3000" << "1000,2001";
    QTest::newRow("the owner with a student identity, a logged-out student")
        << Shared << "2002,3000" << "1000,2002";
    QTest::newRow("no teacher") << Alone << "-" << "1000";
}

void TestNoticeDetailsWindow::confirmFields()
{
    QFETCH(ClusterID, id);
    QFETCH(QString, teachers);
    QFETCH(QString, students);
    addNotice(77, id, 0, {}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(77);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    const auto asked = confirmationsSoon(1);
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
    QCOMPARE(operations(), (QStringList{"打开通知", "确认收到"}));
}

void TestNoticeDetailsWindow::confirmAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("confirmed") << 1 << "ID_Notice_ConfirmedSuccessful";
    QTest::newRow("confirmed before") << 400200 << "";
}

void TestNoticeDetailsWindow::confirmAnswers()
{
    QFETCH(int, answer);
    QFETCH(QString, toast);
    if (toast.isEmpty())
        toast = noticeError(answer);
    const ChatMsgPtr msg = addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    if (answer != 1)
        m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, answer);
    ClusterNoticeDetailsWidget *window = open(77);
    QSignalSpy confirmed(ImSignalObject::instance(), &ImSignalObject::signalStudentConfirmdNotice);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    QVERIFY(window->isLoading());
    waitForReply(window);
    // Both answers move the user to the confirmed list and disable the button.
    auto *readModel = qobject_cast<NoticeStudentListModel *>(part<KivListView>(window, "readListView")->model());
    QVERIFY(uidsOf(readModel).contains(MyUid));
    QCOMPARE(tab(window, "readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (2)"));
    QCOMPARE(greenButton(window, "confirmBar")->text(), QStringLiteral("ID_Cluster_Notice_ConfirmSuccessfully"));
    QVERIFY(!greenButton(window, "confirmBar")->isEnabled());
    // The notice's message is completed, and the cards hear of it.
    ChatMsgPtr stored;
    QVERIFY(ChatEngine::instance()->getNoticeChatMsg(Studied, 77, stored));
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
    QCOMPARE(stored->localID(), msg->localID());
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.first().at(0).toULongLong(), quint64(77));
    QCOMPARE(popupTexts(), QStringList{toast});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
}

void TestNoticeDetailsWindow::failedConfirmKeepsTheLists()
{
    addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, LoopbackClassNotices::BadRequest);
    ClusterNoticeDetailsWidget *window = open(77);
    QSignalSpy confirmed(ImSignalObject::instance(), &ImSignalObject::signalStudentConfirmdNotice);
    ModalAnswerer answers;
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    waitForReply(window);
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

void TestNoticeDetailsWindow::lastStudentEmptiesTheOpenTab()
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

void TestNoticeDetailsWindow::readReceiptOnOpening()
{
    addNoticeMessage(Studied, 77);
    addNotice(77, Studied, 1, {Amara}, {MyUid});
    auto *window = new ClusterNoticeDetailsWidget(0, 77);
    m_windows << window;
    window->show();
    // The details, then the receipt under one overlay.
    QTRY_COMPARE_WITH_TIMEOUT(m_notices->confirmations().size(), 1, 5000);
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
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);

    // Read already: no second receipt.
    ClusterNoticeDetailsWidget *again = open(77);
    QVERIFY(again);
    QCOMPARE(m_notices->confirmations().size(), 1);
}

void TestNoticeDetailsWindow::confirmRefusedOutsideTheList()
{
    addNotice(77, Studied, 0, {Amara}, {MyUid});
    ClusterNoticeDetailsWidget *window = open(77);
    // The user left the class since the window was filled.
    ContactsEngine::instance()->removeMember(Studied, MyUid);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    QCOMPARE(popupTexts(), QStringList{"ID_Notice_CannotConfirm"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(!window->isLoading());
    QTest::qWait(50);
    QVERIFY(m_notices->confirmations().isEmpty());
    // While the host blocks actions, nothing at all.
    CoreEngine::instance()->setActionBlocked(true);
    QTest::mouseClick(greenButton(window, "confirmBar"), Qt::LeftButton);
    QCOMPARE(popupTexts().size(), 1);
    CoreEngine::instance()->setActionBlocked(false);
}

void TestNoticeDetailsWindow::remindTheFreshListFiltered()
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

void TestNoticeDetailsWindow::remindFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("toast");
    QTest::newRow("the fresh details fail") << LoopbackClassNotices::DetailPath << 404 << true;
    QTest::newRow("reminded recently") << LoopbackClassNotices::RemindPath << 400201 << true;
    QTest::newRow("deleted") << LoopbackClassNotices::RemindPath << 400000 << true;
    QTest::newRow("another refusal") << LoopbackClassNotices::RemindPath << 400 << false;
}

void TestNoticeDetailsWindow::remindFailures()
{
    QFETCH(QString, path);
    QFETCH(int, answer);
    QFETCH(bool, toast);
    addNotice(77, Taught, 1, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    m_notices->setAnswer(path, answer);
    auto *remind = greenButton(window, "remindBar");
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindUnread"));
    QTest::mouseClick(remind, Qt::LeftButton);
    QVERIFY(window->isLoading());
    // The overlay ends with the answer, whichever it is.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isLoading(), 5000);
    QCOMPARE(popupTexts(), toast ? QStringList{noticeError(answer)} : QStringList{});
    QVERIFY(m_notices->reminds().isEmpty());
    QVERIFY(remind->isEnabled());
    QCOMPARE(remind->text(), QStringLiteral("ID_Notice_RemindUnread"));
    QCOMPARE(operations(), (QStringList{"打开通知", "提醒未读学生"}));
}

void TestNoticeDetailsWindow::actionsNeedATeacher_data()
{
    QTest::addColumn<QString>("entry"); // "remind" or a menu entry
    QTest::newRow("remind") << "remind";
    QTest::newRow("share") << "ID_Share";
    QTest::newRow("edit") << "ID_Edit";
    QTest::newRow("recall") << "ID_Undo_WithDraw";
}

void TestNoticeDetailsWindow::actionsNeedATeacher()
{
    QFETCH(QString, entry);
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    const int asked = m_server->requestsTo(LoopbackClassNotices::DetailPath).size();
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
    ContactsEngine::instance()->setClusterOwner(Taught, Publisher);
    act();
    QCOMPARE(popupTexts(), QStringList{"ID_ClusterNotice_NoLongerTeacherNoOp"});
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(!window->isLoading());
    QTest::qWait(50);
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), asked);
    QVERIFY(m_notices->reminds().isEmpty());
}

void TestNoticeDetailsWindow::menuEntries_data()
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

void TestNoticeDetailsWindow::menuEntries()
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
    QCOMPARE(m_server->requestsTo(LoopbackClassNotices::DetailPath).size(), 1);
}

void TestNoticeDetailsWindow::shareShowsThePoster()
{
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    ModalAnswerer answers;
    QString title;
    bool poster = false;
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

void TestNoticeDetailsWindow::editGoesToTheEditor()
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

void TestNoticeDetailsWindow::recallQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deleteAnswer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no") << int(KivMessageBox::No) << 1 << false;
    QTest::newRow("dismissed") << int(KivMessageBox::NoButton) << 1 << false;
    QTest::newRow("yes") << int(KivMessageBox::Yes) << 1 << true;
    QTest::newRow("yes, the delete fails") << int(KivMessageBox::Yes) << 400 << false;
}

void TestNoticeDetailsWindow::recallQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, deleteAnswer);
    QFETCH(bool, deleted);
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    if (deleteAnswer != 1)
        m_notices->setAnswer(LoopbackClassNotices::DeletePath, deleteAnswer);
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
        const auto recalls = ChatEngine::instance()->recorder().calls(QStringLiteral("requestUndoChatMsg"));
        QCOMPARE(recalls.size(), 1);
        QCOMPARE(recalls.first().args.at(2).toInt(), 0);
        QCOMPARE(popupTexts(), QStringList{"ID_Notice_RecallSuccessfully"});
        QCOMPARE(operations(), (QStringList{"打开通知", "撤回", "关闭通知"}));
        const auto fields = m_server->requestsTo(LoopbackClassNotices::DeletePath).first().form;
        QCOMPARE(fields.value("cid"), QStringLiteral("77"));
        QCOMPARE(fields.value("uid"), QString::number(MyUid));
        return;
    }
    if (yes) {
        // The delete failed: the box says why, the notice and its message stay.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked(KivModal::Kind::Dialog).size(), 2, 5000);
        QCOMPARE(answers.asked(KivModal::Kind::Dialog).at(1).text, noticeError(deleteAnswer));
    } else {
        QTest::qWait(100);
        QVERIFY(m_server->requestsTo(LoopbackClassNotices::DeletePath).isEmpty());
    }
    QVERIFY(window);
    QVERIFY(!m_notices->isDeleted(77));
    QCOMPARE(ChatEngine::instance()->recorder().count(QStringLiteral("requestUndoChatMsg")), 0);
}

void TestNoticeDetailsWindow::windowClosedDuringTheRecallQuestion()
{
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    const QPointer<ClusterNoticeDetailsWidget> window = open(77);
    ModalAnswerer answers;
    // An earlier reply closes the window while the question is open; the user then says Yes.
    bool goneDuringTheQuestion = false;
    answers.answerDialog([window, &goneDuringTheQuestion](QDialog *) {
        // What the question's own loop does with a window closed (deleted on close) by then.
        window->close();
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

void TestNoticeDetailsWindow::deletedNoticeStopsTheAction()
{
    addNoticeMessage(Taught, 77);
    addNotice(77, Taught, 0, {}, {Amara});
    ClusterNoticeDetailsWidget *window = open(77);
    m_notices->setAnswer(LoopbackClassNotices::DetailPath, LoopbackClassNotices::Deleted);
    QSignalSpy edits(ImSignalObject::instance(), &ImSignalObject::signalCreateClusterNotice);
    ModalAnswerer answers;
    chooseFromMenu(window, answers, QStringLiteral("ID_Edit"));
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(), QStringList{"ID_Notice_NoticeDelOperationError"}, 5000);
    QCOMPARE(SimpleMessagePopup::shown().first().msecs, 3000);
    QVERIFY(edits.isEmpty());
    chooseFromMenu(window, answers, QStringLiteral("ID_Undo_WithDraw"));
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts().size(), 2, 5000);
    QVERIFY(answers.asked(KivModal::Kind::Dialog).isEmpty());
    QVERIFY(window->isVisible());
}

QTEST_MAIN(TestNoticeDetailsWindow)
#include "tst_noticedetailswindow.moc"
