// Detached windows as the messages page keeps them: placed under the cursor, each with pages of
// its own, one per conversation, and the host told once when one closes, under the key the
// conversation has then.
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

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;
using namespace DetachFixture;


// Follows detached windows through their life: where they appear, which pages they get, and how
// the host hears of their closing. The messages page keeps a map from conversation to window and
// one prepared set of pages for the next window. The tests check that this set is used up by a new
// window, replaced afterwards, and left alone when a conversation already has its window. Closing
// must empty the map and emit one signal, carrying the key the conversation has at that moment.
class TestDetachWindowKeeping : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placedUnderTheCursor_data();
    void placedUnderTheCursor();
    void twoRequestsInOneTurnGiveTwoWindows();
    void aSecondRequestLeavesThePreparedPagesAlone();
    void closeTellsTheHostOnce();
    void rekeyedTeacherSessionClosesUnderItsNewKey();
};

void TestDetachWindowKeeping::init()
{
    MainWindowFixture::addSchool();
    FramelessManager::setMoveStarter(nullptr);
    // A fixed starting point, because the cursor decides where a window is placed.
    QCursor::setPos(0, 0);
}

// Closes the windows a test leaves open, such as the one detached again at the end of
// closeTellsTheHostOnce().
void TestDetachWindowKeeping::cleanup()
{
    FramelessManager::setMoveStarter(nullptr);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<DetachWindow *>(window))
            window->close();
    }
    settle();
}

void TestDetachWindowKeeping::placedUnderTheCursor_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("placed");
    // A 576 x 576 window on the offscreen platform's 800 x 600 screen: centred under the
    // pointer, 30 pixels above it, where the whole window fits on the screen.
    QTest::newRow("under the cursor") << QPoint(400, 40) << QPoint(112, 10);
    // Unclamped this would be (800 - 288, 500 - 30) = (512, 470). The furthest position at which
    // the window still fits is (800 - 576, 600 - 576) = (224, 24).
    QTest::newRow("near the bottom right: up and left into the screen") << QPoint(800, 500) << QPoint(224, 24);
    // Here 100 - 288 = -188 and 10 - 30 = -20, and both are raised to 0.
    QTest::newRow("near the top left: down and right into the screen") << QPoint(100, 10) << QPoint(0, 0);
}

void TestDetachWindowKeeping::placedUnderTheCursor()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, placed);
    DetachPage main;
    // Has to come before the detach request, since init() left the cursor at the origin.
    QCursor::setPos(cursor);
    DetachWindow *window = main.detach(Friend);
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(576, 576));
    QCOMPARE(window->pos(), placed);
    QVERIFY(shownPage<FriendChatWidget>(window));
}

// Both requests are emitted before the event loop runs again, so the second cannot count on a
// pause in which new pages are prepared. Each window must still get a page of its own, parented
// inside it and showing its own conversation.
void TestDetachWindowKeeping::twoRequestsInOneTurnGiveTwoWindows()
{
    DetachPage main;
    auto *bus = ImSignalObject::instance();
    emit bus->showSingleChat(Group);
    emit bus->showSingleChat(OtherGroup);
    settle();
    DetachWindow *first = main.window(Group);
    DetachWindow *second = main.window(OtherGroup);
    QVERIFY(first && second);
    auto *firstPage = shownPage<GroupChatWidget>(first);
    auto *secondPage = shownPage<GroupChatWidget>(second);
    QVERIFY(firstPage && secondPage && firstPage != secondPage);
    QCOMPARE(firstPage->window(), first);
    QCOMPARE(secondPage->window(), second);
    QCOMPARE(firstPage->clusterId(), Group);
    QCOMPARE(secondPage->clusterId(), OtherGroup);
    // And the next window has pages of its own again.
    QCOMPARE(DetachPage::preparedPages<GroupChatWidget>().size(), 1);
    // A default id means that the spare page has not been given a conversation yet.
    QCOMPARE(DetachPage::preparedPages<GroupChatWidget>().first()->clusterId(), ClusterID());
}

// A repeated request must find the existing window before it touches the spare pages. Otherwise
// the spare page would carry the group's id or be marked detached, and the next window would start
// from a used page.
void TestDetachWindowKeeping::aSecondRequestLeavesThePreparedPagesAlone()
{
    DetachPage main;
    DetachWindow *window = main.detach(Group);
    QVERIFY(window);
    main.detach(Group);
    QCOMPARE(main.widget()->detachWindowMap().size(), size_t(1));
    QCOMPARE(main.window(Group), window);
    const auto prepared = DetachPage::preparedPages<GroupChatWidget>();
    QCOMPARE(prepared.size(), 1);
    QCOMPARE(prepared.first()->clusterId(), ClusterID());
    QVERIFY(!prepared.first()->isDetached());
}

void TestDetachWindowKeeping::closeTellsTheHostOnce()
{
    DetachPage main;
    // The window is deleted through the event loop after closing; QPointer turns null then, and
    // QTRY_VERIFY keeps the loop running until it does.
    QPointer<DetachWindow> window = main.detach(Group);
    QVERIFY(window);
    QSignalSpy closed(ImSignalObject::instance(), &ImSignalObject::closeSingleChat);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    settle();
    // Checked after a further settle(), so a second signal emitted late would be counted too.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().at(0).value<ClusterID>(), Group);
    QVERIFY(main.widget()->detachWindowMap().empty());
    // The conversation can be detached again.
    QVERIFY(main.detach(Group));
}

// The window is opened under the teacher's key, and the real conversation arrives while it is
// open. The same window must then be found under the new key, not replaced by another one.
void TestDetachWindowKeeping::rekeyedTeacherSessionClosesUnderItsNewKey()
{
    DetachPage main;
    QPointer<DetachWindow> window = main.detach(SchoolTeacher);
    QVERIFY(window);
    // The first message makes the real one-to-one conversation with that teacher.
    const ClusterID peer(880, ClusterType::Private);
    // The new cluster lists the user and the teacher as its members, which ties it to the session
    // already open.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(peer).settings().members({EngineFixture::MyUid, SchoolTeacher.id()}));
    ChatEngine::instance()->addSession(Session(peer));
    settle();
    QCOMPARE(main.window(peer), window.data());
    QCOMPARE(window->clusterId(), peer);

    QSignalSpy closed(ImSignalObject::instance(), &ImSignalObject::closeSingleChat);
    window->closeWidget();
    QTRY_VERIFY(window.isNull());
    settle();
    QCOMPARE(closed.count(), 1);
    // Reporting the old key here would name a conversation that the window no longer shows.
    QCOMPARE(closed.first().at(0).value<ClusterID>(), peer);
    QVERIFY(main.widget()->detachWindowMap().empty());
}

QTEST_MAIN(TestDetachWindowKeeping)
#include "tst_detachwindowkeeping.moc"
