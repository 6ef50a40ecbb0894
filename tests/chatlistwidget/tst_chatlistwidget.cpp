// The conversation list widget: opening conversations by click and with the Up and Down keys,
// the context menu and its actions, the loading strip, the blank page and the delegate's
// requests.
#include "ChatListFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListWidget.h>
#include <KivChat/chatlist/StartWidget.h>
#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContacts/SearchWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivModal.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMovie>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace KivEngine;
namespace F = ChatListFixture;

namespace {

// Exercises the list widget in a shown main window against process-wide engines that record the
// calls they receive. A test first fills the engines through the fixture, then calls show(),
// starts a BusLog so that earlier requests stay out of it, and sends a click, a key or a context
// menu event. It compares three traces of the result: the requests on the signal bus, the selected
// rows, and the calls kept by the engines' recorders. Clicks are handled a turn late, so
// F::settle() must run before their results are read. As the engines, the model and the tracker
// are shared singletons, init() resets the fixture before a run and cleanup() takes the widgets
// down before closing it.
const ClusterID GroupA(501, ClusterType::Group);
const ClusterID GroupB(502, ClusterType::Group);
const ClusterID GroupC(503, ClusterType::Group);
// In the expected values these ids appear as toString() writes them, the type's number, an
// underscore and the id: this course is 0_601 and GroupA is 2_501.
const ClusterID Course(601, ClusterType::Course);
const ClusterID Peer(2001, ClusterType::Private);
const ClusterID Assistant(7, ClusterType::Assistant);
const ClusterID SchoolTeacher(3001, ClusterType::SchoolTeacher);
const ClusterID Questionnaire(0, ClusterType::Questionnaire);

// The requests to open a conversation that reached the host bus, as texts.
class BusLog : public QObject
{
public:
    // The log itself is the context object of the connections, so they end when it goes out of
    // scope. Only what is emitted during its life is recorded, in the order of emission; opening
    // one conversation normally leaves two texts, chatWith and then chatWithAndActive.
    BusLog()
    {
        auto *bus = ImSignalObject::instance();
        connect(bus, &ImSignalObject::chatWith, this,
                [this](const ClusterID &id, bool scroll, bool homework, bool f2, bool f3) {
                    // The flags go through the integer overload of arg(), so they read 0 or 1 and
                    // not false or true. A click on the task band of course 601 gives
                    // chatWith(0_601,0,1,0,0), where the second flag is the homework one.
                    texts << QStringLiteral("chatWith(%1,%2,%3,%4,%5)")
                                 .arg(id.toString())
                                 .arg(scroll)
                                 .arg(homework)
                                 .arg(f2)
                                 .arg(f3);
                });
        connect(bus, &ImSignalObject::chatWithAndActive, this, [this](const ClusterID &id, int tab, bool active) {
            texts << QStringLiteral("chatWithAndActive(%1,%2,%3)").arg(id.toString()).arg(tab).arg(active);
        });
        connect(bus, &ImSignalObject::menuAddContacts, this, [this](const QString &a, const QString &b) {
            texts << QStringLiteral("menuAddContacts(%1,%2)").arg(a, b);
        });
    }
    QStringList texts;
};

// A focus widget that takes the keys that reach it.
class KeyProbe : public QWidget
{
public:
    using QWidget::QWidget;
    // The keys that got past the list, in order. A key the list takes for itself must leave this
    // empty.
    QList<int> keys;

protected:
    // Accepting the event ends its journey here. An ignored key would travel on to the parent
    // widgets and could be handled a second time.
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        event->accept();
    }
};

// What the composer does with Up and Down: while its editor holds text they stay with it.
class ComposerKeys : public QObject
{
public:
    explicit ComposerKeys(QTextEdit *editor)
        : m_editor(editor)
    {
    }

protected:
    // The key is only marked as not accepted and never swallowed: the return value is false in
    // every case, so later filters and the receiver still get it. The mark is what tells them that
    // the editor claims the key.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_editor->toPlainText().isEmpty())
                event->setAccepted(false);
        }
        return false;
    }

private:
    // Borrowed, not owned. The editor has to outlive the time this filter is installed, because
    // each Up or Down press reads its text.
    QTextEdit *m_editor;
};

// A cluster the user belongs to with a role, as owner or not; one-to-one ones as friends or not.
void addMembership(const ClusterID &id, bool top, int identity, bool owner, bool friendly = true)
{
    // School 8 comes back as the school_id "8" that chatSetTopProperties expects for courses. When
    // the user is not the owner, the cluster gets uid 99 as its owner, so it is never without one.
    ContactsEngine::instance()->addCluster(ClusterBuilder(id)
                                               .school(8)
                                               .friendly(friendly)
                                               .owner(owner ? EngineFixture::MyUid : 99)
                                               .pinned(top)
                                               .member(EngineFixture::MyUid, identity));
    Session session(id);
    session.setMsgTime(F::now() - 60);
    ChatEngine::instance()->addSession(session);
}

// A conversation whose cluster information the engine holds in one of the ways a menu cares
// about: "left" (the user is no member any more), "no config", or none at all ("none").
void addOddConversation(const ClusterID &id, const QString &how)
{
    // "left" stores settings without a member record, and the "no config" case stores a member
    // record without settings, so each lacks exactly one half. With "none" nothing is stored, yet
    // the session below is still added and the conversation has a row. Any other text would count
    // as "no config".
    if (how != QLatin1String("none")) {
        ClusterBuilder info(id);
        if (how == QLatin1String("left"))
            info.settings();
        else
            info.member(EngineFixture::MyUid);
        ContactsEngine::instance()->addCluster(info);
    }
    Session session(id);
    session.setMsgTime(F::now() - 60);
    ChatEngine::instance()->addSession(session);
}

// A message arriving now, which lifts its conversation to the top of the list.
void receiveNow(const ClusterID &id)
{
    // The message is filled in completely before it is handed over, since the engine works on it
    // within the call. With the current time it is newer than conversations dated 100 to 300
    // seconds back, which is what changes the order.
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setTalkerUID(4242);
    msg.setType(ChatMsgType::Text);
    msg.setContent(QStringLiteral("Up we go"));
    msg.setTime(ChatListFixture::now());
    ChatEngine::instance()->receiveMessage(msg);
}

// A menu answer that first changes the world, then picks the entry with that text.
void answerMenuAfter(std::function<void()> change, const QString &text)
{
    // The answer runs later, when a menu opens, so it holds copies of both arguments. The change
    // comes before the search for the entry, which puts it between the building of the menu and
    // the handling of the choice. The answer stays in place for further menus until cleanup()
    // resets KivModal; if no entry has the text, none is picked.
    KivModal::setMenuAnswer([change, text](QMenu *menu, const QPoint &) -> QAction * {
        change();
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    });
}

} // namespace

class TestChatListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // QtTest calls the function ending in _data first and then runs its partner once for each row
    // of the table, with init() and cleanup() around every such run. Rows therefore can't build on
    // one another.
    void clickOpens_data();
    void clickOpens();
    void clickOnTheAddFriendsRow();
    void clickOpensTheClickedConversationWhateverMoved_data();
    void clickOpensTheClickedConversationWhateverMoved();
    void secondClickOnTheOpenConversation_data();
    void secondClickOnTheOpenConversation();
    void rowsWaitingForSyncAreNotOpened_data();
    void rowsWaitingForSyncAreNotOpened();
    void keysMoveTheSelection_data();
    void keysMoveTheSelection();
    void keysLeftAlone_data();
    void keysLeftAlone();
    void keysOnTheGroupPage_data();
    void keysOnTheGroupPage();
    void modelRequestsSelectAndScroll();
    void menuEntriesByRow_data();
    void menuEntriesByRow();
    void menuActions_data();
    void menuActions();
    void deletingClearsTheSelectionOfThatRowOnly();
    void menuActsOnItsRowEvenWhenTheListMoves();
    void pinningWithoutAMemberRecordDoesNothing();
    void chatSetTopProperties_data();
    void chatSetTopProperties();
    void blankPageWithoutRowsAndContacts();
    void loadingStripWhileSyncing();
    void partsCarryTheStyleSheetsNames();
    void enterClassroomStartsIt();
    void homeworkAndExamRequests();
    void hidingEmptiesTheSearchBox();
    void closingReleasesTheModel();

private:
    // The list in an active main window, with a key probe beside it.
    ChatListWidget *show(bool withMainWidget = false)
    {
        // Tests put their conversations into the engines before they call show(), so the data is
        // there when the fixture opens and the list is built. cleanup() closes the fixture again
        // once the widgets are gone.
        F::open();
        m_window = std::make_unique<QMainWindow>();
        auto *central = new QWidget;
        auto *layout = new QHBoxLayout(central);
        // The list and the probe become children of the window through the central widget, so the
        // window deletes them. m_list and m_probe are plain observers and must not be used after
        // m_window has been reset.
        m_list = new ChatListWidget;
        m_list->setFixedWidth(330);
        if (withMainWidget) {
            // The messages page, whose right-hand stack the list asks about.
            m_main = std::make_unique<MessageMainWidget>();
            // The page is not part of the window and the list gets just a raw pointer to it. That
            // is why cleanup() destroys the window, and the list with it, before m_main.
            m_list->setMainWidget(m_main.get());
        }
        m_probe = new KeyProbe;
        // The probe stands for whatever else in the window could have the focus. Test keys are
        // sent to it and not to the list, which shows whether the list picks them up on their way.
        m_probe->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(m_list);
        layout->addWidget(m_probe);
        m_window->setCentralWidget(central);
        m_window->resize(700, 900);
        m_window->show();
        // The key handling depends on which window is active, as the detached window case in
        // keysLeftAlone shows. If activation fails there is just a warning, and the test goes on
        // to fail at its own comparisons.
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning() << "the test window did not become active";
        // Lets the work queued while the list was built and shown finish, so that it can't mix
        // with what the test does next.
        F::settle();
        return m_list;
    }
    QListView *view() const { return m_list->findChild<QListView *>(QStringLiteral("leftChatListView")); }
    QModelIndex rowOf(const ClusterID &id) const
    {
        // An index names a row number and not a conversation. Look it up again after any change of
        // the list; one taken earlier compares unequal to a new one as soon as the conversation
        // has moved.
        return ChatListModel::instance()->index(F::rowOf(ChatListModel::instance(), id), 0);
    }
    QStringList selected() const
    {
        QStringList ids;
        // Reads the ids through the model's role, so the result tells which conversations are
        // selected whatever rows they stand in. An empty list means that nothing is selected.
        for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
            ids << index.data(ChatListRole::ClusterIdRole).value<ClusterID>().toString();
        return ids;
    }
    // A left click at a place of a row, handled a turn later.
    void click(const QModelIndex &index, const QPoint &offset)
    {
        // The offset counts from the top left corner of the row, in viewport coordinates, so the
        // row has to be scrolled into view for the click to hit it.
        const QPoint pos = view()->visualRect(index).topLeft() + offset;
        // The cursor is moved to the same point as the event, so code that asks QCursor and code
        // that reads the event agree about the place.
        QCursor::setPos(view()->viewport()->mapToGlobal(pos));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        F::settle();
    }
    void contextMenu(const QModelIndex &index)
    {
        // The event goes to the viewport, where a scroll area receives its mouse input, and
        // carries both the viewport position and the global one. sendEvent() returns only after
        // the event is handled, menu included, so the answer to the menu must be installed
        // beforehand.
        const QPoint pos = view()->visualRect(index).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view()->viewport(), &event);
    }
    // The key is delivered to the probe through the application, so event filters installed there
    // see it before the probe does. It is handled at once; unlike after click(), no settling is
    // needed.
    void key(Qt::Key key) { QTest::keyClick(m_probe, key); }

    IdTexts m_texts;
    std::unique_ptr<MessageMainWidget> m_main;
    std::unique_ptr<QMainWindow> m_window;
    ChatListWidget *m_list = nullptr;
    KeyProbe *m_probe = nullptr;
};

void TestChatListWidget::initTestCase()
{
    // With this translator the texts on screen are the message ids themselves, which is why the
    // expected menu entries and labels read like ID_ChatList_Delete.
    QCoreApplication::installTranslator(&m_texts);
    // The display name turns up in expected texts: the tracked forward page in clickOpens begins
    // with it, and the welcome line of the blank page ends with it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nembrix"));
}

void TestChatListWidget::init()
{
    F::reset();
}

void TestChatListWidget::cleanup()
{
    // Runs after a failed check too, so nothing a test installed reaches the next one. The order
    // matters: the list goes with its window first, then the page it points to, and the fixture
    // closes last because the widgets work on the fixture's data.
    KivModal::reset();
    m_window.reset();
    m_main.reset();
    F::close();
}

void TestChatListWidget::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

// ---- Clicks ----

void TestChatListWidget::clickOpens_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<QStringList>("requests");

    // Two requests for one click: chatWith with no flag set, then chatWithAndActive with the tab
    // to show, here 0, and active off.
    const QStringList group = {QStringLiteral("chatWith(2_501,0,0,0,0)"),
                               QStringLiteral("chatWithAndActive(2_501,0,0)")};
    QTest::newRow("a group") << "group"
                             << "contact band" << 0 << group;
    QTest::newRow("a course whose last tab was its course page")
        << "course"
        << "contact band" << 4 << QStringList{"chatWith(0_601,0,0,0,0)", "chatWithAndActive(0_601,4,0)"};
    // The stored tab 2 is not what gets asked for. Here both 4 and 2 lead to a request for tab 4,
    // while a stored 0, as in the task band and single lesson rows, stays 0.
    QTest::newRow("a course whose last tab was another page")
        << "course"
        << "contact band" << 2 << QStringList{"chatWith(0_601,0,0,0,0)", "chatWithAndActive(0_601,4,0)"};
    QTest::newRow("the task band opens the homework")
        << "course"
        << "task band" << 0 << QStringList{"chatWith(0_601,0,1,0,0)", "chatWithAndActive(0_601,0,0)"};
    // No request for the conversation is expected and no selection either. What the button does
    // instead is checked in enterClassroomStartsIt.
    QTest::newRow("an enter button is the delegate's") << "course"
                                                       << "enter button" << 0 << QStringList();
    // The row has the type SingleLessonCourse, but the request carries the course id 0_801.
    QTest::newRow("a single lesson opens its course")
        << "single"
        << "contact band" << 0 << QStringList{"chatWith(0_801,0,0,0,0)", "chatWithAndActive(0_801,0,0)"};
}

void TestChatListWidget::clickOpens()
{
    QFETCH(QString, row);
    QFETCH(QString, place);
    QFETCH(int, storedTab);
    QFETCH(QStringList, requests);
    ClusterID id = GroupA;
    if (row == QLatin1String("group")) {
        F::addConversation(GroupA, F::now() - 60);
    } else if (row == QLatin1String("course")) {
        id = Course;
        F::addConversation(Course, F::now() - 60);
        F::addCourse(601);
        // The lesson three hours ahead gives the row its lesson band, and the homework with its
        // finished sync gives the task band below it. Both are needed for the places computed
        // further down; without the lesson the task band would sit higher and the click would miss
        // it.
        F::addLesson(601, 60101, F::now() + 3 * 3600);
        HomeworkManager::instance()->setHasHomework(601, true);
        TaskSyncManager::instance()->completeSync({601});
    } else {
        // No session is added in this branch. The course and its lesson alone are enough to
        // produce the row.
        id = ClusterID(801, ClusterType::SingleLessonCourse);
        F::addCourse(801, 3);
        F::addLesson(801, 80101, F::now() + 3 * 3600, 1, 3);
    }
    // The tab of a single lesson is stored under the Course type, the same id that its open
    // request uses. It has to be set before the click, which reads it.
    ContactsEngine::instance()->setClusterTabItem(
        ClusterID(id.id(), id.type() == ClusterType::SingleLessonCourse ? ClusterType::Course : id.type()), storedTab);
    show();
    BusLog bus;
    const QModelIndex index = rowOf(id);
    QVERIFY(index.isValid());
    // The places in numbers, for a row 330 px wide: the enter button is hit at x = 330 - 58 = 272
    // and y = 96, where 38 is half of its 76 px. The task band is hit at y = 162, which is 30 px
    // below its start at 132. A click at y = 30 stays in the contact band.
    const int width = view()->visualRect(index).width();
    // Row 0: its content starts 4 px down; the lesson band follows the contact band, the task
    // band the lesson band; enter buttons are the right 76 px of a lesson band.
    const QPoint at = place == QLatin1String("task band") ? QPoint(60, 4 + 128 + 30)
        : place == QLatin1String("enter button")          ? QPoint(width - 10 - 10 - 38, 4 + 64 + 28)
                                                          : QPoint(60, 30);
    click(index, at);

    QCOMPARE(bus.texts, requests);
    QCOMPARE(selected(), requests.isEmpty() ? QStringList() : QStringList{id.toString()});
    // The forward page is recorded only when a conversation is really opened, so a press on the
    // enter button must leave it empty.
    QCOMPARE(KivTrack::instance()->enterChatForwardPage(),
             requests.isEmpty() ? QString() : QStringLiteral("Nembrix首页"));
}

void TestChatListWidget::clickOnTheAddFriendsRow()
{
    F::addConversation(GroupA, F::now() - 60);
    show();
    BusLog bus;
    const QModelIndex tip = ChatListModel::instance()->index(1, 0);
    // The single conversation takes row 0 and the add-friends row follows it. Checking the type
    // first makes a wrong row order fail here and not as a puzzling click result.
    QCOMPARE(tip.data(ChatListRole::FakeSessionTypeRole).toInt(), int(FakeSessionType::AddFriendsTip));
    click(tip, QPoint(60, 30));
    QCOMPARE(bus.texts, QStringList{"menuAddContacts(,)"});
    // The row stands for no conversation, so a click asks for the contacts menu and must not
    // select it.
    QVERIFY(selected().isEmpty());
}

void TestChatListWidget::clickOpensTheClickedConversationWhateverMoved_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("requests");

    const QStringList opensB = {QStringLiteral("chatWith(2_502,0,0,0,0)"),
                                QStringLiteral("chatWithAndActive(2_502,0,0)")};
    QTest::newRow("a message lifts the last row above it") << "message" << opensB;
    QTest::newRow("a draft lifts the last row above it") << "draft" << opensB;
    QTest::newRow("a conversation added rebuilds the list") << "added" << opensB;
    // Once B is gone, its old row 1 belongs to C. Nothing may be opened then, least of all the
    // conversation that moved up.
    QTest::newRow("the clicked conversation is deleted") << "deleted" << QStringList();
}

void TestChatListWidget::clickOpensTheClickedConversationWhateverMoved()
{
    QFETCH(QString, change);
    QFETCH(QStringList, requests);
    // The ages put A, B and C in rows 0, 1 and 2. When C is lifted the order becomes C, A, B, so a
    // click that remembered row 1 would open A. A new conversation dated now pushes B from row 1
    // to row 2 in the same way.
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    F::addConversation(GroupC, F::now() - 300);
    show();
    BusLog bus;
    const QModelIndex index = rowOf(GroupB);
    // The click is made by hand because click() settles straight away, which would leave no moment
    // in which to change the list.
    const QPoint pos = view()->visualRect(index).topLeft() + QPoint(60, 30);
    QCursor::setPos(view()->viewport()->mapToGlobal(pos));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    // Before the queued click runs, the list changes under it.
    if (change == QLatin1String("message")) {
        receiveNow(GroupC);
    } else if (change == QLatin1String("draft")) {
        // The fragment copies the content of the document, so this local document may go at the
        // end of the branch.
        QTextDocument draft;
        draft.setPlainText(QStringLiteral("later"));
        ChatListModel::instance()->setDraft(GroupC, QTextDocumentFragment(&draft));
    } else if (change == QLatin1String("added")) {
        F::addConversation(ClusterID(504, ClusterType::Group), F::now());
    } else {
        ChatEngine::instance()->removeSession(GroupB);
    }
    // Guards the test itself: if the list had kept its order, the comparisons below would succeed
    // without showing anything. The deleted conversation is let through, as it has no new row to
    // compare.
    QVERIFY2(rowOf(GroupB) != index || change == QLatin1String("deleted"), "the list did not move");
    F::settle();

    QCOMPARE(bus.texts, requests);
    QCOMPARE(selected(), requests.isEmpty() ? QStringList() : QStringList{GroupB.toString()});
}

void TestChatListWidget::secondClickOnTheOpenConversation_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("requests");
    // The open conversation is clicked a second time in both cases and only the visible page
    // differs. With the group page there is nothing left to do; with the one-to-one page both
    // requests, chatWith and chatWithAndActive, are sent again.
    QTest::newRow("the group page changes nothing") << int(MessageMainWidget::GroupChat) << 0;
    QTest::newRow("the one-to-one page is asked again") << int(MessageMainWidget::FriendChat) << 2;
}

void TestChatListWidget::secondClickOnTheOpenConversation()
{
    QFETCH(int, page);
    QFETCH(int, requests);
    F::addConversation(GroupA, F::now() - 60);
    show(true);
    click(rowOf(GroupA), QPoint(60, 30));
    // The page the messages page shows when the row is clicked again.
    m_main->setActiveItem(MessageMainWidget::ActiveItem(page), true);
    // Started after the first click, so the count covers the second one alone.
    BusLog bus;
    click(rowOf(GroupA), QPoint(60, 30));
    QCOMPARE(bus.texts.size(), requests);
    QCOMPARE(selected(), QStringList{"2_501"});
}

void TestChatListWidget::rowsWaitingForSyncAreNotOpened_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("withInfo");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("refreshes");
    // A click is refused only when three things meet: no cluster information, a pending sync, and
    // a row that is not a teacher of the school. The rows of the table drop one condition at a
    // time. Of the two refused kinds, only the course also asks the engine to refresh its
    // information.
    QTest::newRow("a course still to be synchronised") << Course << false << true << false << 1;
    QTest::newRow("a group still to be synchronised") << GroupA << false << true << false << 0;
    QTest::newRow("no information, nothing pending") << GroupA << false << false << true << 0;
    QTest::newRow("information already there") << GroupA << true << true << true << 0;
    QTest::newRow("a teacher of the school") << SchoolTeacher << false << true << true << 0;
}

void TestChatListWidget::rowsWaitingForSyncAreNotOpened()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, withInfo);
    QFETCH(bool, pending);
    QFETCH(bool, opened);
    QFETCH(int, refreshes);
    if (withInfo)
        F::addClusterInfo(id);
    ContactsEngine::instance()->setSyncPending(id, pending);
    // A teacher of the school gets no session here. That row appears through chatWith() on the
    // list, so it can be made only after show().
    if (id.type() != ClusterType::SchoolTeacher) {
        Session session(id);
        session.setMsgTime(F::now() - 60);
        ChatEngine::instance()->addSession(session);
    }
    show();
    if (id.type() == ClusterType::SchoolTeacher)
        m_list->chatWith(id, false);
    // chatWith() may have left the teacher selected. Clearing the selection makes sure that a
    // selected row afterwards comes from the click.
    m_list->clearSelection();
    BusLog bus;
    LogCapture log;
    click(rowOf(id), QPoint(60, 30));

    QCOMPARE(bus.texts.size(), opened ? 2 : 0);
    QCOMPARE(selected().size(), opened ? 1 : 0);
    // The id stands in quotes because Qt's debug stream puts them around a QString. An opened row
    // must leave no such line, a refused one exactly one.
    QCOMPARE(log.containing(QStringLiteral("waiting sync data: \"%1\"").arg(id.toString())).size(), opened ? 0 : 1);
    // The recorder is not cleared in this test, so the number also covers what building the list
    // caused.
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("refreshClusterInfo")), refreshes);
}

// ---- Keys ----

void TestChatListWidget::keysMoveTheSelection_data()
{
    QTest::addColumn<QString>("selectedBefore"); // "" for none
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened"); // "" when the key is passed on
    QTest::newRow("down without a selection opens the first row") << "" << int(Qt::Key_Down) << "2_501";
    QTest::newRow("up without a selection is passed on") << "" << int(Qt::Key_Up) << "";
    QTest::newRow("down from the first row") << "2_501" << int(Qt::Key_Down) << "2_502";
    QTest::newRow("up from the last row") << "2_503" << int(Qt::Key_Up) << "2_502";
    QTest::newRow("up on the first row is passed on") << "2_501" << int(Qt::Key_Up) << "";
    // Below the last conversation there is still the add-friends row. It is no conversation, so
    // Down does not stop on it and the key goes on to the probe.
    QTest::newRow("down on the last conversation is passed on") << "2_503" << int(Qt::Key_Down) << "";
}

void TestChatListWidget::keysMoveTheSelection()
{
    QFETCH(QString, selectedBefore);
    QFETCH(int, key);
    QFETCH(QString, opened);
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    F::addConversation(GroupC, F::now() - 300);
    show();
    // Comes before the BusLog, so that the requests checked below stem from the key alone.
    if (!selectedBefore.isEmpty())
        m_list->chatWith(ClusterID::fromString(selectedBefore), true);
    BusLog bus;
    // The local variable key hides the method of that name, hence the explicit this.
    this->key(Qt::Key(key));

    if (opened.isEmpty()) {
        QVERIFY(bus.texts.isEmpty());
        // A key that is passed on has to arrive exactly once, and the selection must stay as it
        // was. In the other branch the opposite holds: the list opens a row and the probe sees
        // nothing.
        QCOMPARE(m_probe->keys, QList<int>{key});
        QCOMPARE(selected(), selectedBefore.isEmpty() ? QStringList() : QStringList{selectedBefore});
    } else {
        QCOMPARE(bus.texts,
                 (QStringList{QStringLiteral("chatWith(%1,0,0,0,0)").arg(opened),
                              QStringLiteral("chatWithAndActive(%1,0,0)").arg(opened)}));
        QVERIFY(m_probe->keys.isEmpty());
        QCOMPARE(selected(), QStringList{opened});
    }
}

void TestChatListWidget::keysLeftAlone_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("a composer's editor holds text") << "composer text";
    QTest::newRow("a menu is open") << "menu";
    QTest::newRow("a modal dialog is open") << "modal";
    QTest::newRow("the search box shows its results") << "search";
    QTest::newRow("the list is hidden") << "hidden";
    QTest::newRow("a detached chat window is active") << "detached";
}

void TestChatListWidget::keysLeftAlone()
{
    QFETCH(QString, situation);
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    show();
    // With the first row selected and B below it, Down would open 2_502, as keysMoveTheSelection
    // shows. A selection that stays at 2_501 is therefore proof that the key was left alone.
    m_list->chatWith(GroupA, true);
    QTextEdit editor;
    ComposerKeys composer(&editor);
    QMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    // The dialog is a child of the window and a local object as well. It is destroyed at the end
    // of this function, before cleanup() deletes the window, and so is not deleted twice.
    QDialog dialog(m_window.get());
    QWidget detached;
    if (situation == QLatin1String("composer text")) {
        editor.setPlainText(QStringLiteral("Half a sentence"));
        // Of several filters on one object, Qt runs the one installed last first. The composer
        // thus marks the key before filters that were put on the application earlier look at it.
        qApp->installEventFilter(&composer);
    } else if (situation == QLatin1String("menu")) {
        menu.popup(QPoint(10, 10));
        QVERIFY(QApplication::activePopupWidget());
    } else if (situation == QLatin1String("modal")) {
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget());
    } else if (situation == QLatin1String("search")) {
        // Typing is done in the line edit inside the search widget, and the check after it
        // confirms that the results really are showing before the key is sent.
        QTest::keyClicks(m_list->findChild<SearchWidget *>()->findChild<QLineEdit *>(), QStringLiteral("Cl"));
        QVERIFY(m_list->findChild<SearchWidget *>()->isPopup());
    } else if (situation == QLatin1String("hidden")) {
        m_list->hide();
    } else {
        detached.show();
        QApplication::setActiveWindow(&detached);
        QVERIFY(QTest::qWaitForWindowActive(&detached));
    }
    BusLog bus;
    key(Qt::Key_Down);
    // Just the list's side is checked, no open request and the same selection. Where the key ends
    // up differs between the situations and is left open.
    QVERIFY(bus.texts.isEmpty());
    QCOMPARE(selected(), QStringList{"2_501"});
    // The filter was installed in one situation only; in the others this call has nothing to
    // remove.
    qApp->removeEventFilter(&composer);
}

void TestChatListWidget::keysOnTheGroupPage_data()
{
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<bool>("moved");
    QTest::newRow("on the chat") << 0 << true;
    QTest::newRow("on the course page") << 4 << true;
    // While the group page is showing, the stored tab of the selected group decides who gets the
    // key. With 0 or 4 the list moves from 2_501 to 2_502 and the probe gets nothing; with 2 the
    // selection stays and the probe receives the key.
    QTest::newRow("on another tab the key stays with it") << 2 << false;
}

void TestChatListWidget::keysOnTheGroupPage()
{
    QFETCH(int, storedTab);
    QFETCH(bool, moved);
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    ContactsEngine::instance()->setClusterTabItem(GroupA, storedTab);
    show(true);
    // Without the group page in front the stored tab would not be put to the test, so the page is
    // set before the conversation is selected and the key is sent.
    m_main->setActiveItem(MessageMainWidget::GroupChat, true);
    m_list->chatWith(GroupA, true);
    key(Qt::Key_Down);
    QCOMPARE(selected(), QStringList{moved ? "2_502" : "2_501"});
    QCOMPARE(m_probe->keys.size(), moved ? 0 : 1);
}

void TestChatListWidget::modelRequestsSelectAndScroll()
{
    // Group 700 + i is i + 1 minutes old, so 729 is the oldest at 30 minutes and stands last among
    // the conversations. Thirty rows don't fit into a window 900 px high, so selecting it has to
    // scroll the view.
    for (int i = 0; i < 30; ++i)
        F::addConversation(ClusterID(700 + quint64(i), ClusterType::Group), F::now() - 60 * uint(i + 1));
    show();
    const ClusterID far(729, ClusterType::Group);
    m_list->chatWith(far, true);
    QCOMPARE(selected(), QStringList{far.toString()});
    // visualRect() is in viewport coordinates and lies outside the viewport for a row that is
    // scrolled away. An overlap shows that at least part of the row can be seen.
    QVERIFY(view()->viewport()->rect().intersects(view()->visualRect(rowOf(far))));
    // Selecting a row must also tell the engine which chat is current. Only the last call counts,
    // since earlier ones may come from building the list.
    const QList<EngineCall> current = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat"));
    QCOMPARE(current.last().args.first().value<ClusterID>(), far);

    m_list->clearSelection();
    QVERIFY(selected().isEmpty());
    // A conversation without a row selects nothing; showing the current conversation in its
    // own window clears the selection too.
    m_list->chatWith(far, true);
    // GroupA was never added in this test, so it has no row. The selection of the earlier
    // conversation has to go and not linger.
    m_list->chatWith(GroupA, true);
    QVERIFY(selected().isEmpty());
    m_list->chatWith(far, true);
    QCOMPARE(selected(), QStringList{far.toString()});
    auto *bus = ImSignalObject::instance();
    emit bus->showSingleChat(far);
    F::settle();
    QVERIFY(selected().isEmpty());
}

// ---- Context menu ----

void TestChatListWidget::menuEntriesByRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("entries"); // empty: no menu shown
    const QStringList all = {"ID_ChatListWidget_StickChat", "ID_Chat_MessageFree", "ID_ChatList_Delete"};
    // A course with a lesson or with homework can't be deleted from the list, so this entry is
    // missing there.
    const QStringList kept = {"ID_ChatListWidget_StickChat", "ID_Chat_MessageFree"};
    QTest::newRow("questionnaire") << "questionnaire" << QStringList{"ID_ChatList_Delete"};
    QTest::newRow("a teacher of the school") << "school teacher" << QStringList{"ID_ChatList_Delete"};
    QTest::newRow("a group") << "group" << all;
    // The first two entries name the action that is possible now, so a pinned and muted group
    // offers to unpin and to allow notifications.
    QTest::newRow("a pinned, muted group")
        << "pinned muted group"
        << QStringList{"ID_ChatListWidget_UnstickChat", "ID_MeetingPersonInfo_UnMessageFree", "ID_ChatList_Delete"};
    QTest::newRow("the assistant") << "assistant" << all;
    QTest::newRow("a group the user left") << "left group" << QStringList{"ID_ChatList_Delete"};
    QTest::newRow("no cluster information") << "no info" << QStringList();
    QTest::newRow("no user configuration") << "no config" << QStringList();
    QTest::newRow("a course with a lesson") << "course with lesson" << kept;
    QTest::newRow("a course with homework") << "course with homework" << kept;
    // Two rules meet here: having left takes away pinning and muting, and homework takes away
    // deletion. Nothing remains, so no menu may open, not even an empty one.
    QTest::newRow("a course with homework the user left") << "left course with homework" << QStringList();
}

void TestChatListWidget::menuEntriesByRow()
{
    QFETCH(QString, row);
    QFETCH(QStringList, entries);
    ClusterID id = GroupA;
    if (row == QLatin1String("questionnaire")) {
        id = Questionnaire;
        // The questionnaire has no session; its row comes from the survey being set.
        SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), F::now() - 60, 0);
    } else if (row == QLatin1String("school teacher")) {
        id = SchoolTeacher;
    } else if (row == QLatin1String("group")) {
        F::addConversation(GroupA, F::now() - 60);
    } else if (row == QLatin1String("pinned muted group")) {
        F::addConversation(GroupA, F::now() - 60, true);
        F::addClusterInfo(GroupA, true, true);
    } else if (row == QLatin1String("assistant")) {
        id = Assistant;
        F::addConversation(Assistant, F::now() - 60);
    } else if (row == QLatin1String("left group")) {
        addOddConversation(GroupA, QStringLiteral("left"));
    } else if (row == QLatin1String("no info")) {
        addOddConversation(GroupA, QStringLiteral("none"));
    } else if (row == QLatin1String("no config")) {
        addOddConversation(GroupA, QStringLiteral("no config"));
    } else if (row == QLatin1String("course with lesson")) {
        id = Course;
        F::addConversation(Course, F::now() - 60);
        F::addCourse(601);
        F::addLesson(601, 60101, F::now() + 3600);
    } else {
        id = Course;
        // Both homework cases end up here. The left one differs in having settings but no member
        // record for the user.
        if (row.startsWith(QLatin1String("left")))
            addOddConversation(Course, QStringLiteral("left"));
        else
            F::addConversation(Course, F::now() - 60);
        HomeworkManager::instance()->setHasHomework(601, true);
    }
    show();
    if (id == SchoolTeacher)
        m_list->chatWith(id, false);
    // Must be in place before contextMenu(), which comes back only after the menu has been dealt
    // with. Afterwards the same object tells which menus were shown.
    ModalAnswerer answers;
    answers.answerMenu(QString());
    contextMenu(rowOf(id));
    const QList<KivModal::Asked> menus = answers.asked(KivModal::Kind::Menu);
    if (entries.isEmpty()) {
        QVERIFY(menus.isEmpty());
    } else {
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().what, QStringLiteral("KivMenuEx"));
        // Compares the entries together with their order.
        QCOMPARE(menus.first().choices, entries);
    }
}

void TestChatListWidget::menuActions_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("call"); // engine call with its arguments
    QTest::addColumn<bool>("rowStays");
    QTest::newRow("delete a group") << "group"
                                    << "ID_ChatList_Delete"
                                    << "removeSession(2_501)" << false;
    QTest::newRow("delete the questionnaire") << "questionnaire"
                                              << "ID_ChatList_Delete"
                                              << "SurveyManager::hide()" << false;
    // This row is not backed by the engine, so removing it makes no engine call at all.
    QTest::newRow("delete a teacher of the school") << "school teacher"
                                                    << "ID_ChatList_Delete"
                                                    << "" << false;
    // The second argument is the state before the switch. Pinning therefore passes false and
    // unpinning true.
    QTest::newRow("pin") << "group"
                         << "ID_ChatListWidget_StickChat"
                         << "switchMsgTop(2_501,false)" << true;
    QTest::newRow("unpin") << "pinned group"
                           << "ID_ChatListWidget_UnstickChat"
                           << "switchMsgTop(2_501,true)" << true;
    QTest::newRow("do not disturb") << "group"
                                    << "ID_Chat_MessageFree"
                                    << "switchMsgFree(2_501,false)" << true;
    QTest::newRow("allow notifications") << "pinned group"
                                         << "ID_MeetingPersonInfo_UnMessageFree"
                                         << "switchMsgFree(2_501,true)" << true;
}

void TestChatListWidget::menuActions()
{
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(QString, call);
    QFETCH(bool, rowStays);
    ClusterID id = GroupA;
    if (row == QLatin1String("questionnaire")) {
        id = Questionnaire;
        SurveyManager::instance()->setSurvey(QStringLiteral("Survey"), QString(), F::now() - 60, 0);
    } else if (row == QLatin1String("school teacher")) {
        id = SchoolTeacher;
    } else {
        const bool pinned = row == QLatin1String("pinned group");
        F::addConversation(GroupA, F::now() - 60, pinned);
        // One flag serves for both settings, so the "pinned group" is muted as well. That is why
        // the same row name is used to test allowing notifications.
        F::addClusterInfo(GroupA, pinned, pinned);
    }
    show();
    if (id == SchoolTeacher)
        m_list->chatWith(id, false);
    // Building the list and adding the teacher's row already make calls. Both recorders are
    // emptied so that those made by the menu entry are left.
    ChatEngine::instance()->recorder().clear();
    ContactsEngine::instance()->recorder().clear();
    ModalAnswerer answers;
    answers.answerMenu(entry);
    contextMenu(rowOf(id));
    F::settle();

    QStringList calls;
    // The calls are joined engine by engine and not in order of time. That is enough, because no
    // menu entry is expected to cause more than one of them.
    const QList<EngineCall> made =
        ChatEngine::instance()->recorder().calls() + ContactsEngine::instance()->recorder().calls();
    for (const EngineCall &engineCall : made) {
        // This call follows changes of the selection and says nothing about the chosen entry, so
        // it is left out of the comparison.
        if (engineCall.name == QLatin1String("setCurrentChat"))
            continue;
        QStringList args;
        for (const QVariant &arg : engineCall.args)
            args << arg.toString();
        calls << QStringLiteral("%1(%2)").arg(engineCall.name, args.join(QLatin1Char(',')));
    }
    QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(F::rowOf(ChatListModel::instance(), id) >= 0, rowStays);
    if (call.startsWith(QLatin1String("switch"))) {
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(GroupA);
        const bool now =
            call.startsWith(QLatin1String("switchMsgTop")) ? info->userConfig->isMsgTop : info->userConfig->isMsgFree;
        // The new state must be the reverse of the one passed. After switchMsgTop(2_501,false) the
        // text ends in "false)", so isMsgTop has to be true now.
        QCOMPARE(now, call.endsWith(QLatin1String("false)")));
    }
}

void TestChatListWidget::deletingClearsTheSelectionOfThatRowOnly()
{
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    F::addConversation(GroupC, F::now() - 300);
    show();
    m_list->chatWith(GroupA, true);
    ModalAnswerer answers;
    // The engine answers at once here; the row goes when it reports the deletion.
    answerMenuAfter([] {}, QStringLiteral("ID_ChatList_Delete"));
    contextMenu(rowOf(GroupB));
    QCOMPARE(selected(), QStringList{"2_501"});
    contextMenu(rowOf(GroupA));
    QVERIFY(selected().isEmpty());
    QCOMPARE(F::rows(ChatListModel::instance()), (QStringList{"2_503", "tip"}));
}

void TestChatListWidget::menuActsOnItsRowEvenWhenTheListMoves()
{
    F::addConversation(GroupA, F::now() - 100);
    F::addConversation(GroupB, F::now() - 200);
    F::addConversation(GroupC, F::now() - 300);
    show();
    // While the menu of the second row is open, a message moves the last conversation to the
    // top: the second row is now another conversation.
    answerMenuAfter(
        [] { receiveNow(GroupC); },
        QStringLiteral("ID_ChatList_Delete"));
    contextMenu(rowOf(GroupB));
    const QList<EngineCall> removed = ChatEngine::instance()->recorder().calls(QStringLiteral("removeSession"));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().args.first().value<ClusterID>(), GroupB);
}

void TestChatListWidget::pinningWithoutAMemberRecordDoesNothing()
{
    // The user must be a member when the menu opens, as otherwise it would hold no pin entry to
    // choose.
    addMembership(GroupA, false, ClusterMemberInfo::Student, false);
    show();
    // The user leaves the group while the menu is open.
    answerMenuAfter(
        [] {
            // Works on a copy, so the information the engine holds stays untouched until
            // addCluster() puts the changed one in its place.
            ClusterInfo info = *ContactsEngine::instance()->clusterInfo(GroupA);
            info.members.clear();
            ContactsEngine::instance()->addCluster(info);
        },
        QStringLiteral("ID_ChatListWidget_StickChat"));
    contextMenu(rowOf(GroupA));
    // Without a member record the entry has to stop early: neither the tracking event nor the call
    // to the engine may happen.
    QVERIFY(KivTrack::instance()->events(QStringLiteral("ChatSetTop")).isEmpty());
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("switchMsgTop")), 0);
}

void TestChatListWidget::chatSetTopProperties_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("friendly");
    QTest::addColumn<QVariantMap>("properties"); // empty: no event

    // is_open gives the state after the switch, so an unpinned conversation that gets pinned
    // reports true.
    auto props = [](const QString &school, bool open, const QString &chat, const QString &cls, const QString &role) {
        return QVariantMap{
            {"school_id", school}, {"is_open", open}, {"chat_type", chat}, {"class_id", cls}, {"class_role", role}};
    };
    QTest::newRow("pinning a course as a student")
        << Course << false << 1 << false << true << props("8", true, "群聊", "601", "学生");
    QTest::newRow("unpinning a course as an auditor")
        << Course << true << 2 << false << true << props("8", false, "群聊", "601", "旁听生");
    // The identity is 3, the same as for the teacher of the group below, yet the label differs:
    // being the owner outweighs the stored role.
    QTest::newRow("a course's owner is its head teacher")
        << Course << false << 3 << true << true << props("8", true, "群聊", "601", "班主任");
    // Only courses fill in the school and the chat type. A group leaves both empty but still
    // reports its id and the user's role.
    QTest::newRow("a group as a teacher")
        << GroupA << false << 3 << false << true << props("", true, "", "501", "教师");
    QTest::newRow("a friend") << Peer << false << 0 << false << true << props("", true, "单聊", "2001", "");
    // Same id and type as the friend above. The friendly flag alone turns the chat type from
    // one-to-one into temporary.
    QTest::newRow("somebody who is no friend")
        << Peer << false << 0 << false << false << props("", true, "临时会话", "2001", "");
    QTest::newRow("another role has no label")
        << GroupA << false << 4 << false << true << props("", true, "", "501", "");
    QTest::newRow("pinning the assistant")
        << Assistant << false << 0 << false << true << QVariantMap{{"chat_type", "官方号"}};
    // An empty map stands for no event. The switch itself must still reach the engine, which the
    // end of the test checks for every row.
    QTest::newRow("unpinning the assistant is not tracked") << Assistant << true << 0 << false << true << QVariantMap();
}

void TestChatListWidget::chatSetTopProperties()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, pinned);
    QFETCH(int, identity);
    QFETCH(bool, owner);
    QFETCH(bool, friendly);
    QFETCH(QVariantMap, properties);
    addMembership(id, pinned, identity, owner, friendly);
    show();
    ModalAnswerer answers;
    answers.answerMenu(pinned ? QStringLiteral("ID_ChatListWidget_UnstickChat")
                              : QStringLiteral("ID_ChatListWidget_StickChat"));
    contextMenu(rowOf(id));

    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ChatSetTop"));
    if (properties.isEmpty()) {
        QVERIFY(events.isEmpty());
    } else {
        QCOMPARE(events.size(), 1);
        QCOMPARE(QVariantMap(events.first().properties), properties);
    }
    // The engine is asked in every case, with the state before the switch.
    const QList<EngineCall> switched = ContactsEngine::instance()->recorder().calls(QStringLiteral("switchMsgTop"));
    QCOMPARE(switched.size(), 1);
    QCOMPARE(switched.first().args.at(1).toBool(), pinned);
}

// ---- Pages ----

void TestChatListWidget::blankPageWithoutRowsAndContacts()
{
    // While the user guidance runs, the list has no add-friends row.
    UserGuidanceHelper::getInstance()->setNeedProcess(true);
    show();
    auto *stack = m_list->findChild<QStackedWidget *>();
    // Makes sure the list is really empty. With the add-friends row present the blank page would
    // not be due.
    QCOMPARE(ChatListModel::instance()->rowCount(), 0);
    // The page is chosen at the first change of the counts only.
    QCOMPARE(stack->currentIndex(), 0);
    ContactsEngine::instance()->load(false);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("blankWidget"));
    QCOMPARE(stack->findChild<QLabel *>(QStringLiteral("blankWidgetDesc"))->text(),
             QStringLiteral("ID_ChatList_WelcomeNembrix"));

    // One contact brings the list back, and it goes again with the contact.
    F::addClusterInfo(GroupA);
    QCOMPARE(stack->currentIndex(), 0);
    // Removing the only contact leaves neither contacts nor rows, so the blank page returns.
    // Either one of the two is enough to keep it away.
    ContactsEngine::instance()->removeCluster(GroupA);
    QCOMPARE(stack->currentIndex(), 1);
    // So does one conversation, even without contacts.
    Session session(GroupB);
    session.setMsgTime(F::now());
    ChatEngine::instance()->addSession(session);
    QCOMPARE(stack->currentIndex(), 0);
}

void TestChatListWidget::loadingStripWhileSyncing()
{
    show();
    auto *strip = m_list->findChild<QWidget *>(QStringLiteral("widgetLoading"));
    auto *movie = m_list->findChild<QMovie *>();
    QVERIFY(!strip->isVisible());
    // Loading without a sync to wait for must not bring up the strip, even after the queued work
    // has run.
    ContactsEngine::instance()->load(false);
    F::settle();
    QVERIFY(!strip->isVisible());

    ContactsEngine::instance()->load(true);
    // Queued: the strip shows on the next turn.
    QVERIFY(!strip->isVisible());
    F::settle();
    QVERIFY(strip->isVisible());
    QCOMPARE(movie->state(), QMovie::Running);
    // The event marks the end of the sync, so it must not be there while the strip is still
    // showing.
    QVERIFY(KivTrack::instance()->events(QStringLiteral("HomeDataInitializationCompleted")).isEmpty());

    ContactsEngine::instance()->setSyncComplete(true);
    F::settle();
    QVERIFY(!strip->isVisible());
    QCOMPARE(movie->state(), QMovie::NotRunning);
    const QList<TrackEvent> done = KivTrack::instance()->events(QStringLiteral("HomeDataInitializationCompleted"));
    // Exactly one event for one finished sync, sent without properties. The movie stops together
    // with the strip and doesn't run on unseen.
    QCOMPARE(done.size(), 1);
    QVERIFY(done.first().properties.isEmpty());
}

void TestChatListWidget::partsCarryTheStyleSheetsNames()
{
    show();
    // The style sheet finds its widgets by object name. If a name changed in the code alone, the
    // styles would be lost without any error, so the names are pinned down here.
    QVERIFY(m_list->styleSheet().contains(QStringLiteral("#leftChatListView")));
    for (const char *name : {"leftChatListView", "widgetLoading", "labelLoadingDesc", "blankWidget", "blankWidgetImage",
                             "blankWidgetDesc"})
        QVERIFY2(m_list->findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(m_list->findChild<QLabel *>(QStringLiteral("labelLoadingDesc"))->text(),
             QStringLiteral("ID_ChatList_InTheCharge"));
    QCOMPARE(m_list->findChild<QLabel *>(QStringLiteral("blankWidgetImage"))->height(), 38);
    QCOMPARE(m_list->findChild<StartWidget *>()->height(), 72);
}

// ---- Requests of the delegate ----

void TestChatListWidget::enterClassroomStartsIt()
{
    F::addCourse(601);
    // A course and a lesson ten minutes ahead are enough for a row with a lesson band and its
    // enter button.
    F::addLesson(601, 60101, F::now() + 600);
    show();
    QStringList started;
    connect(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom, this,
            [&started](quint64 school, quint64 cls, quint64 course, RoomType type, bool flag1, const QString &name,
                       QSharedPointer<OpaqueCommonPod> pod, bool flag2) {
                started << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                               .arg(school)
                               .arg(cls)
                               .arg(course)
                               .arg(int(type))
                               .arg(flag1)
                               .arg(name)
                               .arg(pod.isNull())
                               .arg(flag2);
            });
    BusLog bus;
    const QModelIndex index = rowOf(Course);
    // The same place as "enter button" in clickOpens: the middle of the button, 96 px below the
    // top of row 0.
    click(index, QPoint(view()->visualRect(index).width() - 10 - 10 - 38, 4 + 64 + 28));
    // Read in order: school 1, the lesson's id 60101, course 601, room type 3, first flag off, an
    // empty name, a null pod shown as 1, second flag on. The log of open requests must stay empty,
    // as the button doesn't open the conversation.
    QCOMPARE(started, QStringList{"1,60101,601,3,0,,1,1"});
    QVERIFY(bus.texts.isEmpty());
}

void TestChatListWidget::homeworkAndExamRequests()
{
    show();
    QStringList requests;
    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::openHomework, this,
            [&requests](quint64 id, quint64 a, quint64 b, const QString &query) {
                requests << QStringLiteral("openHomework(%1,%2,%3,%4)").arg(id).arg(a).arg(b).arg(query);
            });
    connect(bus, &ImSignalObject::openExam, this, [&requests](quint64 id, quint64 a, quint64 b) {
        requests << QStringLiteral("openExam(%1,%2,%3)").arg(id).arg(a).arg(b);
    });
    auto entity = std::make_shared<HomeworkEntity>();
    entity->id = 601;
    entity->homeworkId = 11;
    entity->lessonId = 12;
    // The summary has no homework or lesson id, so its request carries 0 for both:
    // openHomework(602,0,0,).
    auto summary = std::make_shared<HomeworkSummary>();
    summary->id = 602;
    auto exam = std::make_shared<ExamInfo>();
    exam->clusterId = 603;
    exam->examId = 21;
    exam->paperId = 22;
    // Reached through the meta-object, as the delegate's signals would.
    QMetaObject::invokeMethod(m_list, "onEnterHomework", Q_ARG(HomeworkInfoPtr, entity));
    // Both kinds travel as the common HomeworkInfoPtr, so the receiving slot has to find out for
    // itself which one it was given.
    QMetaObject::invokeMethod(m_list, "onEnterHomework", Q_ARG(HomeworkInfoPtr, summary));
    // A null pointer must be ignored. Of the five invocations, the two null ones add nothing,
    // which leaves three requests in the comparison below.
    QMetaObject::invokeMethod(m_list, "onEnterHomework", Q_ARG(HomeworkInfoPtr, HomeworkInfoPtr()));
    QMetaObject::invokeMethod(m_list, "onEnterExam", Q_ARG(ExamInfoPtr, exam));
    QMetaObject::invokeMethod(m_list, "onEnterExam", Q_ARG(ExamInfoPtr, ExamInfoPtr()));
    QCOMPARE(requests, (QStringList{"openHomework(601,11,12,)", "openHomework(602,0,0,)", "openExam(603,21,22)"}));
}

void TestChatListWidget::hidingEmptiesTheSearchBox()
{
    show();
    auto *search = m_list->findChild<SearchWidget *>();
    QTest::keyClicks(search->findChild<QLineEdit *>(), QStringLiteral("Amara"));
    QVERIFY(search->isPopup());
    // Hiding the list has to empty the text and close the results too; otherwise the old search
    // would be back at the next show.
    m_list->hide();
    QVERIFY(search->text().isEmpty());
    QVERIFY(!search->isPopup());
}

void TestChatListWidget::closingReleasesTheModel()
{
    show();
    // A QPointer turns null when its object is deleted, so the end of the model can be seen
    // without asking for the instance again.
    QPointer<ChatListModel> model = ChatListModel::instance();
    m_window.reset();
    // No event loop runs at this point, so objects handed to deleteLater() would still be alive.
    // This carries out the pending deletions at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!model);
}

// Creates the application object and runs the test class. The include after it is needed because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestChatListWidget)
#include "tst_chatlistwidget.moc"
