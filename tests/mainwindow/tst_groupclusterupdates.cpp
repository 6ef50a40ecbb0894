// The group page following the contacts engine: only its own cluster counts; the title with
// an alias or an elided name and its tooltip; members and the class-files tab; the user added
// taking the full path; the mute mark; the two new-feature dots; the member button's drawer.
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/NewFeatureRedDotLabel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/StateStore.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;

namespace {

// The class as the engine holds it, changed and handed back as a new record (updateClusterInfo).
void changeClass(const ClusterID &id, const std::function<void(ClusterInfo &)> &change)
{
    // The result is dereferenced unchecked, so the id must already be in the engine; the tests add
    // it with addClass first. The copy takes over the record's userConfig pointer, not the config
    // behind it.
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(id, false);
    // Give the copy a config of its own. Otherwise a change such as a new alias would be written
    // through the shared pointer into the record just read, before addCluster hands the change
    // over, and old and new would not differ.
    if (info.userConfig)
        info.userConfig = std::make_shared<ClusterUserConfig>(*info.userConfig);
    change(info);
    // Adding a cluster under an id the engine already holds acts as an update here, and an open
    // page is expected to follow it.
    ContactsEngine::instance()->addCluster(info);
}

} // namespace

// QtTest runs the private slots in the order declared and pairs each test with the slot of the
// same name ending in _data. init() and cleanup() surround every data row, so no page outlives its
// row.
class TestGroupClusterUpdates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anotherClustersUpdateChangesNothing();
    void titleAndToolTip_data();
    void titleAndToolTip();
    void titleChangesAreHandedToTheStateStore();
    void losingMembershipLeavesTheClassFiles_data();
    void losingMembershipLeavesTheClassFiles();
    void addingTheUserTakesTheFullPath_data();
    void addingTheUserTakesTheFullPath();
    void muteMark_data();
    void muteMark();
    void memberDot_data();
    void memberDot();
    void homepageDot_data();
    void homepageDot();
    void memberButtonOpensTheDrawer_data();
    void memberButtonOpensTheDrawer();
    void schoolAbnormalityForwarded();

private:
    ChatWidgetHeader *header() const { return m_page->widget()->header(); }
    // The mark is recognised by its maximum size of 13 by 13, so a change of that size in the
    // header breaks this search. It gives null when no button matches, and the callers dereference
    // the result unchecked.
    QPushButton *muteIcon() const
    {
        for (QPushButton *button : header()->findChildren<QPushButton *>()) {
            if (button->maximumSize() == QSize(13, 13))
                return button;
        }
        return nullptr;
    }
    // The two dots share a class and are told apart by their parent: the member dot sits on the
    // widget named navigationWidget, the homepage dot elsewhere. With member false, the first
    // label not on the bar is returned.
    NewFeatureRedDotLabel *dot(bool member) const
    {
        for (NewFeatureRedDotLabel *label : m_page->widget()->findChildren<NewFeatureRedDotLabel *>()) {
            const bool onBar = label->parentWidget()->objectName() == QLatin1String("navigationWidget");
            if (onBar == member)
                return label;
        }
        return nullptr;
    }
    // Tests that open a class add it to the engine first, so that open() finds its record.
    // detachCopy builds the page as a detached window's copy, which matters to the drawer test.
    void make(bool detachCopy = false) { m_page = std::make_unique<GroupPage>(detachCopy); }
    GroupPage &page() { return *m_page; }

    // Empty until make() has run; header(), page() and the two finders dereference it without a
    // check.
    std::unique_ptr<GroupPage> m_page;
};

void TestGroupClusterUpdates::init()
{
    MessageModelFixture::addSchool();
}

// A failing QCOMPARE returns from the test at once, so the page is released here rather than at
// the end of each test.
void TestGroupClusterUpdates::cleanup()
{
    m_page.reset();
}

// Both clusters are known to the engine, but Club is the one on screen. Renaming and muting 803
// must leave the title at "Class 8A"; a page that ignored the id in the update would show "Chess".
void TestGroupClusterUpdates::anotherClustersUpdateChangesNothing()
{
    addClass(Club, ClusterMemberInfo::Student);
    addClass(ClusterID(803, ClusterType::Group), ClusterMemberInfo::Student);
    make();
    page().open(Club);
    changeClass(ClusterID(803, ClusterType::Group), [](ClusterInfo &info) { info.name = QStringLiteral("Chess"); });
    ContactsEngine::instance()->setClusterMute(ClusterID(803, ClusterType::Group), true);
    QCOMPARE(header()->title(), QStringLiteral("Class 8A"));
    QVERIFY(!muteIcon()->isVisibleTo(page().widget()));
}

void TestGroupClusterUpdates::titleAndToolTip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("its name") << "Chess club" << QString() << false << QString();
    QTest::newRow("an alias, the name as tooltip") << "Chess club"
                                                  << "Chess" << false << "Chess club";
    // Long enough to pass the 330 pixels the title is given, so this row takes the eliding branch.
    const QString longName = QStringLiteral("The longest name a chess club of the school has ever had, and more");
    QTest::newRow("a long name elided, whole as tooltip") << longName << QString() << true << longName;
}

// Name and alias change after the page is open, so the title has to follow the engine's update.
// For the row with name "Chess club" and alias "Chess", shown is "Chess", nothing is elided, and
// the full name moves to the tooltip.
void TestGroupClusterUpdates::titleAndToolTip()
{
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(bool, elided);
    QFETCH(QString, toolTip);
    addClass(Club, ClusterMemberInfo::Student);
    make();
    page().open(Club);
    changeClass(Club, [&](ClusterInfo &info) {
        info.name = name;
        info.userConfig->alias = alias;
    });
    // The expected text is measured with the weight, pixel size and width the header is expected
    // to use. If the title's font or width changes there, these values must change too, or the
    // long name is cut at another letter.
    QFont font = page().widget()->font();
    font.setWeight(57);
    font.setPixelSize(16);
    const QString shown = QFontMetrics(font).elidedText(alias.isEmpty() ? name : alias, Qt::ElideRight, 330);
    QCOMPARE(header()->title(), shown);
    // elidedText ends a cut text with the character U+2026. Checking for it proves that the row
    // really tests what it claims, whatever font the machine supplies.
    QCOMPARE(shown.endsWith(QChar(0x2026)), elided);
    QCOMPARE(header()->titleToolTip(), toolTip);
}

void TestGroupClusterUpdates::titleChangesAreHandedToTheStateStore()
{
    addClass(Class, ClusterMemberInfo::Student);
    make();
    page().open(Class);
    // The spy is created after open(), so announcements made while the class was being opened are
    // not counted.
    QSignalSpy changed(StateStore::instance(), &StateStore::signalClusterInfoChanged);
    // Two changes within the buffer's time: one announcement.
    changeClass(Class, [](ClusterInfo &info) { info.name = QStringLiteral("Class 8B"); });
    // The teacher's record is handed back unchanged; the update alone is the second reason to
    // refresh the title.
    ContactsEngine::instance()->updateMember(Class, *ContactsEngine::instance()->clusterInfo(Class)->getMember(Teacher));
    // The announcement comes late because it is buffered, so the count is polled. The buffer is
    // keyed by the class id as text, which is what lets the second change join the first.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.first().value(0).toULongLong(), Class.id());
    QCOMPARE(StateStore::instance()->recorder().calls(QStringLiteral("bufferActionById")).first().args,
             (QVariantList{QStringLiteral("801"), 50}));
}

void TestGroupClusterUpdates::losingMembershipLeavesTheClassFiles_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("removed, then a setting changes") << false;
    QTest::newRow("the class deleted") << true;
}

// The files tab is opened first, so the page has something to leave. Removing the user keeps the
// tabs as they are; the next event, a deletion or a mute change, makes the page move to the LMS
// tab and hide the file and member buttons with their separator line.
void TestGroupClusterUpdates::losingMembershipLeavesTheClassFiles()
{
    QFETCH(bool, deleted);
    // Where the LMS page finds its school once the class is gone.
    StateStore::instance()->setCourseSchoolId(QStringLiteral("801"), QStringLiteral("31"));
    addClass(Class, ClusterMemberInfo::Student);
    make();
    page().open(Class);
    page().button("btnFile")->click();
    QCOMPARE(page().shownPage(), QStringLiteral("ClusterCloudDiskWidget"));
    auto *contacts = ContactsEngine::instance();
    contacts->removeMember(Class, EngineFixture::MyUid);
    // Leaving alone refreshes the title only.
    QVERIFY(page().button("btnFile")->isVisibleTo(page().widget()));
    // Either branch must lead to the same final state, so the checks below are shared by both
    // rows.
    if (deleted)
        contacts->removeCluster(Class);
    else
        contacts->setClusterMute(Class, true);
    QCOMPARE(page().shownPage(), QStringLiteral("LMSCourseWidget"));
    QCOMPARE(page().checkedTabs(), QStringList{QStringLiteral("btnLMS")});
    for (const char *gone : {"btnFile", "btnMember", "labelLine"})
        QVERIFY2(!page().widget()->findChild<QWidget *>(QLatin1String(gone))->isVisibleTo(page().widget()), gone);
}

void TestGroupClusterUpdates::addingTheUserTakesTheFullPath_data()
{
    QTest::addColumn<bool>("me");
    QTest::addColumn<bool>("filesShown");
    QTest::newRow("the user added") << true << true;
    QTest::newRow("someone else added: the title only") << false << false;
}

// The page opens for a user who is no member, so the files button starts hidden. Adding the user's
// own uid must show both buttons at once, without reopening the page; adding 2109 must leave them
// hidden.
void TestGroupClusterUpdates::addingTheUserTakesTheFullPath()
{
    QFETCH(bool, me);
    QFETCH(bool, filesShown);
    addClass(Class, NotMember);
    make();
    page().open(Class);
    QVERIFY(!page().button("btnFile")->isVisibleTo(page().widget()));
    // The added member gets the same student role in both rows, so the uid is the one difference
    // that can decide the result.
    ClusterMemberInfo added(me ? EngineFixture::MyUid : 2109);
    added.lessonIdentity = ClusterMemberInfo::Student;
    ContactsEngine::instance()->addMember(Class, added);
    QCOMPARE(page().button("btnFile")->isVisibleTo(page().widget()), filesShown);
    QCOMPARE(page().button("btnMember")->isVisibleTo(page().widget()), filesShown);
}

void TestGroupClusterUpdates::muteMark_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("lessonRole");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("shown");
    const int student = ClusterMemberInfo::Student;
    const int teacher = ClusterMemberInfo::Teacher;
    QTest::newRow("a teacher of a muted class") << Class << teacher << 0 << true << true;
    // The column is declared as int and QtTest checks the type of each value streamed in, so the
    // enumerator has to be cast.
    QTest::newRow("a second teacher of a muted group") << Club << int(ClusterMemberInfo::AssistantTeacher) << 0
                                                        << true << true;
    // The lesson role here is a plain student; the identity value 255 alone earns the mark, as the
    // next row with identity 0 shows.
    QTest::newRow("the class manager") << Class << student << 255 << true << true;
    QTest::newRow("a student of a muted class") << Class << student << 0 << true << false;
    QTest::newRow("a teacher of a class not muted") << Class << teacher << 0 << false << false;
    QTest::newRow("no member") << Class << NotMember << 0 << true << false;
}

// The mark needs two things at once: a muted cluster, and a user who teaches in it or manages it.
void TestGroupClusterUpdates::muteMark()
{
    QFETCH(ClusterID, id);
    QFETCH(int, lessonRole);
    QFETCH(int, identity);
    QFETCH(bool, muted);
    QFETCH(bool, shown);
    addClass(id, lessonRole, identity);
    make();
    page().open(id);
    // Setting the opposite value first makes the second call a real change. In the row that is not
    // muted, the mark has to vanish again after having been switched on.
    ContactsEngine::instance()->setClusterMute(id, !muted);
    ContactsEngine::instance()->setClusterMute(id, muted);
    QCOMPARE(muteIcon()->isVisibleTo(page().widget()), shown);
}

void TestGroupClusterUpdates::memberDot_data()
{
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("guidance");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the owner, still to be guided") << true << true << true;
    QTest::newRow("the owner, guided") << true << false << false;
    QTest::newRow("a teacher") << false << true << false;
}

// The user is a teacher in every row; what differs is who owns the class and whether the guidance
// is still pending. Both are set before the page is built.
void TestGroupClusterUpdates::memberDot()
{
    QFETCH(bool, owner);
    QFETCH(bool, guidance);
    QFETCH(bool, shown);
    if (guidance)
        NewFeatureGuidanceManager::instance()->setShowNewFeatureGuidance(GroupChatWidget::MemberGuidance);
    addClass(Class, ClusterMemberInfo::Teacher, 0, owner ? EngineFixture::MyUid : Teacher);
    make();
    page().open(Class);
    // Muting has no bearing on the dot itself. It serves as an engine update that makes the open
    // page work out its state again.
    ContactsEngine::instance()->setClusterMute(Class, true);
    NewFeatureRedDotLabel *memberDot = dot(true);
    QCOMPARE(memberDot->isVisibleTo(page().widget()), shown);
    if (!shown)
        return;
    const QWidget *bar = memberDot->parentWidget();
    // The dot keeps 30 pixels from the bar's right edge, at the top: on a bar 400 wide it stands
    // at (370, 0).
    QCOMPARE(memberDot->pos(), QPoint(bar->width() - 30, 0));
    // Seen: the dot goes.
    NewFeatureGuidanceManager::instance()->hideNewFeatureGuidance(GroupChatWidget::MemberGuidance);
    QVERIFY(!memberDot->isVisibleTo(page().widget()));
}

void TestGroupClusterUpdates::homepageDot_data()
{
    QTest::addColumn<bool>("tabShown");
    QTest::addColumn<bool>("justCreated");
    QTest::addColumn<bool>("moved");
    QTest::newRow("beside the homepage tab") << true << false << true;
    QTest::newRow("a class created this second: not placed") << true << true << false;
    QTest::newRow("the tab hidden: left alone") << false << false << false;
}

// The dot is put at (1, 1) as a marker, then an engine update asks for a placement. Whether it
// left that spot tells if the placement ran.
void TestGroupClusterUpdates::homepageDot()
{
    QFETCH(bool, tabShown);
    QFETCH(bool, justCreated);
    QFETCH(bool, moved);
    NewFeatureGuidanceManager::instance()->setShowNewFeatureGuidance(GroupChatWidget::HomepageGuidance);
    addClass(Class, ClusterMemberInfo::Teacher);
    make();
    page().open(Class);
    // The placement the homepage upgrade asked for on opening is done.
    QTest::qWait(300);
    // The creation time is recorded after the first wait, close to the update below, so the class
    // still counts as just created when the page decides on the placement.
    if (justCreated)
        ImSignalObject::instance()->setCreatedCourseInfo(quint64(QDateTime::currentMSecsSinceEpoch()), Class);
    QAbstractButton *homepage = page().button("btnHomepage");
    homepage->setVisible(tabShown);
    NewFeatureRedDotLabel *homepageDot = dot(false);
    homepageDot->move(1, 1);
    // The homepage upgrade showed it on opening; placing alone never shows it.
    homepageDot->hide();
    ContactsEngine::instance()->setClusterMute(Class, true);
    // The placement is delayed, so a check straight after the update would still find the marker
    // position, even in the row where the dot has to move.
    QTest::qWait(300);
    // topRight() lies on the last pixel inside the rectangle, not past it. A tab 100 wide at x 200
    // has its corner at 299, so the dot belongs at 291. mapTo() turns the corner into page
    // coordinates, the ones the dot's own position uses.
    const QPoint placed = homepage->mapTo(page().widget(), homepage->rect().topRight()) - QPoint(8, 0);
    QCOMPARE(homepageDot->pos() == placed, moved);
    if (!moved)
        QCOMPARE(homepageDot->pos(), QPoint(1, 1));
    // Placing never shows the dot.
    QVERIFY(homepageDot->isHidden());
}

void TestGroupClusterUpdates::memberButtonOpensTheDrawer_data()
{
    QTest::addColumn<bool>("detached");
    QTest::newRow("on the messages page") << false;
    QTest::newRow("in a detached window") << true;
}

// Both signals are watched in both rows, so the test also proves that the other window's drawer
// stays shut.
void TestGroupClusterUpdates::memberButtonOpensTheDrawer()
{
    QFETCH(bool, detached);
    addClass(Class, ClusterMemberInfo::Student);
    make(detached);
    page().open(Class);
    auto *bus = ImSignalObject::instance();
    QSignalSpy drawer(bus, &ImSignalObject::signalDrawerClusterInfoWidget);
    QSignalSpy detachedDrawer(bus, &ImSignalObject::signalDrawerDetachClusterInfoWidget);
    QTest::mouseClick(page().button("btnMember"), Qt::LeftButton);
    QCOMPARE(drawer.count(), detached ? 0 : 1);
    QCOMPARE(detachedDrawer.count(), detached ? 1 : 0);
    if (detached) {
        // The two signals carry their arguments in opposite order. The detached one names its
        // class; the one for the messages page sends a default ClusterID.
        QCOMPARE(detachedDrawer.first().value(0).value<ClusterID>(), Class);
        QCOMPARE(detachedDrawer.first().value(1).toBool(), false);
    } else {
        QCOMPARE(drawer.first().value(0).toBool(), false);
        QCOMPARE(drawer.first().value(1).value<ClusterID>(), ClusterID());
    }
}

// No class is opened, since a built page is enough to pass the signal on. Of 31, 99, 2 and true,
// the manager receives 31, 2 and true; the second value is dropped.
void TestGroupClusterUpdates::schoolAbnormalityForwarded()
{
    make();
    auto *bus = ImSignalObject::instance();
    emit bus->signalSchoolInfoAbnormalPopup(31, 99, 2, true);
    const QList<EngineCall> calls =
        SchoolInfoAbnormalManager::instance()->recorder().calls(QStringLiteral("updateSchoolAbnormalInfo"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args, (QVariantList{quint64(31), 2, true}));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, or the test does not link.
QTEST_MAIN(TestGroupClusterUpdates)
#include "tst_groupclusterupdates.moc"
