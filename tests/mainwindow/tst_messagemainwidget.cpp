// The messages page: its first pages, the width the host gives and the pin of the conversation
// left.
#include "EngineFixture.h"
#include "MainWindowFixture.h"

#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/messageview/MessageStickWidget.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivChat/web/HelpWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivWebControl/KivWebView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QSplitter>
#include <QStackedWidget>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

// Runs the whole messages page, driven by the window size the host publishes, by conversations
// being opened and by bus signals. Much of it happens a turn of the event loop later, so the cases
// either call settle() or wait with QTRY_VERIFY before they look.
class TestMessageMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnTheHelpPage();
    void listWidthFromTheHost_data();
    void listWidthFromTheHost();
    void pinOfTheConversationLeftGoes();
    void homepagePopUpsOnePerClass();
};

void TestMessageMainWidget::init()
{
    MainWindowFixture::addSchool();
}

void TestMessageMainWidget::cleanup()
{
    // The property sits on the application and outlives the case. An invalid QVariant removes it,
    // so the next page does not start with this width.
    qApp->setProperty("ImStackedSize", QVariant());
}

void TestMessageMainWidget::startsOnTheHelpPage()
{
    MessageMainWidget main;
    QCOMPARE(main.getCurrentActiveItem(), Shown::Help);
    QVERIFY(main.findChild<HelpWidget *>());
    // Checked before the event loop runs; settle() below is what lets the group page come into
    // being.
    QVERIFY(!main.findChild<GroupChatWidget *>());
    // The group page is made a turn later, without being shown.
    settle();
    QVERIFY(main.findChild<GroupChatWidget *>());
    QCOMPARE(main.getCurrentActiveItem(), Shown::Help);
    // The stack is reached through the parent of the help page. Two pages in it, with the help
    // page current, show that the group page was added without taking over.
    auto *stack = qobject_cast<QStackedWidget *>(main.findChild<HelpWidget *>()->parentWidget());
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->currentWidget(), main.findChild<HelpWidget *>());
}

// The list keeps 330 and the conversation takes the rest: 1200 - 330 = 870 and 1000 - 330 = 670.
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
    // Set before the page is built, so that the page can find the host's size from the start.
    qApp->setProperty("ImStackedSize", QSize(width, 700));
    MessageMainWidget main;
    main.resize(width, 700);
    main.show();
    // The splitter has its real sizes only once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Looks at direct children only, so that a splitter inside one of the pages is not picked up
    // instead.
    auto *splitter = main.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(splitter->sizes(), sizes);
}

void TestMessageMainWidget::pinOfTheConversationLeftGoes()
{
    // The pin arrives before the page exists, so the bar has to take it from the engine when the
    // conversation opens.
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
    // The bar is the same widget as before, so its message is checked as well: returning must
    // bring back this conversation's pin.
    QCOMPARE(bar->msg()->msgID(), quint64(10002));
}

void TestMessageMainWidget::homepagePopUpsOnePerClass()
{
    // Declared outside the block so that it can still be asked once the messages page is gone.
    QPointer<ClusterHomepageWidget> popup;
    {
        CoreEngine::instance()->setBaseUrls(QStringLiteral("http://127.0.0.1:1/web"), QString());
        MessageMainWidget main;
        auto *bus = ImSignalObject::instance();
        const QString first = QStringLiteral("http://127.0.0.1:1/web/client/doc/1");
        emit bus->signalPopupClusterHomepage(Course, first);
        // A second request for the same class must not open another window, and the first address
        // stays loaded.
        emit bus->signalPopupClusterHomepage(Course, QStringLiteral("http://127.0.0.1:1/web/client/doc/2"));
        QList<ClusterHomepageWidget *> windows;
        // The pop-up is a window of its own, so it is looked for among the application's top-level
        // widgets and not inside the page.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *homepage = qobject_cast<ClusterHomepageWidget *>(window))
                windows << homepage;
        }
        QCOMPARE(windows.size(), 1);
        popup = windows.first();
        QCOMPARE(popup->displayType(), ClusterHomepageWidget::Popup);
        QCOMPARE(popup->getClusterId(), Course);
        QCOMPARE(popup->webView()->url(), QUrl(first));
        QVERIFY(popup->isVisible());

        emit bus->signalClusterHomepageTitleChanged(Group, QStringLiteral("Other"));
        emit bus->signalClusterHomepageTitleChanged(Course, QStringLiteral("Plan"));
        QCOMPARE(popup->title(), QStringLiteral("Plan"));
    }
    // The messages page closes its pop-ups when it goes.
    QTRY_VERIFY(popup.isNull());
}

QTEST_MAIN(TestMessageMainWidget)
#include "tst_messagemainwidget.moc"
