// The web tabs of the group page: the course role and the school they load with, loading only
// when something changed (or when asked), the retry once the class arrives, the reload button
// and its lock.
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"

#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/StateStore.h>
#include <KivWidgets/BallonTipWidget.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;
using MessageModelFixture::settle;

namespace {

// The address expected for the LMS page of class 801 in school 31. %1 takes the course role, so a
// wrong role shows up as a wrong address.
const QString CourseAddress = QStringLiteral("lms/course?courseId=801&role=%1&schoolId=31");

} // namespace

// Checks when the web views of the page load and with what. The page is built in init() before any
// class exists, so each case decides what is known when the class is opened: its members, its
// school, or only a session. The loads() list of a view is the main evidence, since its length
// shows that nothing was loaded twice. Log lines prove that a skipped load was skipped for the
// expected reason.
class TestGroupWebTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void courseRole_data();
    void courseRole();
    void schoolFallbacks_data();
    void schoolFallbacks();
    void anLmsLoadBeforeTheClassLoadsAtItsNextChange();
    void aLoadedPageLoadsAgainOnlyWhenAsked();
    void reloadLockedForTwoSeconds();
    void classFileTipClosedForGood();

private:
    GroupPage &page() { return *m_page; }

    std::unique_ptr<GroupPage> m_page;
};

void TestGroupWebTabs::init()
{
    MessageModelFixture::addSchool();
    m_page = std::make_unique<GroupPage>();
}

void TestGroupWebTabs::cleanup()
{
    // The page has to go before init() builds the next one, or both would follow the shared
    // engines for a moment.
    m_page.reset();
}

// Two numbers decide the role together, and neither is enough alone. Identity 1 gives "teacher"
// with the assistant's lesson role but "manager" with 193, and a student with identity 255 is a
// "manager" too.
void TestGroupWebTabs::courseRole_data()
{
    QTest::addColumn<int>("lessonRole");
    QTest::addColumn<int>("identity");
    QTest::addColumn<QString>("role");
    // Someone who is not among the members is treated as a student, the role with which the page
    // can still load.
    QTest::newRow("missing from the members: a student") << NotMember << 0 << "student";
    QTest::newRow("a student") << int(ClusterMemberInfo::Student) << 0 << "student";
    QTest::newRow("a teacher") << int(ClusterMemberInfo::Teacher) << 0 << "teacher";
    QTest::newRow("a second teacher") << int(ClusterMemberInfo::AssistantTeacher) << 1 << "teacher";
    QTest::newRow("identity 1, the school's head") << 193 << 1 << "manager";
    QTest::newRow("lesson identity 194") << 194 << 0 << "manager";
    QTest::newRow("lesson identity 255") << 255 << 0 << "manager";
    QTest::newRow("a privileged student") << int(ClusterMemberInfo::Student) << 255 << "manager";
    // Identity 2 overrides even the teacher's lesson role and gives "unknown".
    QTest::newRow("identity 2") << int(ClusterMemberInfo::Teacher) << 2 << "unknown";
}

void TestGroupWebTabs::courseRole()
{
    QFETCH(int, lessonRole);
    QFETCH(int, identity);
    QFETCH(QString, role);
    addClass(Class, lessonRole, identity);
    page().open(Class);
    // Starts after the page is open, so that the member line found below was not logged by the
    // opening itself.
    LogCapture log;
    QCOMPARE(page().widget()->getCourseRole(), role);
    QVERIFY(!log.containing(QStringLiteral("member identity: ")).isEmpty());
    // The web page gets the same role.
    page().widget()->loadLMS(true, true);
    QCOMPARE(page().lmsView()->address(), CourseAddress.arg(role));
}

// The rows take the sources of the school away one by one: the class, the course engine, the
// host's map. Each source holds a different number, so the result tells which one was used. With
// "5x" or nothing at all, no view is made.
void TestGroupWebTabs::schoolFallbacks_data()
{
    QTest::addColumn<bool>("classKnown");
    QTest::addColumn<quint64>("courseSchool");
    QTest::addColumn<QString>("storedSchool");
    QTest::addColumn<quint64>("school"); // of the LMS view made; 0: none made
    QTest::newRow("the class's school") << true << quint64(41) << "51" << School;
    QTest::newRow("the course engine's") << false << quint64(41) << "51" << quint64(41);
    QTest::newRow("the host's map") << false << quint64(0) << "51" << quint64(51);
    QTest::newRow("no number in the map") << false << quint64(0) << "5x" << quint64(0);
    QTest::newRow("nowhere") << false << quint64(0) << QString() << quint64(0);
}

void TestGroupWebTabs::schoolFallbacks()
{
    QFETCH(bool, classKnown);
    QFETCH(quint64, courseSchool);
    QFETCH(QString, storedSchool);
    QFETCH(quint64, school);
    if (classKnown)
        addClass(Class, ClusterMemberInfo::Student);
    if (courseSchool != 0) {
        SnapshotCourse course;
        // The course engine and the host's map are both keyed by the class id, the map by its text
        // "801".
        course.courseId = Class.id();
        course.schoolId = courseSchool;
        CourseEngine::instance()->addCourse(course);
    }
    if (!storedSchool.isEmpty())
        StateStore::instance()->setCourseSchoolId(QStringLiteral("801"), storedSchool);
    page().open(Class);
    page().widget()->setActiveItem(int(GroupChatPageIndex::LmsCourse), true, false);
    LMSWebWidget *view = page().lmsView();
    // A view that was not made counts as school 0, which is how the rows write "none".
    QCOMPARE(view ? view->getSchoolId() : quint64(0), school);
}

// A load that came too early must not be lost: it is remembered and carried out when the class
// becomes known, and then forgotten.
void TestGroupWebTabs::anLmsLoadBeforeTheClassLoadsAtItsNextChange()
{
    // Without the class, the view can be made only if its school is known from elsewhere, so the
    // map supplies it.
    StateStore::instance()->setCourseSchoolId(QStringLiteral("801"), QStringLiteral("31"));
    // A session alone lets the conversation open while the contacts still know nothing about the
    // class.
    ChatEngine::instance()->addSession(Session(Class));
    page().open(Class);
    LogCapture log;
    page().widget()->loadLMS(false, true);
    QVERIFY(page().lmsView());
    // The view exists but stays empty, because the role in the address depends on the class.
    QVERIFY(page().lmsView()->loads().isEmpty());
    QVERIFY(!log.containing(QStringLiteral("miss cluster info, chatWidthId: 801")).isEmpty());
    // The class arrives: the page loads by itself, once.
    addClass(Class, ClusterMemberInfo::Teacher);
    QCOMPARE(page().lmsView()->loads(), QStringList{CourseAddress.arg(QStringLiteral("teacher"))});
    // Any later change of the class would trigger a second load if the request were still pending;
    // muting it is such a change.
    ContactsEngine::instance()->setClusterMute(Class, true);
    QCOMPARE(page().lmsView()->loads().size(), 1);
}

// Follows the number of loads through one view: 1 after the first click, still 1 after the second,
// 2 with an extra query and 3 after the reload button.
void TestGroupWebTabs::aLoadedPageLoadsAgainOnlyWhenAsked()
{
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    QTest::mouseClick(page().button("btnLMS"), Qt::LeftButton);
    settle();
    LMSWebWidget *view = page().lmsView();
    QCOMPARE(view->loads().size(), 1);
    QVERIFY(view->loaded());
    LogCapture log;
    QTest::mouseClick(page().button("btnLMS"), Qt::LeftButton);
    QCOMPARE(view->loads().size(), 1);
    QVERIFY(!log.containing(QStringLiteral("oops, got clusterInfo but not load url: 801")).isEmpty());
    // An extra query, and the reload button, load again.
    page().widget()->loadLMS(false, false, QStringLiteral("activityId=9"));
    // The extra query is appended after an "&", and its presence alone is enough to load a page
    // that is already there.
    QCOMPARE(view->loads().last(), CourseAddress.arg(QStringLiteral("student")) + QStringLiteral("&activityId=9"));
    QTest::mouseClick(page().button("btnReload"), Qt::LeftButton);
    QCOMPARE(view->loads().size(), 3);
    // Another conversation empties the view: coming back loads it again.
    addClass(Club, ClusterMemberInfo::Student);
    page().open(Club);
    // Course 0 marks the view as empty, so the address it loaded before no longer counts as
    // current.
    QCOMPARE(view->getCourseId(), quint64(0));
}

// The first click on the button loads and locks it. The second falls into the lock and is lost, so
// the count goes from 1 to 2 and not to 3.
void TestGroupWebTabs::reloadLockedForTwoSeconds()
{
    addClass(Class, ClusterMemberInfo::Student);
    page().open(Class);
    page().widget()->onClickBtnScore(true);
    settle();
    LMSWebWidget *view = page().scoreView();
    QCOMPARE(view->loads().size(), 1);
    QAbstractButton *reload = page().button("btnReload");
    QTest::mouseClick(reload, Qt::LeftButton);
    QTest::mouseClick(reload, Qt::LeftButton);
    QCOMPARE(view->loads().size(), 2);
    QVERIFY(!reload->isEnabled());
    // 1.8 seconds is just short of the lock, so the button must still be disabled. The wait below
    // allows up to one more second, which leaves room for a slow timer.
    QTest::qWait(1800);
    QVERIFY(!reload->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(reload->isEnabled(), 1000);
    QTest::mouseClick(reload, Qt::LeftButton);
    QCOMPARE(view->loads().size(), 3);
}

void TestGroupWebTabs::classFileTipClosedForGood()
{
    // The version belongs to the whole process, so it is kept here and put back as soon as the
    // page is built.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.6"));
    KivSettings::instance()->setIsClassFileTip(true);
    addClass(Class, ClusterMemberInfo::Student);
    // Replaces the page from init(), which was built before the version and the setting were
    // changed.
    m_page = std::make_unique<GroupPage>();
    QCoreApplication::setApplicationVersion(version);
    page().open(Class);
    auto *tip = page().widget()->findChild<BallonTipWidget *>();
    QVERIFY(tip && tip->isVisible());
    QTest::mouseClick(tip->findChild<QPushButton *>(), Qt::LeftButton);
    QVERIFY(!tip->isVisible());
    QVERIFY(!KivSettings::instance()->getIsClassFileTip());
    // Written at once, for the next start.
    const QSettings stored(KivSettings::instance()->fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Chat/ShowClassFileTip")).toBool(), false);
}

QTEST_MAIN(TestGroupWebTabs)
#include "tst_groupwebtabs.moc"
