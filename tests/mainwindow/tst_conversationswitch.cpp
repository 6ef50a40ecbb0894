// Switching conversations on the messages page: drafts across a switch, re-entry, two requests
// in one turn and a deleted conversation that was shown.
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/messagelist/ChatMsgView.h>
#include <KivChat/messagelist/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

class TestConversationSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::addSchool(); }

    void draftsFollowTheSwitch();
    void reEntrySendsNothingTwice();
    void secondRequestInOneTurnWins();
    void deletedShownConversation_data();
    void deletedShownConversation();
};

void TestConversationSwitch::draftsFollowTheSwitch()
{
    MainPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(QStringLiteral("for the class"));
    open(Friend);
    settle();
    QVERIFY(main.editor()->toPlainText().isEmpty());
    main.editor()->setPlainText(QStringLiteral("for the friend"));
    open(Group);
    settle();
    QCOMPARE(main.editor()->toPlainText(), QStringLiteral("for the class"));
    ChatListModel *list = ChatListModel::instance();
    QVERIFY(list->draft(Group).isEmpty());
    QCOMPARE(list->draft(Friend).toPlainText(), QStringLiteral("for the friend"));
}

void TestConversationSwitch::reEntrySendsNothingTwice()
{
    MainPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(QStringLiteral("half a sentence"));
    KivTrack::instance()->clear();
    const int told = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).size();
    QSignalSpy active(ImSignalObject::instance(), &ImSignalObject::activeSubmodule);
    open(Group);
    settle();
    QCOMPARE(main.editor()->toPlainText(), QStringLiteral("half a sentence"));
    QVERIFY(KivTrack::instance()->events().isEmpty());
    QCOMPARE(ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).size(), told);
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.first().first().toInt(), 1);
    QVERIFY(ChatListModel::instance()->draft(Group).isEmpty());
}

void TestConversationSwitch::secondRequestInOneTurnWins()
{
    MainPage main;
    settle();
    open(Group);
    open(OtherGroup);
    settle();
    auto *group = main.page<GroupChatWidget>();
    QCOMPARE(group->clusterId(), OtherGroup);
    const auto *model = qobject_cast<ChatMsgViewModel *>(group->findChild<ChatMsgView *>()->model());
    QCOMPARE(model->clusterID(), OtherGroup);
    QCOMPARE(rows(model).filter(QStringLiteral("Text")), texts(10001, 10002));
}

void TestConversationSwitch::deletedShownConversation_data()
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

void TestConversationSwitch::deletedShownConversation()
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

QTEST_MAIN(TestConversationSwitch)
#include "tst_conversationswitch.moc"
