// The group page: its shapes by conversation kind, the title and its tool tip, the stored tab,
// the tabs by role, the chat tab's badge, the tab usage events, the class-file tip's versions,
// the dialog parent and the downloads it takes with it.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "PaintRecorder.h"

#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/mainwindow/ChatUnreadNumberLabel.h>
#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/DetachWindow.h>
#include <KivChat/mainwindow/ConversationPage.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/common/DataFolders.h>
#include <KivChat/web/ClusterGroupImageViewer.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/NavigationViewPermisionManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/CourseDetailWidget.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/KivTrack.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

namespace {

const ClusterID Class(801, ClusterType::Course);
const ClusterID Club(802, ClusterType::Group);
// Never given to addClass(): it is known to the course engine alone, through init(), and that
// makes it the course without conversation.
const ClusterID NoChat(803, ClusterType::Course);
constexpr quint64 Teacher = 2103;
constexpr quint64 Auditor = 2104;
constexpr quint64 Head = 2105;
constexpr int None = -1; // the user is no member

// Object names in the order in which visibleTabs() reports them. The expected lists in the data
// functions are compared as whole lists, so they must keep this order.
const QStringList Tabs{"btnChat", "btnTeachPlan", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile"};

// The class with the user in the role (None: not a member), its teacher, two students, an
// auditor and the school's head.
void addClass(const ClusterID &id, int myRole, quint64 owner = Teacher, const QString &alias = QString())
{
    // Five members without the user, six with them. The numbers matter to tabEvents(), which
    // expects them in the usage events, so a member added here changes the counts there.
    QList<QPair<quint64, int>> members{{Teacher, ClusterMemberInfo::Teacher},
                                       {Peer, ClusterMemberInfo::Student},
                                       {Classmate, ClusterMemberInfo::Student},
                                       {Auditor, ClusterMemberInfo::Auditor},
                                       {Head, 193}};
    if (myRole != None)
        members.prepend({EngineFixture::MyUid, myRole});
    // Both the course and the group get the name "Class 8A"; a test that needs another name
    // updates the cluster afterwards.
    addConversation(id, QStringLiteral("Class 8A"), owner, true, members);
    if (!alias.isEmpty()) {
        ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
        ClusterInfo changed = *info;
        // Copying a ClusterInfo copies only the pointer to its user configuration. Without a
        // configuration of its own, writing the alias would change the object the engine's stored
        // info still points to, before updateCluster() is called.
        changed.userConfig = std::make_shared<ClusterUserConfig>(*info->userConfig);
        changed.userConfig->alias = alias;
        ContactsEngine::instance()->updateCluster(changed);
    }
}

} // namespace

// The usual order in a test is: fill the engines, call make(), open a conversation with
// chatWith(), then read the page's widgets. The page is found out about through object names,
// visibility and class names, while the engines' recorders and KivTrack show what it asked for or
// reported. One page lives at a time in m_page, and cleanup() destroys it after each row.
class TestGroupChatWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shapes_data();
    void shapes();
    void titleAndToolTip_data();
    void titleAndToolTip();
    void storedLmsTabOpensWithoutMarkingRead();
    void muteIconOfAMutedClassOnly();
    void mutedGroupOpensWithoutTheMuteIcon();
    void tabsByRole_data();
    void tabsByRole();
    void teachPlanTabOfAFormerMember_data();
    void teachPlanTabOfAFormerMember();
    void checkedChatTabClickedAgain();
    void lmsSchoolCheckOncePer200Ms();
    void chatTabBadge_data();
    void chatTabBadge();
    void tabEvents_data();
    void tabEvents();
    void classFilesEvent();
    void fileTipVersions_data();
    void fileTipVersions();
    void dialogParentByArgument();
    void detachedThroughTheSharedPageReachesTheGroupPage();
    void lastPageTakesItsOwnDownloadsOnly();
    void logsCarryIdsAndLengths();

private:
    GroupChatWidget *make()
    {
        // A second call would destroy the earlier page, and pointers to its widgets with it.
        m_page = std::make_unique<GroupChatWidget>(nullptr, false);
        m_page->resize(900, 700);
        m_page->show();
        // Only a warning, because the tests use isVisibleTo(): it tells whether a widget would
        // show if the page did, and does not need the page on the screen.
        if (!QTest::qWaitForWindowExposed(m_page.get()))
            qWarning() << "the group page was not shown";
        return m_page.get();
    }
    // The search is by object name and takes any kind of button. Callers use the result directly,
    // so the name has to exist on the page.
    QAbstractButton *button(const QString &name) const { return m_page->findChild<QAbstractButton *>(name); }
    // Gives the tabs in the order of Tabs, then the member button, then the plan's menu button,
    // wherever they stand on the screen.
    QStringList visibleTabs() const
    {
        QStringList out;
        for (const QString &name : Tabs + QStringList{"btnMember"}) {
            if (button(name)->isVisibleTo(m_page.get()))
                out << name;
        }
        // The plan's menu button is looked up by its accessible name instead of its object name,
        // so it cannot simply join the list above.
        for (QAbstractButton *other : m_page->findChildren<QAbstractButton *>()) {
            if (other->accessibleName() == QLatin1String("btnTeachPlanOp") && other->isVisibleTo(m_page.get()))
                out << QStringLiteral("btnTeachPlanOp");
        }
        return out;
    }
    QWidget *tabBar() const { return m_page->findChild<QWidget *>(QStringLiteral("navigationWidget")); }
    // Tests compare the class name of this widget to learn which page is open. The search takes no
    // name, so it relies on the page's own stack being the one found.
    QWidget *shownPage() const { return m_page->findChild<QStackedWidget *>()->currentWidget(); }

    // What make() returns stays valid until cleanup() or the next make().
    std::unique_ptr<GroupChatWidget> m_page;
};

void TestGroupChatWidget::init()
{
    MainWindowFixture::addSchool();
    // Only the course engine learns of this lesson. As no cluster is added for it, opening it
    // takes the path of a course without conversation.
    SnapshotCourse lessons;
    lessons.courseId = NoChat.id();
    lessons.name = QStringLiteral("Open lecture");
    CourseEngine::instance()->addCourse(lessons);
}

void TestGroupChatWidget::cleanup()
{
    // The page goes first, so that settle() can still work off what its destruction leaves behind
    // before the next row fills the engines.
    m_page.reset();
    settle();
}

void TestGroupChatWidget::shapes_data()
{
    QTest::addColumn<ClusterID>("id");
    // Zero leaves the course as init() made it, which suits the rows that open a real
    // conversation.
    QTest::addColumn<int>("courseKind"); // of the course engine, for a course without conversation
    QTest::addColumn<bool>("tabBar");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("headerHeight");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("tabs");
    // The homepage tab shows: the service's background switch is on unless it says otherwise.
    const QStringList all{"btnChat", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile", "btnMember"};
    QTest::newRow("a course") << Class << 0 << true << true << 42 << "NewChatWidget" << all;
    // The tab list of a row without a tab bar is not compared, so the one given here only fills
    // the column. The group takes the tall header of 60 pixels where a course with its tab bar has
    // 42.
    QTest::newRow("a group") << Club << 0 << false << false << 60 << "NewChatWidget" << all;
    QTest::newRow("a course without conversation")
        << NoChat << 1 << true << false << 42 << "CourseDetailWidget" << QStringList{"btnCourse"};
    QTest::newRow("a course of lessons without conversation")
        << NoChat << 4 << false << false << 60 << "CourseDetailWidget" << QStringList{"btnCourse"};
}

void TestGroupChatWidget::shapes()
{
    QFETCH(ClusterID, id);
    QFETCH(int, courseKind);
    QFETCH(bool, tabBar);
    QFETCH(bool, panel);
    QFETCH(int, headerHeight);
    QFETCH(QString, page);
    QFETCH(QStringList, tabs);
    addClass(Class, ClusterMemberInfo::Student);
    addClass(Club, ClusterMemberInfo::Student);
    // The stored course is copied, given the kind and added again under the same id, so its name
    // and other fields stay as they were.
    if (courseKind != 0) {
        SnapshotCourse course = *CourseEngine::instance()->snapshotCourse(NoChat.id());
        course.courseType = quint16(courseKind);
        CourseEngine::instance()->addCourse(course);
    }
    make();
    m_page->chatWith(id, false, false);
    // The fetched column hides the member function of the same name, hence the this->.
    QCOMPARE(this->tabBar()->isVisibleTo(m_page.get()), tabBar);
    QCOMPARE(m_page->findChild<ClusterGroupImageViewer *>()->isVisibleTo(m_page.get()), panel);
    QCOMPARE(m_page->header()->height(), headerHeight);
    // The class name tells the chat from the lesson details without a cast to either type.
    QCOMPARE(QString::fromLatin1(shownPage()->metaObject()->className()), page);
    if (tabBar)
        QCOMPARE(visibleTabs(), tabs);
}

void TestGroupChatWidget::titleAndToolTip_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("title"); // on the head-image panel for a course, else on the header
    QTest::addColumn<QString>("toolTip");
    // An alias takes the place of the name in the title, and the real name then moves to the tool
    // tip; without an alias the tool tip stays empty.
    QTest::newRow("a course") << Class << "Class 8A"
                              << ""
                              << "Class 8A"
                              << "";
    QTest::newRow("a course with its alias") << Class << "Class 8A"
                                             << "Maths"
                                             << "Maths"
                                             << "Class 8A";
    // "engine" is a marker, not a title: the test replaces it with the name the contacts engine
    // works out.
    QTest::newRow("a group without a name: the engine's") << ClusterID(601, ClusterType::Group) << ""
                                                          << ""
                                                          << "engine"
                                                          << "";
    // Qt reads a single ampersand in a label or button text as the mark of a shortcut key, so
    // "Q&A" has to be handed over as "Q&&A" to be seen as written.
    QTest::newRow("a name with an ampersand") << Club << "Q&A"
                                              << ""
                                              << "Q&&A"
                                              << "";
}

void TestGroupChatWidget::titleAndToolTip()
{
    QFETCH(ClusterID, id);
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QString, title);
    QFETCH(QString, toolTip);
    // Group 601 is not made by addClass() but is already there; it only loses its name. The other
    // conversations are made here and then renamed.
    if (id != ClusterID(601, ClusterType::Group)) {
        addClass(id, ClusterMemberInfo::Student, Teacher, alias);
        ClusterInfo renamed = *ContactsEngine::instance()->clusterInfo(id, false);
        renamed.name = name;
        ContactsEngine::instance()->updateCluster(renamed);
    } else {
        ClusterInfo nameless = *ContactsEngine::instance()->clusterInfo(id, false);
        nameless.name.clear();
        ContactsEngine::instance()->updateCluster(nameless);
    }
    make();
    m_page->chatWith(id, false, false);
    if (title == QLatin1String("engine")) {
        // The engine fits the name to a width, so the result depends on the font. Weight, pixel
        // size and the 330 pixels have to equal those the page uses, or the two names could be cut
        // at different places.
        QFont font = m_page->font();
        font.setWeight(57);
        font.setPixelSize(16);
        title = ContactsEngine::instance()->clusterDisplayName(id, QFontMetrics(font), 330);
        QVERIFY(!title.isEmpty());
    }
    // A course shows its title on the head-image panel and must leave the header's empty, or it
    // would appear twice. A group has only the header. The tool tip is read from the header in
    // both cases.
    if (id.type() == ClusterType::Course) {
        QCOMPARE(m_page->findChild<ClusterGroupImageViewer *>()->title(), title);
        QVERIFY(m_page->header()->title().isEmpty());
    } else {
        QCOMPARE(m_page->header()->title(), title);
    }
    QCOMPARE(m_page->header()->titleToolTip(), toolTip);
}

void TestGroupChatWidget::storedLmsTabOpensWithoutMarkingRead()
{
    addClass(Class, ClusterMemberInfo::Student);
    // Messages have to be there, so that a page which marked the chat read would have a position
    // to report.
    storeRun(Class, 10001, 10003);
    // Tab 4 is the LMS tab. It is stored before the page opens the class, since the choice is made
    // while opening.
    ContactsEngine::instance()->setClusterTabItem(Class, 4);
    make();
    // The spy is set before chatWith(), or a signal sent during the call would be missed.
    QSignalSpy active(ImSignalObject::instance(), &ImSignalObject::chatWithAndActive);
    m_page->chatWith(Class, false, false);
    settle();
    // The filter keeps only calls that mention class 801; reports for other conversations do not
    // count.
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")).filter(QStringLiteral("801")).size(), 0);
    // Exactly one signal, carrying the class, the stored tab 4 and false.
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.first().value(0).value<ClusterID>(), Class);
    QCOMPARE(active.first().value(1).toInt(), 4);
    QCOMPARE(active.first().value(2).toBool(), false);
    // The LMS page shows, and the page's own answer to the bus checks its tab.
    QCOMPARE(QString::fromLatin1(shownPage()->metaObject()->className()), QStringLiteral("LMSCourseWidget"));
    QVERIFY(button("btnLMS")->isChecked());
    QVERIFY(!button("btnChat")->isChecked());

    // Any other tab marks the chat read.
    ContactsEngine::instance()->setClusterTabItem(Class, 3);
    m_page->chatWith(Club, false, false);
    m_page->chatWith(Class, false, false);
    settle();
    QVERIFY(!engineCalls(QStringLiteral("reportReadPosition")).filter(QStringLiteral("801")).isEmpty());
}

void TestGroupChatWidget::muteIconOfAMutedClassOnly()
{
    addClass(Class, ClusterMemberInfo::Student);
    ClusterInfo muted = *ContactsEngine::instance()->clusterInfo(Class, false);
    muted.mutedAll = true;
    ContactsEngine::instance()->updateCluster(muted);
    addClass(Club, ClusterMemberInfo::Student);
    make();
    QPushButton *icon = nullptr;
    // The icon is recognised by its maximum size of 13 by 13 pixels. A change of that size in the
    // header has to be followed here and in the test after this one.
    for (QPushButton *button : m_page->header()->findChildren<QPushButton *>()) {
        if (button->maximumSize() == QSize(13, 13))
            icon = button;
    }
    QVERIFY(icon);
    m_page->chatWith(Class, false, false);
    QVERIFY(icon->isVisibleTo(m_page.get()));
    // The group that follows is not muted: the class's icon does not stay.
    m_page->chatWith(Club, false, false);
    QVERIFY(!icon->isVisibleTo(m_page.get()));
}

// Here the group itself has mutedAll set, while in the test above it was not muted at all. The
// icon must stay away all the same: it belongs to courses, and the flag alone is not enough.
void TestGroupChatWidget::mutedGroupOpensWithoutTheMuteIcon()
{
    addClass(Club, ClusterMemberInfo::Student);
    ClusterInfo muted = *ContactsEngine::instance()->clusterInfo(Club, false);
    muted.mutedAll = true;
    ContactsEngine::instance()->updateCluster(muted);
    make();
    m_page->chatWith(Club, false, false);
    for (QPushButton *button : m_page->header()->findChildren<QPushButton *>()) {
        if (button->maximumSize() == QSize(13, 13))
            QVERIFY(!button->isVisibleTo(m_page.get()));
    }
}

// The rows give the user's role, whether the user owns the class and whether the plan may be seen.
// The expected lists differ from the student's by a few names: an auditor loses btnScore, a
// teacher or owner gains btnTeachPlanOp, and a permitted student gains btnTeachPlan.
void TestGroupChatWidget::tabsByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("planViewer");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("a student") << int(ClusterMemberInfo::Student) << false << false
                               << QStringList{"btnChat", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile", "btnMember"};
    QTest::newRow("an auditor: no scores") << int(ClusterMemberInfo::Auditor) << false << false
                                           << QStringList{"btnChat", "btnLMS", "btnCourse", "btnHomepage", "btnFile", "btnMember"};
    QTest::newRow("a teacher: the plan's menu")
        << int(ClusterMemberInfo::Teacher) << false << false
        << QStringList{"btnChat", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile", "btnMember", "btnTeachPlanOp"};
    // Ownership comes from the cluster's owner id, not from the member entry, so a member entered
    // as a student still gets the teacher's menu.
    QTest::newRow("the owner, whatever the role")
        << int(ClusterMemberInfo::Student) << true << false
        << QStringList{"btnChat", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile", "btnMember", "btnTeachPlanOp"};
    QTest::newRow("a student who may see the plan")
        << int(ClusterMemberInfo::Student) << false << true
        << QStringList{"btnChat", "btnTeachPlan", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile", "btnMember"};
    // The plan permission is given in this row too, yet the plan tab is absent. A user missing
    // from the member list also loses the files and the member button, and keeps the other five.
    QTest::newRow("no longer a member") << None << false << true
                                        << QStringList{"btnChat", "btnLMS", "btnCourse", "btnScore", "btnHomepage"};
}

void TestGroupChatWidget::tabsByRole()
{
    QFETCH(int, role);
    QFETCH(bool, owner);
    QFETCH(bool, planViewer);
    QFETCH(QStringList, tabs);
    addClass(Class, role, owner ? EngineFixture::MyUid : Teacher);
    // The permission is set up in two places: the user joins the class's own list of plan viewers,
    // and the permission manager is told to show the item for this class.
    if (planViewer) {
        ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Class, false);
        info.teachPlanViewers = {EngineFixture::MyUid};
        ContactsEngine::instance()->updateCluster(info);
        NavigationViewPermisionManager::instance()->setNavigationItemViewPermision(Class.id(), 0, 1);
    }
    make();
    m_page->chatWith(Class, false, false);
    QCOMPARE(visibleTabs(), tabs);
}

// Unlike a user who is absent from the member list, a former member still has an entry there,
// marked as left. The role in that entry and the owner id are what decide between the rows.
void TestGroupChatWidget::teachPlanTabOfAFormerMember_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a former teacher") << int(ClusterMemberInfo::Teacher) << false << true;
    QTest::newRow("a former owner") << int(ClusterMemberInfo::Student) << true << true;
    QTest::newRow("a former student") << int(ClusterMemberInfo::Student) << false << false;
}

void TestGroupChatWidget::teachPlanTabOfAFormerMember()
{
    QFETCH(int, role);
    QFETCH(bool, owner);
    QFETCH(bool, shown);
    addClass(Class, role, owner ? EngineFixture::MyUid : Teacher);
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Class, false);
    // The member map holds shared pointers, so a copied ClusterInfo still points to the engine's
    // entries. The flag is set on a fresh copy of the entry, which then replaces the old one. at()
    // needs the user to be in the map, and addClass() sees to that for any role but None.
    auto left = std::make_shared<ClusterMemberInfo>(*info.members.at(EngineFixture::MyUid));
    left->hasLeft = true;
    info.members[EngineFixture::MyUid] = left;
    ContactsEngine::instance()->updateCluster(info);
    // The school lets those who taught the class keep its plan.
    NavigationViewPermisionManager::instance()->setNavigationItemViewPermision(Class.id(), 0, 1);
    make();
    m_page->chatWith(Class, false, false);
    // Permission alone does not bring the tab: it is given in all three rows, and the former
    // student still goes without.
    QCOMPARE(button("btnTeachPlan")->isVisibleTo(m_page.get()), shown);
}

void TestGroupChatWidget::checkedChatTabClickedAgain()
{
    addClass(Class, ClusterMemberInfo::Student);
    make();
    m_page->chatWith(Class, false, false);
    // The number of engine calls before the click. A click on the tab that is already open must
    // neither uncheck it nor cause another call, so the number has to be the same afterwards.
    const int stored = ChatEngine::instance()->recorder().calls().size();
    button("btnChat")->click();
    QVERIFY(button("btnChat")->isChecked());
    QCOMPARE(ContactsEngine::instance()->clusterTabItem(Class), 0);
    QCOMPARE(ChatEngine::instance()->recorder().calls().size(), stored);
    // From another tab it switches back and is remembered.
    button("btnCourse")->click();
    // The stored number follows the click at once: 3 for the lessons, and 0 again after the return
    // to the chat.
    QCOMPARE(ContactsEngine::instance()->clusterTabItem(Class), 3);
    QCOMPARE(QString::fromLatin1(shownPage()->metaObject()->className()), QStringLiteral("CourseDetailWidget"));
    button("btnChat")->click();
    QVERIFY(button("btnChat")->isChecked());
    QVERIFY(!button("btnCourse")->isChecked());
    QCOMPARE(ContactsEngine::instance()->clusterTabItem(Class), 0);
    QCOMPARE(QString::fromLatin1(shownPage()->metaObject()->className()), QStringLiteral("NewChatWidget"));
}

// Three clicks in quick succession fall into one period and give one check. After a wait of 250
// ms, longer than the 200 ms period, the next click gives the second.
void TestGroupChatWidget::lmsSchoolCheckOncePer200Ms()
{
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    m_page->chatWith(Class, false, false);
    for (int click = 0; click < 3; ++click)
        button("btnLMS")->click();
    CallRecorder &checks = SchoolInfoAbnormalManager::instance()->recorder();
    QCOMPARE(checks.calls().size(), 1);
    // The first argument is the id of the school, 31, the same number the usage events carry as
    // school_id.
    QCOMPARE(checks.calls().first().args, (QVariantList{quint64(31), 1, false}));
    QTest::qWait(250);
    button("btnLMS")->click();
    QCOMPARE(checks.calls().size(), 2);
}

void TestGroupChatWidget::chatTabBadge_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("onAnotherTab");
    QTest::addColumn<bool>("notificationsOff");
    QTest::addColumn<int>("unread");
    // A default QSize is invalid and counts as empty, which is how a row says that no badge is
    // expected. The remaining columns are then not looked at.
    QTest::addColumn<QSize>("size");    // empty: no badge
    QTest::addColumn<QPoint>("offset"); // from the chat tab's top-right corner
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("red"); // the red shape painted
    // The label keeps 23 by 16 pixels for short and long numbers; what grows is the red shape in
    // it. For "5" it is 16 by 16, and for "99+", which stands for 100, it fills the whole width.
    QTest::newRow("5 unread") << Class << true << false << 5 << QSize(23, 16) << QPoint(-8, -2) << "5"
                              << QSizeF(16, 16);
    QTest::newRow("100 unread") << Class << true << false << 100 << QSize(23, 16) << QPoint(-8, -2) << "99+"
                                << QSizeF(23, 16);
    // With notifications off the number is not shown: the label shrinks to 10 by 10 with a red dot
    // of 6 by 6, and it sits 2 pixels below the tab's top instead of 2 above.
    QTest::newRow("notifications off: a dot")
        << Class << true << true << 5 << QSize(10, 10) << QPoint(0, 2) << "" << QSizeF(6, 6);
    QTest::newRow("on the chat tab itself") << Class << false << false << 5 << QSize() << QPoint() << "" << QSizeF();
    QTest::newRow("nothing unread") << Class << true << false << 0 << QSize() << QPoint() << "" << QSizeF();
    // A group gets no badge even with unread messages and another tab open.
    QTest::newRow("a group") << Club << true << false << 5 << QSize() << QPoint() << "" << QSizeF();
}

void TestGroupChatWidget::chatTabBadge()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, onAnotherTab);
    QFETCH(bool, notificationsOff);
    QFETCH(int, unread);
    QFETCH(QSize, size);
    QFETCH(QPoint, offset);
    QFETCH(QString, text);
    QFETCH(QSizeF, red);
    addClass(id, ClusterMemberInfo::Student);
    if (notificationsOff) {
        ClusterInfo info = *ContactsEngine::instance()->clusterInfo(id, false);
        // As in addClass(), the configuration is replaced by a copy before it is changed, because
        // the copied info still shares it with the engine.
        info.userConfig = std::make_shared<ClusterUserConfig>(*info.userConfig);
        info.userConfig->isMsgFree = true;
        ContactsEngine::instance()->updateCluster(info);
    }
    make();
    m_page->chatWith(id, false, false);
    // click() also works on a button that is not on show, so the group row can use it although its
    // page has no tab bar.
    if (onAnotherTab)
        button("btnCourse")->click();
    // Messages arrive while the user is on that tab.
    ChatEngine::instance()->setUnreadCount(id, uint(unread));
    auto *badge = m_page->findChild<ChatUnreadNumberLabel *>();
    QCOMPARE(badge->isVisibleTo(m_page.get()), !size.isEmpty());
    if (size.isEmpty())
        return;
    QCOMPARE(badge->size(), size);
    QAbstractButton *chat = button("btnChat");
    // The tab's corner is mapped into the page's coordinates, in which the badge is placed. With
    // the corner at (100, 50), a number badge stands at (92, 48) and, being 23 wide, reaches 15
    // pixels past the tab.
    QCOMPARE(badge->pos(), chat->mapTo(m_page.get(), QPoint(chat->width(), 0)) + offset);
    PaintRecorder painted;
    // Rendering into the recorder gives the texts and shapes as painted, which the label's size
    // alone would not show.
    badge->render(&painted);
    QCOMPARE(painted.textStrings(), text.isEmpty() ? QStringList() : QStringList{text});
    // A single fill is expected, so the red shape can be taken as the first one. The dot must
    // paint no text at all.
    QCOMPARE(painted.fills().size(), 1);
    QCOMPARE(painted.fills().first().rect.size(), red);
    QCOMPARE(painted.fills().first().colour, QColor(QStringLiteral("#ED4747")));
}

void TestGroupChatWidget::tabEvents_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("forwardPage");
    // Six members: the user, a teacher, two students, an auditor and the school's head.
    const QVariantMap counts{{"class_total_num", 6}, {"class_teacher_num", 1}, {"class_student_num", 2}};
    // The user's own role moves a count: as a student they make the students three, and as a
    // teacher, in the map below, the teachers two. The total stays six.
    const QVariantMap withStudent{{"class_total_num", 6}, {"class_teacher_num", 1}, {"class_student_num", 3}};
    const QVariantMap withTeacher{{"class_total_num", 6}, {"class_teacher_num", 2}, {"class_student_num", 2}};
    // Works on a copy of the first map, so the shared maps can be reused by several rows. Where
    // both have a key, the value of the second wins.
    auto with = [](QVariantMap map, const QVariantMap &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    // The properties common to all rows of the course. The ids are expected as strings here, while
    // the ClassFilesView event gives the school as a number.
    const QVariantMap course{
        {"chat_type", QString::fromUtf8("群聊")}, {"class_name", "Class 8A"}, {"school_id", "31"}, {"class_id", "801"}};
    QTest::newRow("an auditor on the LMS tab")
        << Class << int(ClusterMemberInfo::Auditor) << false << "btnLMS"
        << with(with(course, counts),
                {{"tab_name", QString::fromUtf8("课程")}, {"class_role", QString::fromUtf8("旁听生")}})
        << "";
    QTest::newRow("a teacher on the chat tab")
        << Class << int(ClusterMemberInfo::Teacher) << false << "btnChat"
        << with(with(course, withTeacher),
                {{"tab_name", QString::fromUtf8("聊天")}, {"class_role", QString::fromUtf8("老师")}})
        << QString::fromUtf8("聊天");
    // The owner is reported with a role of their own, although the member entry says teacher. The
    // count of teachers still includes them.
    QTest::newRow("the owner who teaches, on the lessons")
        << Class << int(ClusterMemberInfo::Teacher) << true << "btnCourse"
        << with(with(course, withTeacher),
                {{"tab_name", QString::fromUtf8("课节")}, {"class_role", QString::fromUtf8("班主任")}})
        << "";
    QTest::newRow("a student's scores leave the forward page")
        << Class << int(ClusterMemberInfo::Student) << false << "btnScore"
        << with(with(course, withStudent),
                {{"tab_name", QString::fromUtf8("成绩")}, {"class_role", QString::fromUtf8("学生")}})
        << "";
    // For a group the event names another chat type and leaves out the three counts, so the map is
    // written in full instead of being built from the course's.
    QTest::newRow("a group's member button: no counts")
        << Club << int(ClusterMemberInfo::Student) << false << "btnMember"
        << QVariantMap{{"chat_type", QString::fromUtf8("单聊")},
                       {"class_name", "Class 8A"},
                       {"school_id", "31"},
                       {"class_id", "802"},
                       {"tab_name", QString::fromUtf8("更多")},
                       {"class_role", QString::fromUtf8("学生")}}
        << "";
}

void TestGroupChatWidget::tabEvents()
{
    QFETCH(ClusterID, id);
    QFETCH(int, role);
    QFETCH(bool, owner);
    QFETCH(QString, tab);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, forwardPage);
    addClass(id, role, owner ? EngineFixture::MyUid : Teacher);
    make();
    m_page->chatWith(id, false, false);
    // Away from the chat first, so that a click on it counts.
    if (tab == QLatin1String("btnChat"))
        button("btnCourse")->click();
    // Opening the page and leaving the chat tab may have sent events already; after this line the
    // list holds only what the click below causes.
    KivTrack::instance()->clear();
    button(tab)->click();
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClickInChatTab"));
    QCOMPARE(events.size(), 1);
    // The properties are copied into a QVariantMap to compare them as a whole. An extra property
    // makes the row fail just as a missing one does.
    QVariantMap sent;
    for (auto it = events.first().properties.cbegin(); it != events.first().properties.cend(); ++it)
        sent.insert(it.key(), it.value());
    QCOMPARE(sent, properties);
    // Of these rows only the chat tab expects a forward page; the others expect it empty.
    QCOMPARE(KivTrack::instance()->enterCoursePageForwardPage(), forwardPage);
}

void TestGroupChatWidget::classFilesEvent()
{
    // 193 is the number addClass() also gives to the school's head, and the event has to report it
    // with the head's title.
    addClass(Class, 193);
    make();
    m_page->chatWith(Class, false, false);
    KivTrack::instance()->clear();
    button("btnFile")->click();
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClassFilesView"));
    QCOMPARE(events.size(), 1);
    // Compared as a QVariant holding a number, not as the string that the ClickInChatTab event
    // carries.
    QCOMPARE(events.first().properties.value("school_id"), QVariant(quint64(31)));
    QCOMPARE(events.first().properties.value("class_role").toString(), QString::fromUtf8("校长"));
    QCOMPARE(events.first().properties.value("class_name").toString(), QStringLiteral("Class 8A"));
    QCOMPARE(KivTrack::instance()->enterCoursePageForwardPage(), QString::fromUtf8("文件"));
    // A click on the file tab does four things, checked together here: it sends the event, sets
    // the forward page, stores tab 6 and asks once for the check of the school.
    QCOMPARE(ContactsEngine::instance()->clusterTabItem(Class), 6);
    QCOMPARE(SchoolInfoAbnormalManager::instance()->recorder().calls().size(), 1);
}

// The tip belongs to 4.2.6 and 4.2.7 only. The last two rows guard the comparison by number: as
// text, "4.2.10" would sort before "4.2.8", and 4.10.6 shares its last part with a version that
// has the tip.
void TestGroupChatWidget::fileTipVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("tip");
    QTest::newRow("4.2.5") << "4.2.5" << false;
    QTest::newRow("4.2.6") << "4.2.6" << true;
    QTest::newRow("4.2.7") << "4.2.7" << true;
    QTest::newRow("4.2.8") << "4.2.8" << false;
    QTest::newRow("4.2.10 comes after 4.2.8") << "4.2.10" << false;
    QTest::newRow("4.10.6") << "4.10.6" << false;
}

void TestGroupChatWidget::fileTipVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, tip);
    const QString before = QCoreApplication::applicationVersion();
    // The function under test takes no argument and goes by the version of the running
    // application, so the row sets that. It is one value for the whole process, hence the copy
    // kept above.
    QCoreApplication::setApplicationVersion(version);
    QCOMPARE(GroupChatWidget::isClassFileTipVersion(), tip);
    QCoreApplication::setApplicationVersion(before);
}

void TestGroupChatWidget::dialogParentByArgument()
{
    QMainWindow main;
    main.show();
    // Made on the heap because the window is closed within the test, while the main window lives
    // on the stack to its end.
    auto *detached = new DetachWindow(Class, new QWidget);
    detached->show();
    QCOMPARE(GroupChatWidget::dialogParent(true), detached);
    QCOMPARE(GroupChatWidget::dialogParent(false), &main);
    // Asked a second time after the main window was given: the answer follows the argument and not
    // the call before it.
    QCOMPARE(GroupChatWidget::dialogParent(true), detached);
    detached->close();
    settle();
    // Without a detached window the answer is null. It does not fall back to the main window,
    // though that is still open.
    QCOMPARE(GroupChatWidget::dialogParent(true), nullptr);
}

void TestGroupChatWidget::detachedThroughTheSharedPageReachesTheGroupPage()
{
    QMainWindow main;
    main.show();
    auto *window = new DetachWindow(Class, new QWidget);
    window->show();
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    // The detached windows and the messages page know the page by what all pages share.
    ConversationPage *shared = m_page.get();
    // The call goes through the base type, and the state is then read through the group page's own
    // type. Both have to mean the same flag, or dialogs of a detached page would open over the
    // main window.
    shared->setDetached(true);
    QVERIFY(m_page->isDetached());
    QCOMPARE(GroupChatWidget::dialogParent(m_page->isDetached()), window);
    shared->setDetached(false);
    QVERIFY(!m_page->isDetached());
    QCOMPARE(GroupChatWidget::dialogParent(m_page->isDetached()), &main);
    window->close();
    settle();
}

void TestGroupChatWidget::lastPageTakesItsOwnDownloadsOnly()
{
    // Sends the standard locations to a test folder, so that the folders made and removed below
    // are not the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!data.isEmpty());
    // Folders of the same names beside the plug-in's own, as other programs may have them.
    for (const QString &name : {QStringLiteral("homework"), QStringLiteral("exam")}) {
        QVERIFY(QDir().mkpath(QDir(data).filePath(name)));
        QFile other(QDir(data).filePath(name + QStringLiteral("/keep.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The plug-in's own folder is asked for by name and must exist once dataFolder() returns,
        // or the file could not be opened. Both files close at the end of each turn of the loop,
        // before any page is destroyed; on Windows an open file could not be deleted.
        QFile own(QDir(KivChat::dataFolder(name)).filePath(QStringLiteral("download.bin")));
        QVERIFY(own.open(QIODevice::WriteOnly));
    }
    auto first = std::make_unique<GroupChatWidget>(nullptr, false);
    // One page is made as in the main window and one as in a detached window: both count as users
    // of the downloads.
    auto second = std::make_unique<GroupChatWidget>(nullptr, true);
    first.reset();
    // Still in use by the page left open.
    QVERIFY(QFile::exists(QDir(KivChat::dataFolder()).filePath(QStringLiteral("homework/download.bin"))));
    // With the last page gone, its homework and exam folders must go completely, while the folders
    // of the same names one level up keep their files.
    second.reset();
    for (const QString &name : {QStringLiteral("homework"), QStringLiteral("exam")}) {
        QVERIFY(!QDir(QDir(KivChat::dataFolder()).filePath(name)).exists());
        QVERIFY(QFile::exists(QDir(data).filePath(name + QStringLiteral("/keep.txt"))));
        // Removes the neighbouring folders made by this test, so the next run starts without them.
        QDir(QDir(data).filePath(name)).removeRecursively();
    }
    QStandardPaths::setTestModeEnabled(false);
}

void TestGroupChatWidget::logsCarryIdsAndLengths()
{
    // The alias and the class name are both private text here, and role 193 leads to the event
    // line looked for at the end.
    addClass(Class, 193, Teacher, QStringLiteral("Mrs Lee's set"));
    // The capture starts after the class is set up but before the page exists, so the page's
    // construction is covered as well.
    LogCapture log;
    make();
    m_page->chatWith(Class, false, false);
    button("btnFile")->click();
    button("btnCourse")->click();
    // Two changes of size, there and back, so that the badge is asked for again while nothing
    // about it has changed.
    m_page->resize(1000, 700);
    m_page->resize(900, 700);
    m_page->chatWith(NoChat, false, false); // a course without conversation
    settle();
    // No record may contain any of the three names in part or whole; the message itself is printed
    // when one does.
    for (const LogCapture::Record &record : log.records()) {
        for (const char *written : {"Class 8A", "Mrs Lee", "Open lecture"})
            QVERIFY2(!record.message.contains(QLatin1String(written)), qPrintable(record.message));
    }
    // The checks from here on make sure the lines were written at all, since an empty log would
    // pass the loop above. "Class 8A" has 8 characters and "Open lecture" has 12, so the lengths
    // can be told apart, and page 6 is the file tab.
    QVERIFY(!log.containing(QStringLiteral("KivTrack ClassFilesView")).isEmpty());
    QVERIFY(!log.containing(QStringLiteral("class name length: 8")).isEmpty());
    QVERIFY(!log.containing(QStringLiteral("title length: 12")).isEmpty());
    QVERIFY(!log.containing(QStringLiteral("page: 6")).isEmpty());
    // Every resize asks for the badge: its line is written once.
    const QString badge = QStringLiteral("chat tab badge of %1: tab hidden false, checked false").arg(Class.toString());
    // The text matches the state with another tab open: the chat tab is there but not checked. One
    // line for this state is expected in spite of the resizes.
    QCOMPARE(log.containing(badge).size(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc include has to follow the
// class, since its Q_OBJECT code is compiled as part of this source.
QTEST_MAIN(TestGroupChatWidget)
#include "tst_groupchatwidget.moc"
