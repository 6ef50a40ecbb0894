/*
 * Shared groundwork for tests of the notice details window, which run the real widget against an
 * HTTP server inside the test process. For each test, setUp resets the engines, seeds users and
 * clusters, starts the server and points the core engine's base URLs at it. A test then registers
 * a notice with addNotice and passes the same content id to open, which shows a window and waits
 * until it stops loading. The free functions read the outcome back: widget state by object name,
 * popup texts, tracking events and model rows. Notices have to be registered before the window
 * that requests them is opened, and tearDown dismantles everything in dependency order.
 */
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

namespace NoticeDetailsTesting {

// Returns a whole member record, so that addSchool can give Eli an explicit memberStatus; the
// other members are added by uid and identity alone.
ClusterMemberInfo left(quint64 uid)
{
    ClusterMemberInfo member;
    member.id = uid;
    member.lessonIdentity = ClusterMemberInfo::Student;
    member.memberStatus = 255;
    return member;
}

// Gives MyUid a different standing from cluster to cluster: owner and teacher in Taught, student
// in Shared, Alone and Studied, auditor in Audited, assistant teacher in Grouped. Only Taught and
// Studied are given a school. Tests choose a cluster for its role, so changing a membership here
// shifts what they exercise.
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
    // The flag is set by uid without naming a cluster, and Chen is a member of both Taught and
    // Shared.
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


QString labelText(QWidget *window, const QString &name)
{
    auto *label = part<QLabel>(window, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The tabs share one object name, so the accessible name tells them apart. Returns null after a
// warning when none matches.
QPushButton *tab(QWidget *window, const QString &name)
{
    for (auto *button : window->findChildren<QPushButton *>(QStringLiteral("tabButton"))) {
        if (button->accessibleName() == name)
            return button;
    }
    qWarning() << "no tab" << name;
    return nullptr;
}

// Looks inside the named bar only, so a button with the same object name elsewhere in the window
// is not picked up. Null means that the bar or its button is missing.
QPushButton *greenButton(QWidget *window, const QString &barName)
{
    auto *bar = part<QWidget>(window, barName);
    return bar ? bar->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteTextPadding__Button")) : nullptr;
}

// Whether the part shows while the window does (isVisible needs the whole chain shown).
bool shows(QWidget *window, const QString &name)
{
    auto *widget = part<QWidget>(window, name);
    // A part that does not exist also counts as not showing, so false alone does not prove that
    // the part was found.
    return widget && widget->isVisibleTo(window);
}

// The window must contain listStack. The index is -1 while the stack has no pages.
int listPage(QWidget *window)
{
    return part<QStackedWidget>(window, QStringLiteral("listStack"))->currentIndex();
}

int mainPage(QWidget *window)
{
    return part<QStackedWidget>(window, QStringLiteral("mainStack"))->currentIndex();
}

// Counts spinners that are both running and not hidden within the window: with two running, one of
// them on a hidden page, the result is 1.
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

// An event without operation_type adds an empty string, so the list keeps one entry per
// CheckSetAnnouncement event.
QStringList operations()
{
    QStringList names;
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("CheckSetAnnouncement")))
        names << event.properties.value(QStringLiteral("operation_type")).toString();
    return names;
}

// Reads rows through the model's role data, in row order. A row without a member gives 0, which
// keeps list positions equal to row numbers.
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
ChatMsgPtr addNoticeMessage(const ClusterID &id, quint64 contentId, int noRevoke)
{
    ChatMsg msg;
    msg.setClusterID(id);
    // Content id 205 gives message id 10006. Ids that differ by a multiple of 100 get the same
    // message id, so avoid such pairs within one cluster.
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
    // The result depends on the machine's time zone, so compare it with locally formatted times,
    // not with a fixed number.
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch();
}

} // namespace NoticeDetailsTesting

using namespace NoticeDetailsTesting;

void NoticeDetailsTest::setUpCase()
{
    // Qt keeps only a pointer to the translator and does not own it, so m_texts has to stay alive
    // while its texts are needed.
    QCoreApplication::installTranslator(&m_texts);
}

void NoticeDetailsTest::setUp()
{
    // Resetting comes before seeding, otherwise the fresh users and clusters would be lost.
    EngineFixture::reset();
    addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // Both base URLs lead to the same loopback server; the first carries an extra "/web" path.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    SimpleMessagePopup::clearShown();
}

void NoticeDetailsTest::tearDown()
{
    // The testers watch models that belong to the windows, so they go first. The windows go before
    // the server they talk to, and m_notices goes before the server whose pointer it was given.
    m_testers.clear();
    for (const QPointer<ClusterNoticeDetailsWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    m_notices.reset();
    m_server.reset();
    // Restores English so that a language chosen by one test does not carry over into the next.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

void NoticeDetailsTest::addNotice(quint64 contentId, const ClusterID &id, int isConfirm,
                                        const QList<quint64> &confirmed, const QList<quint64> &unconfirmed,
                                        const QString &title, int links)
{
    ClusterNoticAttachManager files;
    // With links at 2 the notice carries "Link 0" and "Link 1"; with 0 the loop adds nothing.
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
    // MyUid is the creator only in Taught; in any other cluster the notice comes from Publisher.
    notice.creatorUid = id == Taught ? MyUid : Publisher;
    notice.createTime = uint(at(2026, 3, 2, 8, 15));
    notice.confirmedUids = confirmed;
    notice.unconfirmedUids = unconfirmed;
    m_notices->addNotice(notice);
}

void NoticeDetailsTest::waitForReply(ClusterNoticeDetailsWidget *window)
{
    // The wait runs the event loop, during which the window may be deleted; the QPointer then
    // turns null and the wait ends. A timeout after five seconds records a failure but returns
    // only from this function, so the caller carries on.
    const QPointer<ClusterNoticeDetailsWidget> alive(window);
    QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isLoading(), 5000);
}

ClusterNoticeDetailsWidget *NoticeDetailsTest::open(quint64 contentId, int fromPage)
{
    auto *window = new ClusterNoticeDetailsWidget(fromPage, contentId);
    m_windows << window;
    // Testers are attached before the wait runs the event loop, so the model changes a reply
    // causes are checked and inconsistencies are reported as test failures.
    for (auto *model : window->findChildren<NoticeStudentListModel *>())
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    window->show();
    waitForReply(window);
    return window;
}
