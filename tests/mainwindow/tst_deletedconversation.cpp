// A deleted conversation that the messages page shows: whatever its kind, its page lets it go
// and the blank page shows, unless the help page covers it (and then once it closes).
#include "EngineFixture.h"
#include "MainWindowFixture.h"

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

QTEST_MAIN(TestDeletedConversation)
#include "tst_deletedconversation.moc"
