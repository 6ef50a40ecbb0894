// The page of assistant and official-account conversations.
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/mainwindow/AssistantChatWidget.h>
#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivProfileCards/AssistantInfoWidget.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace KivEngine;

namespace {

// The number is the user's own id, so the type alone marks this as an assistant conversation.
const ClusterID Account(EngineFixture::MyUid, ClusterType::Assistant);
const ClusterID OtherAccount(4242, ClusterType::Assistant);

} // namespace

// Each case, and each data row, gets a new page over a reset engine. The cases put records into
// the contacts engine, switch the page with chatWith and read the result from the header and the
// body's widgets.
class TestAssistantChatWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheProductsAccount();
    void showsTheAccountsNameAndTag_data();
    void showsTheAccountsNameAndTag();
    void followsRenamesOfTheShownAccountOnly_data();
    void followsRenamesOfTheShownAccountOnly();
    void aClickOnTheTitleOpensTheAccountsCard();

private:
    // Looked up at each call because init() replaces the page, and a kept pointer would dangle.
    ChatWidgetHeader *header() const { return m_page->findChild<ChatWidgetHeader *>(); }

    std::unique_ptr<AssistantChatWidget> m_page;
};

void TestAssistantChatWidget::init()
{
    // The engines are reset before the page is built, so its constructor cannot pick up records
    // from the case before.
    EngineFixture::reset();
    m_page = std::make_unique<AssistantChatWidget>();
    m_page->resize(800, 600);
    m_page->show();
}

void TestAssistantChatWidget::cleanup()
{
    m_page.reset();
    // The null receiver covers all objects of this thread: deletions queued with deleteLater while
    // the page went down are carried out before the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAssistantChatWidget::startsWithTheProductsAccount()
{
    QCOMPARE(header()->title(), QStringLiteral("Nembrix Assistant"));
    QCOMPARE(header()->height(), 60);
    // The header has a title before any conversation is open, so a title is no sign that the page
    // has an id.
    QVERIFY(m_page->clusterId().isEmpty());
}

void TestAssistantChatWidget::showsTheAccountsNameAndTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("a known account") << "Nembrix Helper" << true;
    // The empty title must replace the starting one; a page that kept "Nembrix Assistant" for an
    // unknown account would fail this row.
    QTest::newRow("no record: an empty title") << "" << false;
}

void TestAssistantChatWidget::showsTheAccountsNameAndTag()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    if (known)
        ContactsEngine::instance()->addCluster(ClusterBuilder(Account).named(name));
    // Set for both rows, known or not, because the menu bar is expected even without a cluster
    // record. The list has one entry, "Guide", with an empty second part, which gives the single
    // cell counted at the end.
    ContactsEngine::instance()->setAssistantMenu(Account, {{{QStringLiteral("Guide"), QStringLiteral("/g")}, {}}});
    m_page->chatWith(Account);
    QCOMPARE(header()->title(), name);
    QVERIFY(header()->findChild<QLabel *>(QStringLiteral("tagLabel"))->isVisible());
    QCOMPARE(m_page->clusterId(), Account);
    // The body switched: its model opens the account on the next turn, the menu bar stands in
    // the composer's place.
    auto *model = qobject_cast<ChatMsgViewModel *>(m_page->findChild<ChatMsgView *>()->model());
    QTRY_VERIFY(model->clusterID() == Account);
    QVERIFY(!m_page->findChild<ChatSendWidget *>()->isVisible());
    auto *bar = m_page->findChild<AssistantMenuWidget *>();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->cellCount(), 1);
}

void TestAssistantChatWidget::followsRenamesOfTheShownAccountOnly_data()
{
    QTest::addColumn<ClusterID>("renamed");
    QTest::addColumn<QString>("title");
    QTest::newRow("the shown account") << Account << "Nembrix Study Helper";
    QTest::newRow("another account") << OtherAccount << "Nembrix Helper";
    // Shares the shown account's number but not its type, so a page that compared numbers alone
    // would take the new name and fail.
    QTest::newRow("a group of the same number") << ClusterID(Account.id(), ClusterType::Group) << "Nembrix Helper";
}

void TestAssistantChatWidget::followsRenamesOfTheShownAccountOnly()
{
    QFETCH(ClusterID, renamed);
    QFETCH(QString, title);
    ContactsEngine::instance()->addCluster(ClusterBuilder(Account).named(QStringLiteral("Nembrix Helper")));
    m_page->chatWith(Account);
    // Adding a cluster under an id already known serves as the rename. When renamed is
    // OtherAccount, the new name goes to that record and the title must stay "Nembrix Helper".
    ContactsEngine::instance()->addCluster(ClusterBuilder(renamed).named(QStringLiteral("Nembrix Study Helper")));
    QCOMPARE(header()->title(), title);
}

void TestAssistantChatWidget::aClickOnTheTitleOpensTheAccountsCard()
{
    m_page->chatWith(Account);
    // Checked before the click, so the one call counted below comes from the click and not from
    // chatWith. The account has no record in this case, and the card is still expected.
    QVERIFY(AssistantInfoWidget::recorder().calls().isEmpty());
    // The title button is the header's first.
    header()->findChild<QPushButton *>()->click();
    const auto cards = AssistantInfoWidget::recorder().calls(QStringLiteral("showFloatWidget"));
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first().args.at(1).toInt(), 0);
}

// The runner finds the private slots through the meta-object and pairs each case with the _data
// slot of the same name. As the class is declared in a .cpp file, its moc output has to be
// included here.
QTEST_MAIN(TestAssistantChatWidget)
#include "tst_assistantchatwidget.moc"
