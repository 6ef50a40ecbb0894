// A detached chat window itself: its title and icon, task-bar flashes, buttons, moving, the
// cluster drawer and screenshot hiding.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "DetachFixture.h"
#include "MainWindowFixture.h"

#include <KivChat/mainwindow/DetachWindow.h>
#include <KivChat/mainwindow/FriendChatWidget.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivPluginPool/MemoryClassRoomMgr.h>
#include <KivProfileCards/ClusterInfoDrawerWidget.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/NativeWindowStyle.h>
#include <KivWidgets/TaskbarAlert.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;
using namespace DetachFixture;


namespace {

// A window over a stack of no page, as the messages page would make it for the conversation.
DetachWindow *standalone(const ClusterID &id)
{
    // The window is held by nobody here: callers only look at it, and cleanup() finds it among the
    // top-level widgets and closes it. The stack is a new one for each call, so two windows never
    // share pages.
    auto *window = new DetachWindow(id, new QStackedWidget);
    window->show();
    window->activeDetachWindow();
    return window;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and around each data row, so a row
// starts with its own windows and an empty alert list. Hooks take the place of the task-bar flash
// and the native window move; the tests then read what the hooks recorded.
class TestDetachWindowParts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleByKind_data();
    void titleByKind();
    void flashes_data();
    void flashes();
    void maximiseButtonFollowsTheState();
    void movedByItsTopStrip();
    void drawerBesideOrOver_data();
    void drawerBesideOrOver();
    void drawerFromTheGroupPagesMemberButton();
    void screenshotHidesAndShows();

private:
    // Windows handed to the task-bar hook since init(), in order of arrival. The pointers are only
    // compared, so a closed window in the list does no harm.
    QList<QWidget *> m_alerted;
};

void TestDetachWindowParts::init()
{
    MainWindowFixture::addSchool();
    m_alerted.clear();
    // The lambda keeps this object's address, so cleanup() has to take the hook out again.
    TaskbarAlert::setHook([this](QWidget *window) { m_alerted << window; });
    FramelessManager::setMoveStarter(nullptr);
    // A fixed cursor place keeps one row from starting with the pointer where an earlier one left
    // it.
    QCursor::setPos(0, 0);
}

void TestDetachWindowParts::cleanup()
{
    // Both hooks go before the windows are closed, so nothing that closing sets off is recorded.
    TaskbarAlert::setHook(nullptr);
    FramelessManager::setMoveStarter(nullptr);
    // topLevelWidgets() returns a list of its own, so closing windows does not disturb the loop.
    // Widgets of other types are left to the tests that made them.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<DetachWindow *>(window))
            window->close();
    }
    settle();
}

void TestDetachWindowParts::titleByKind_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("one-to-one: the peer") << Friend << "Amara Diallo";
    QTest::newRow("teacher of the school: the teacher") << SchoolTeacher << "Lukas Brandt";
    QTest::newRow("group: the cluster") << Group << "conversation 601";
    QTest::newRow("questionnaire: its name") << Questionnaire << "Weekly survey";
    QTest::newRow("single lesson without cluster: the course") << SingleLesson << "Physics, lesson 3";
}

void TestDetachWindowParts::titleByKind()
{
    QFETCH(ClusterID, id);
    QFETCH(QString, title);
    // Only the questionnaire row needs a survey. The course below can be set for all rows, because
    // it is filed under the single lesson's id.
    if (id == Questionnaire)
        SurveyManager::instance()->setSurvey(QStringLiteral("Weekly survey"), QString(), baseTime(), 0);
    CourseInfo course;
    course.courseId = SingleLesson.id();
    course.name = QStringLiteral("Physics, lesson 3");
    CourseEngine::instance()->setCourseInfo(course);
    DetachWindow *window = standalone(id);
    QVERIFY(window);
    // The macro polls, so a title that arrives after the window is shown still counts.
    QTRY_COMPARE(window->windowTitle(), title);
    QVERIFY(!window->windowIcon().isNull());
}

// The first row is the one that flashes; each later row changes a single column of it. A row that
// expects no flash therefore names the one cause that held it back, and the picture row shows that
// text is not the only type that flashes.
void TestDetachWindowParts::flashes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<ClusterID>("where");
    QTest::addColumn<bool>("classroomActive");
    QTest::addColumn<bool>("inFront");
    QTest::addColumn<bool>("flashed");
    const int text = int(ChatMsgType::Text);
    QTest::newRow("another's text, another window in front") << text << Peer << Group << false << false << true;
    QTest::newRow("a picture") << int(ChatMsgType::Image) << Peer << Group << false << false << true;
    QTest::newRow("an event line") << int(ChatMsgType::Event) << Peer << Group << false << false << false;
    QTest::newRow("a system notice (100)") << 100 << Peer << Group << false << false << false;
    QTest::newRow("a blocked message (103)") << int(ChatMsgType::Shielded) << Peer << Group << false << false << false;
    QTest::newRow("a sensitive one (105)") << int(ChatMsgType::Sensitive) << Peer << Group << false << false << false;
    QTest::newRow("the user's own") << text << EngineFixture::MyUid << Group << false << false << false;
    QTest::newRow("another conversation") << text << Peer << OtherGroup << false << false << false;
    QTest::newRow("a classroom in front") << text << Peer << Group << true << false << false;
    QTest::newRow("the window in front") << text << Peer << Group << false << true << false;
}

void TestDetachWindowParts::flashes()
{
    QFETCH(int, type);
    QFETCH(quint64, talker);
    QFETCH(ClusterID, where);
    QFETCH(bool, classroomActive);
    QFETCH(bool, inFront);
    QFETCH(bool, flashed);
    MemoryClassRoomMgr classroom;
    classroom.setClassroomActive(classroomActive);
    Extension::instance()->addObject(&classroom);
    DetachWindow *window = standalone(Group);
    QVERIFY(window);
    // A second window is needed to take the activation away: with the detached window alone on the
    // screen, the case of another window in front could not be set up.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(inFront ? static_cast<QWidget *>(window) : &other);

    ChatMsg msg = text(where, 10020, talker);
    // The helper builds a text message; only its type is replaced, so rows of different types
    // agree in conversation, number and talker.
    msg.setType(ChatMsgType(type));
    ChatEngine::instance()->receiveMessage(msg);
    settle();
    // The test asks for this window rather than for the length of the list, so an alert for some
    // other window would not decide the row.
    QCOMPARE(m_alerted.contains(window), flashed);
    Extension::instance()->removeObject(&classroom);
}

void TestDetachWindowParts::maximiseButtonFollowsTheState()
{
    DetachWindow *window = standalone(Group);
    QVERIFY(window);
    auto *button = window->findChild<QPushButton *>(QStringLiteral("maxButton"));
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The window system may change the state later than the click, hence the polling. Tool tip and
    // icon are then compared at once, so they must already match when isMaximized() turns true.
    QTRY_VERIFY(window->isMaximized());
    QCOMPARE(button->toolTip(), QStringLiteral("ID_Restore"));
    QVERIFY(button->styleSheet().contains(QStringLiteral("max2_normal.svg")));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!window->isMaximized());
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    QVERIFY(button->styleSheet().contains(QStringLiteral("max1_normal.svg")));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("minButton")), Qt::LeftButton);
    QTRY_VERIFY(window->isMinimized());
}

void TestDetachWindowParts::movedByItsTopStrip()
{
    DetachWindow *window = standalone(Friend);
    QVERIFY(window);
    // The native handle used below exists only once the window has been created on the platform.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QList<QWindow *> moved;
    // The starter stands in for the platform's own move, which would take over the mouse; here a
    // move is only noted with its window.
    FramelessManager::setMoveStarter([&moved](QWindow *started) { moved << started; });
    QWindow *handle = window->windowHandle();
    QVERIFY(FramelessManager::instance()->isWindowRegistered(handle));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(FramelessManager::instance()->windowOptions(handle).titleHeight, 60);

    // The events go to the QWindow, since it is the handle that is registered with the manager.
    // With a title height of 60, y = 30 lies inside the strip and y = 200, used further down, lies
    // below it.
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QCOMPARE(moved, QList<QWindow *>{handle});
    // On the buttons, or below the strip: no move.
    const QWidget *toolbar = window->findChild<QWidget *>(QStringLiteral("toolbarWidget"));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, toolbar->geometry().center());
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, toolbar->geometry().center());
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    QCOMPARE(moved.size(), 1);
}

void TestDetachWindowParts::drawerBesideOrOver_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("beside");
    // The test screen is 800 pixels wide.
    QTest::newRow("room on the right: beside") << -400 << true;
    QTest::newRow("at the screen's edge: over its right edge") << 200 << false;
}

void TestDetachWindowParts::drawerBesideOrOver()
{
    QFETCH(int, left);
    QFETCH(bool, beside);
    DetachWindow *window = standalone(Group);
    QVERIFY(window);
    window->move(left, 0);
    // Taken before the drawer opens, because a drawer beside the window widens it and the expected
    // places are reckoned from the old size.
    const QRect g = window->geometry();
    ClusterInfoDrawerWidget *drawer = window->drawerWidget();
    QVERIFY(drawer);
    QVERIFY(!drawer->isVisible());
    QCOMPARE(drawer->clusterId(), Group);

    auto *bus = ImSignalObject::instance();
    // The bus reaches all windows, so a request carries its conversation; one for another cluster
    // must not even be counted.
    emit bus->signalDrawerDetachClusterInfoWidget(OtherGroup, true);
    QCOMPARE(drawer->drawerRequests(), 0);
    emit bus->signalDrawerDetachClusterInfoWidget(Group, true);
    QCOMPARE(drawer->drawerRequests(), 1);
    QVERIFY(drawer->autoOpenClassManagement());
    QVERIFY(drawer->isVisible());
    settle();
    // Asked again after the pending events: nothing that follows the opening may hide the drawer.
    QVERIFY(drawer->isVisible());
    if (beside) {
        QCOMPARE(drawer->lastDirection(), ClusterInfoDrawerWidget::Outward);
        // QRect::right() is left + width - 1, so the drawer starts on the window's last pixel
        // column. A window 500 wide at x = -400 has its right at 99, and the drawer would start
        // there.
        QCOMPARE(drawer->lastRect(), QRect(g.right(), g.top(), 308, g.height()));
        QVERIFY(drawer->parentWidget() != window);
        // The window made room for it.
        QCOMPARE(window->width(), g.width() + 308);
    } else {
        QCOMPARE(drawer->lastDirection(), ClusterInfoDrawerWidget::Inward);
        // The width is 309 so that the drawer ends exactly on the window's last column: with
        // right() = 699 it covers 391 to 699.
        QCOMPARE(drawer->lastRect(), QRect(g.right() - 308, g.top(), 309, g.height()));
        QCOMPARE(drawer->parentWidget(), window);
    }
    // Open already: a second request changes nothing; maximising closes it first.
    emit bus->signalDrawerDetachClusterInfoWidget(Group, false);
    QCOMPARE(drawer->drawerRequests(), 1);
    // The slot is called directly and the drawer checked without waiting, so it has to be hidden
    // within the call.
    window->onShowMaximized();
    QVERIFY(!drawer->isVisible());
}

void TestDetachWindowParts::drawerFromTheGroupPagesMemberButton()
{
    // The standalone windows hold an empty stack; the member button needs a window with a real
    // group page, which detach() gives.
    DetachPage main;
    DetachWindow *window = main.detach(Group);
    QVERIFY(window);
    auto *member = shownPage<GroupChatWidget>(window)->findChild<QPushButton *>(QStringLiteral("btnMember"));
    QVERIFY(member);
    QTest::mouseClick(member, Qt::LeftButton);
    QCOMPARE(window->drawerWidget()->drawerRequests(), 1);
    // The button asks without class management, unlike the bus request with true in the test
    // before.
    QVERIFY(!window->drawerWidget()->autoOpenClassManagement());
    // A one-to-one window has no drawer.
    QVERIFY(!main.detach(Friend)->drawerWidget());
}

void TestDetachWindowParts::screenshotHidesAndShows()
{
    DetachWindow *window = standalone(Group);
    QVERIFY(window);
    auto *bus = ImSignalObject::instance();
    emit bus->hideDetachWindowOnScreenshot(OtherGroup, true);
    QVERIFY(window->isVisible());
    emit bus->hideDetachWindowOnScreenshot(Group, true);
    QVERIFY(!window->isVisible());
    QVERIFY(!NativeWindowStyle::hasCaption(window));
    // Leaves the window both hidden and minimised, so that the end of the screenshot has two
    // states to undo: showing it alone would leave it minimised.
    window->showMinimized();
    window->hide();
    emit bus->hideDetachWindowOnScreenshot(Group, false);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    QVERIFY(NativeWindowStyle::hasCaption(window));
}

// Supplies main() with a QApplication. The moc include after it is needed because a Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestDetachWindowParts)
#include "tst_detachwindowparts.moc"
