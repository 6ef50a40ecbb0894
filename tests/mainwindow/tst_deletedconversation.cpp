// A deleted conversation that the messages page shows: whatever its kind, its page lets it go
// and the blank page shows, unless the help page covers it (and then once it closes).
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/FriendChatWidget.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/web/ClusterGroupImageViewer.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivUtils/KivTrack.h>

#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

class TestDeletedConversation : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void deletedShownConversation_data();
    void deletedShownConversation();
    void helpClosedOverDeletedConversation();
    void deletedConversationOpenedAgain_data();
    void deletedConversationOpenedAgain();
};

void TestDeletedConversation::init()
{
    MainWindowFixture::addSchool();
}

void TestDeletedConversation::deletedShownConversation_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<bool>("helpOnTop");
    QTest::addColumn<int>("shown");
    QTest::newRow("a group") << Group << false << int(Shown::Blank);
    QTest::newRow("a one-to-one conversation") << Friend << false << int(Shown::Blank);
    QTest::newRow("the questionnaire") << Questionnaire << false << int(Shown::Blank);
    QTest::newRow("a teacher of the school") << SchoolTeacher << false << int(Shown::Blank);
    QTest::newRow("an official account") << Assistant << false << int(Shown::Blank);
    QTest::newRow("under the help page") << Group << true << int(Shown::Help);
}

void TestDeletedConversation::deletedShownConversation()
{
    QFETCH(ClusterID, id);
    QFETCH(bool, helpOnTop);
    QFETCH(int, shown);
    MainPage main;
    open(id);
    settle();
    if (helpOnTop) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalHelpWidgetShow();
    }
    ChatEngine::instance()->removeSession(id);
    settle();
    QCOMPARE(int(main.widget()->getCurrentActiveItem()), shown);
    // Whatever its kind, the page that showed it lets it go.
    QCOMPARE(main.named(), QStringList({"", "", ""}));
    // Asked for again, it is a new switch.
    KivTrack::instance()->clear();
    addConversation(Group, QStringLiteral("conversation 601"), 0, true, {{EngineFixture::MyUid, 1}});
    open(Group);
    settle();
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("EnterChatPageView")).size(), 1);
}

void TestDeletedConversation::helpClosedOverDeletedConversation()
{
    MainPage main;
    open(Group);
    settle();
    auto *bus = ImSignalObject::instance();
    emit bus->signalHelpWidgetShow();
    ChatEngine::instance()->removeSession(Group);
    settle();
    // The help page covered a conversation that is gone: closing it shows the blank page.
    main.widget()->onHelpWidgetClose();
    QCOMPARE(int(main.widget()->getCurrentActiveItem()), int(Shown::Blank));
    QCOMPARE(main.named(), QStringList({"", "", ""}));
}

void TestDeletedConversation::deletedConversationOpenedAgain_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("title");
    QTest::newRow("a group") << Group << int(Shown::GroupChat) << "conversation 601";
    QTest::newRow("a course") << Course << int(Shown::GroupChat) << "conversation 701";
    QTest::newRow("a one-to-one conversation") << Friend << int(Shown::FriendChat) << "Amara Diallo";
}

void TestDeletedConversation::deletedConversationOpenedAgain()
{
    QFETCH(ClusterID, id);
    QFETCH(int, shown);
    QFETCH(QString, title);
    MainPage main;
    ChatEngine::instance()->removeSession(id);
    settle();
    QVERIFY(!ChatListModel::instance()->indexOfConversation(id).isValid());
    // Found again with the search box, which asks for it over the host bus.
    open(id);
    settle();
    QCOMPARE(int(main.widget()->getCurrentActiveItem()), shown);
    QWidget *page = shown == int(Shown::GroupChat) ? static_cast<QWidget *>(main.page<GroupChatWidget>())
                                                   : main.page<FriendChatWidget>();
    QVERIFY(page);
    // A course carries its name on its head-image panel, the others in the header.
    const auto *panel = page->findChild<ClusterGroupImageViewer *>();
    QCOMPARE(panel && panel->isVisible() ? panel->title() : page->findChild<ChatWidgetHeader *>()->title(), title);
    // Its own chat, not a stand-in page, and its row is back.
    QVERIFY(page->findChild<NewChatWidget *>()->isVisible());
    const QModelIndex row = ChatListModel::instance()->indexOfConversation(id);
    QVERIFY(row.isValid());
    QVERIFY(ChatEngine::instance()->session(id));
}

QTEST_MAIN(TestDeletedConversation)
#include "tst_deletedconversation.moc"
