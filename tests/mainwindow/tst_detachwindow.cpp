// A conversation taken out of the messages page into a window of its own: the conversation
// shown let go with its draft, a course's tab asked for, a request before the pages are ready
// dropped.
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


// Takes conversations out of the messages page into windows of their own and checks what each side
// holds afterwards. A detached conversation leaves the right side blank, and its draft travels to
// the page inside the new window. For courses, the tests watch the bus for the tab that is asked
// for after detaching. The fixture page is used where windows are expected, and the plain one
// where the request comes too early.
class TestDetachWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void detachingTheShownConversation();
    void tooEarlyIsDropped();
    void courseTabAskedFor_data();
    void courseTabAskedFor();
};

void TestDetachWindow::init()
{
    MainWindowFixture::addSchool();
    // The move starter is static state, which would otherwise carry over from one test to the
    // next.
    FramelessManager::setMoveStarter(nullptr);
    QCursor::setPos(0, 0);
}

// Runs even when a failed check has ended a test early, so a window left open cannot reach the
// next test. The settle() at the end lets the work triggered by closing finish.
void TestDetachWindow::cleanup()
{
    FramelessManager::setMoveStarter(nullptr);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<DetachWindow *>(window))
            window->close();
    }
    settle();
}

void TestDetachWindow::detachingTheShownConversation()
{
    DetachPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(QStringLiteral("half a sentence"));
    // Set up before detaching, so that the zero count below shows that moving a conversation into
    // a window is not announced as closing it.
    QSignalSpy closed(ImSignalObject::instance(), &ImSignalObject::closeSingleChat);

    DetachWindow *window = main.detach(Group);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->property("isDetachWindow").toBool());
    QCOMPARE(window->clusterId(), Group);
    // The right side lets the conversation go; the window's page has its draft.
    QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::Blank);
    QCOMPARE(main.page<GroupChatWidget>()->clusterId(), ClusterID());
    auto *page = shownPage<GroupChatWidget>(window);
    QVERIFY(page);
    QCOMPARE(page->clusterId(), Group);
    QCOMPARE(textOf(page->draft()), QStringLiteral("half a sentence"));
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("toolbarWidget"))->size(), QSize(108, 24));
    QCOMPARE(window->size(), QSize(576, 576));
    QCOMPARE(closed.count(), 0);
    // A click on the row brings the window forward; the right side stays as it is.
    open(Group);
    QCOMPARE(main.widget()->getCurrentActiveItem(), Shown::Blank);
}

// The request is sent right after the page is built, with no settle() in between. The map is still
// empty after settling, so the request was not kept for later either.
void TestDetachWindow::tooEarlyIsDropped()
{
    MainPage main;
    auto *bus = ImSignalObject::instance();
    emit bus->showSingleChat(Group);
    settle();
    QVERIFY(main.widget()->detachWindowMap().empty());
}

void TestDetachWindow::courseTabAskedFor_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("course on the right, LMS tab") << Course << true << 4 << QList<int>{4};
    QTest::newRow("course on the right, chat tab") << Course << true << 0 << QList<int>{0};
    QTest::newRow("course from the list, LMS tab") << Course << false << 4 << QList<int>{4};
    // From the list, the stored tab does not decide: both 2 and 4 lead to a request for 4. A
    // course on the right passes on its current tab instead, 0 as well as 4.
    QTest::newRow("course from the list, another tab") << Course << false << 2 << QList<int>{4};
    // Tab 4 is stored here too, so the missing request comes from the kind of conversation and not
    // from the tab.
    QTest::newRow("one-to-one: nothing") << Friend << false << 4 << QList<int>{};
}

void TestDetachWindow::courseTabAskedFor()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, shown);
    QFETCH(int, storedTab);
    QFETCH(QList<int>, asked);
    DetachPage main;
    if (shown) {
        open(id);
        settle();
        // Takes no id, so the conversation must already be open and settled for the tab to land on
        // it.
        ChatEngine::instance()->setCurrentTabItem(storedTab);
    } else {
        ContactsEngine::instance()->setClusterTabItem(id, storedTab);
    }
    // Created after the conversation is opened, so requests made by that opening are not counted.
    QSignalSpy active(ImSignalObject::instance(), &ImSignalObject::chatWithAndActive);
    QVERIFY(main.detach(id));
    // The messages page's request comes last (a group page may ask for its stored tab itself).
    QList<int> tabs;
    // With no request the list stays empty, which is what the one-to-one row expects; otherwise it
    // holds just the tab of the last one.
    if (!active.isEmpty()) {
        QCOMPARE(active.last().at(0).value<ClusterID>(), id);
        QCOMPARE(active.last().at(2).toBool(), false);
        tabs << active.last().at(1).toInt();
    }
    QCOMPARE(tabs, asked);
}















QTEST_MAIN(TestDetachWindow)
#include "tst_detachwindow.moc"
