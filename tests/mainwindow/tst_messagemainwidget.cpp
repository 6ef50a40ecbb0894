// The messages page: its first pages, the page each kind of conversation opens on, the width
// the host gives and the pin of the conversation left.
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/messagelist/MessageStickWidget.h>
#include <KivChat/web/HelpWidget.h>
#include <KivChatEngine/ChatEngine.h>

#include <QSplitter>
#include <QStackedWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

class TestMessageMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::addSchool(); }
    void cleanup() { qApp->setProperty("ImStackedSize", QVariant()); }

    void startsOnTheHelpPage();
    void pageByKind_data();
    void pageByKind();
    void listWidthFromTheHost_data();
    void listWidthFromTheHost();
    void pinOfTheConversationLeftGoes();
};

void TestMessageMainWidget::startsOnTheHelpPage()
{
    MessageMainWidget main;
    QCOMPARE(main.getCurrentActiveItem(), Shown::Help);
    QVERIFY(main.findChild<HelpWidget *>());
    QVERIFY(!main.findChild<GroupChatWidget *>());
    // The group page is made a turn later, without being shown.
    settle();
    QVERIFY(main.findChild<GroupChatWidget *>());
    QCOMPARE(main.getCurrentActiveItem(), Shown::Help);
    auto *stack = qobject_cast<QStackedWidget *>(main.findChild<HelpWidget *>()->parentWidget());
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->currentWidget(), main.findChild<HelpWidget *>());
}

void TestMessageMainWidget::pageByKind_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("named"); // by the one-to-one, group and assistant pages
    QTest::newRow("course") << Course << int(Shown::GroupChat) << QStringList{"", "0_701", ""};
    QTest::newRow("group") << Group << int(Shown::GroupChat) << QStringList{"", "2_601", ""};
    QTest::newRow("single lesson") << SingleLesson << int(Shown::GroupChat) << QStringList{"", "100_703", ""};
    QTest::newRow("one-to-one") << Friend << int(Shown::FriendChat) << QStringList{"1_2101", "", ""};
    QTest::newRow("questionnaire") << Questionnaire << int(Shown::FriendChat) << QStringList{"97_0", "", ""};
    QTest::newRow("teacher of the school") << SchoolTeacher << int(Shown::FriendChat) << QStringList{"98_2102", "", ""};
    QTest::newRow("official account") << Assistant << int(Shown::AssistantChat) << QStringList{"", "", "4_9000"};
}

void TestMessageMainWidget::pageByKind()
{
    QFETCH(ClusterID, id);
    QFETCH(int, page);
    QFETCH(QStringList, named);
    MainPage main;
    // Every conversation page exists and has shown something before.
    for (const ClusterID &before : {Assistant, Friend, OtherGroup}) {
        open(before);
        settle();
    }
    open(id);
    settle();
    QCOMPARE(int(main.widget()->getCurrentActiveItem()), page);
    // The other pages left theirs.
    QCOMPARE(main.named(), named);
}

void TestMessageMainWidget::listWidthFromTheHost_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("1200") << 1200 << QList<int>{330, 870};
    QTest::newRow("1000") << 1000 << QList<int>{330, 670};
}

void TestMessageMainWidget::listWidthFromTheHost()
{
    QFETCH(int, width);
    QFETCH(QList<int>, sizes);
    qApp->setProperty("ImStackedSize", QSize(width, 700));
    MessageMainWidget main;
    main.resize(width, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *splitter = main.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(splitter->sizes(), sizes);
}

void TestMessageMainWidget::pinOfTheConversationLeftGoes()
{
    ChatEngine::instance()->receivePin(Group, 10002, Peer, true);
    MainPage main;
    open(Group);
    settle();
    auto *bar = main.page<GroupChatWidget>()->findChild<MessageStickWidget *>();
    QTRY_VERIFY(bar->isVisible());
    open(OtherGroup);
    settle();
    QVERIFY(!bar->isVisible());
    open(Group);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->msg()->msgID(), quint64(10002));
}

QTEST_MAIN(TestMessageMainWidget)
#include "tst_messagemainwidget.moc"
