// The two input modes of an official-account conversation: the menu bar and the composer in
// the lower pane, with their splitter sizes, the locked divider, the stored mode and the usage
// events; the details of an assistant card.
#include "ChatPageFixture.h"
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

namespace {

// The user's own assistant account.
const ClusterID Assistant(EngineFixture::MyUid, ClusterType::Assistant);
// Expected object_name values of the ClickMenu events: the first goes with a switch to the menu
// bar, the second with a switch to the composer.
const QString MenuBarObject = QString::fromUtf8("显示菜单栏");
const QString ComposerObject = QString::fromUtf8("显示对话框");

// Starts from a plain text row and overrides what makes it a card: both type fields, the JSON
// content and the sent status.
ChatMsg assistantCard(const ClusterID &id, quint64 msgID, ChatMsg::SentStatus state, const QJsonObject &content)
{
    ChatMsg msg = text(id, msgID, 9);
    msg.setType(ChatMsgType::Assistant);
    msg.setOriginnalType(ChatMsgType::Assistant);
    msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    msg.setSentStatus(state);
    return msg;
}

// Each map holds the properties of one event. switchesAreTracked() relies on the list being in the
// order of the switches.
QList<QMap<QString, QVariant>> clickMenus()
{
    return ChatPageFixture::events(QStringLiteral("ClickMenu"));
}

} // namespace

// QTest::addColumn and QFETCH carry the status inside a QVariant, which needs this declaration. It
// specializes a Qt template, so it must stand outside the unnamed namespace and before the first
// use.
Q_DECLARE_METATYPE(ChatMsg::SentStatus)

class TestAssistantModes : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row, so no row sees the page of another.
    void init();
    void cleanup();

    void openingShowsTheLockedBarWithoutWayBack();
    void modesSetPanesAndSizes_data();
    void modesSetPanesAndSizes();
    void aSwitchAndBackStoresOneEntry();
    void theBarShowsTheMenuAsItIsNow();
    void switchesAreTracked_data();
    void switchesAreTracked();
    void theNewestMessageStaysInSight_data();
    void theNewestMessageStaysInSight();
    void detailsOnlyFromASentCardOfTheAssistant_data();
    void detailsOnlyFromASentCardOfTheAssistant();

private:
    // The helpers look their widget up at each call, so none keeps a pointer into a page that
    // cleanup() has destroyed.
    ChatSendWidget *composer() const { return m_page->widget()->findChild<ChatSendWidget *>(); }
    QWidget *bar() const { return m_page->widget()->findChild<QWidget *>(QStringLiteral("AssistantMenuParent")); }
    QPushButton *wayBack() const
    {
        return m_page->widget()->findChild<QPushButton *>(QStringLiteral("showTextInputButton"));
    }
    QSplitter *splitter() const { return m_page->widget()->findChild<QSplitter *>(); }
    QScrollBar *scrollBar() const
    {
        return m_page->widget()->findChild<ChatMsgView *>()->verticalScrollBar();
    }
    // Emits the composer's own signal in its place, so what is tested is the page's reaction to
    // it: back to the menu bar.
    void hideComposer() { emit composer()->hideSendWidget(); }

    // Exists from init() to cleanup(). The helpers above dereference it unchecked and may be
    // called only in between.
    std::unique_ptr<ChatPageFixture::ChatPage> m_page;
};

void TestAssistantModes::init()
{
    // A choice a killed run left in this program's home must not meet the next run.
    KivSettings::instance()->clear();
    addSchool();
    // Registers the account under a name that the first row of switchesAreTracked() expects to
    // find in the events.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(Assistant).named(QStringLiteral("Helper")).member(EngineFixture::MyUid));
    ChatEngine::instance()->addSession(Session(Assistant));
    // Enough rows to make the view scroll, which theNewestMessageStaysInSight() needs. The ids
    // stop at 10040, so a test can add its own row as 10041.
    storeRun(Assistant, 10001, 10040);
    m_page = std::make_unique<ChatPageFixture::ChatPage>();
    m_page->open(Assistant);
}

void TestAssistantModes::cleanup()
{
    m_page.reset();
}

void TestAssistantModes::openingShowsTheLockedBarWithoutWayBack()
{
    QVERIFY(bar()->isVisible());
    QVERIFY(!composer()->isVisible());
    QVERIFY(!wayBack()->isVisible());
    // In a QSplitter, handle(1) is the divider between pane 0 and pane 1. Handle 0 lies before the
    // first pane and is hidden by Qt.
    QVERIFY(!splitter()->handle(1)->isEnabled());
    // value() instead of at() makes a missing second pane read as 0, which fails the comparison
    // instead of asserting.
    QCOMPARE(splitter()->sizes().value(1), 58);
    // Opening is not a choice of the user.
    QVERIFY(!KivSettings::instance()->value(QStringLiteral("AIbot")).isValid());
    QVERIFY(clickMenus().isEmpty());
}

// For the bar and for nothing, lowerPane is a height in pixels. For the composer, 156 is a share
// to be read against 544.
void TestAssistantModes::modesSetPanesAndSizes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("composerShown");
    QTest::addColumn<bool>("dividerMoves");
    QTest::addColumn<int>("lowerPane"); // -1: the splitter's height minus the message pane
    QTest::newRow("menu bar") << "bar" << true << false << false << 58;
    QTest::newRow("composer") << "composer" << false << true << true << 156;
    QTest::newRow("nothing") << "none" << false << false << true << 0;
}

void TestAssistantModes::modesSetPanesAndSizes()
{
    QFETCH(QString, mode);
    QFETCH(bool, barShown);
    QFETCH(bool, composerShown);
    QFETCH(bool, dividerMoves);
    QFETCH(int, lowerPane);
    NewChatWidget *page = m_page->widget();
    // From the composer, which unlocks the divider, except for the bar that locks it again.
    page->onShowSendTextEdit();
    // The composer row takes neither branch, as the call above has already brought the page into
    // its mode.
    if (mode == QLatin1String("bar"))
        hideComposer();
    else if (mode == QLatin1String("none"))
        page->onShowNone();
    QCOMPARE(bar()->isVisible(), barShown);
    QCOMPARE(composer()->isVisible(), composerShown);
    QCOMPARE(splitter()->handle(1)->isEnabled(), dividerMoves);
    // The way back is checked only together with the bar. The other two rows make no statement
    // about it.
    if (barShown)
        QVERIFY(wayBack()->isVisible());
    const QList<int> sizes = splitter()->sizes();
    if (mode == QLatin1String("composer")) {
        // The splitter shares its height in the proportion 544 : 156.
        QCOMPARE(sizes.value(1) * 544, sizes.value(0) * lowerPane);
    } else {
        QCOMPARE(sizes.value(1), lowerPane);
        // The two panes have to add up to the whole height, so the divider itself may take none of
        // it.
        QCOMPARE(sizes.value(0), splitter()->height() - lowerPane);
    }
}

// Two switches of one conversation must leave one entry: the second overwrites the mode of the
// first, 1 becoming 2, instead of appending.
void TestAssistantModes::aSwitchAndBackStoresOneEntry()
{
    hideComposer();
    // The setting is a string that holds a JSON array. Text that can't be parsed gives an empty
    // array and fails the size check below.
    const QJsonArray barStored =
        QJsonDocument::fromJson(KivSettings::instance()->value(QStringLiteral("AIbot")).toString().toUtf8()).array();
    QCOMPARE(barStored.size(), 1);
    QCOMPARE(barStored.at(0).toObject().value(QStringLiteral("mode")).toInt(), 1);
    QTest::mouseClick(wayBack(), Qt::LeftButton);
    const QString stored = KivSettings::instance()->value(QStringLiteral("AIbot")).toString();
    // Compares the raw text, so the form counts too: compact, keys in sorted order, the mode as a
    // number and the uid as a string.
    QCOMPARE(stored, QStringLiteral(R"([{"mode":2,"uid":"1000"}])"));
}

// Covers two moments at which the bar must take up a changed menu: opening the conversation and
// returning from the composer.
void TestAssistantModes::theBarShowsTheMenuAsItIsNow()
{
    // Makes a top-level entry whose link ends in its title, with an empty list of entries below
    // it.
    const auto entry = [](const QString &title) {
        return std::make_pair(AssistantMenuEntry{title, QStringLiteral("https://help.example/") + title},
                              std::vector<AssistantMenuEntry>());
    };
    auto *contacts = ContactsEngine::instance();
    contacts->setAssistantMenu(Assistant, {entry(QStringLiteral("a"))});
    // The assistant is already open since init(). Going through another conversation makes the
    // second call a real opening.
    m_page->open(Group);
    m_page->open(Assistant);
    auto *menu = m_page->widget()->findChild<AssistantMenuWidget *>();
    QCOMPARE(menu->cellCount(), 1);
    m_page->widget()->onShowSendTextEdit();
    // The menu grows while the composer is showing, so the count of 2 can only be reached if the
    // way back to the bar takes up the new menu.
    contacts->setAssistantMenu(Assistant, {entry(QStringLiteral("a")), entry(QStringLiteral("b"))});
    hideComposer();
    QCOMPARE(menu->cellCount(), 2);
}

void TestAssistantModes::switchesAreTracked_data()
{
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<QString>("tracked");
    QTest::newRow("the account's name") << "Helper"
                                        << "Helper";
    // An account without a name is tracked under this text, not under an empty string.
    QTest::newRow("a nameless account") << QString() << "ID_Assistant_DefaultName";
}

void TestAssistantModes::switchesAreTracked()
{
    QFETCH(QString, accountName);
    QFETCH(QString, tracked);
    // Registers the account again after the page has opened, so the nameless row passes only if
    // the event doesn't use the name known at opening.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Assistant).named(accountName).member(EngineFixture::MyUid));
    hideComposer();
    QTest::mouseClick(wayBack(), Qt::LeftButton);
    const QList<QMap<QString, QVariant>> events = clickMenus();
    // One event for each switch and none for the opening in init().
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value(QStringLiteral("object_name")).toString(), MenuBarObject);
    QCOMPARE(events.at(1).value(QStringLiteral("object_name")).toString(), ComposerObject);
    for (const auto &event : events)
        QCOMPARE(event.value(QStringLiteral("official_account_name")).toString(), tracked);
}

void TestAssistantModes::theNewestMessageStaysInSight_data()
{
    QTest::addColumn<bool>("atBottom");
    QTest::newRow("at the bottom: kept there") << true;
    QTest::newRow("scrolled up: left alone") << false;
}

// The composer takes more height than the bar, so the message view shrinks. A reader at the end
// must stay there, and one further up must not be moved.
void TestAssistantModes::theNewestMessageStaysInSight()
{
    QFETCH(bool, atBottom);
    hideComposer();
    settle();
    QScrollBar *scroll = scrollBar();
    // Makes sure that 100 is a position well away from the end. With a short range setValue()
    // would clamp it and both rows would test the same.
    QVERIFY(scroll->maximum() > 200);
    const int before = atBottom ? scroll->maximum() : 100;
    scroll->setValue(before);
    QTest::mouseClick(wayBack(), Qt::LeftButton);
    // The maximum is read again, because a lower view has a longer scroll range and the value from
    // before the switch no longer marks the end.
    if (atBottom)
        QCOMPARE(scroll->value(), scroll->maximum());
    else
        QCOMPARE(scroll->value(), before);
}

// Details open when three things hold together: the row is a card, it is sent, and it lies in the
// assistant's conversation. Missing fields don't prevent it.
void TestAssistantModes::detailsOnlyFromASentCardOfTheAssistant_data()
{
    QTest::addColumn<bool>("inAssistant");
    QTest::addColumn<bool>("card");
    QTest::addColumn<ChatMsg::SentStatus>("state");
    QTest::addColumn<bool>("withFields");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a sent card") << true << true << ChatMsg::Sent << true << true;
    QTest::newRow("a sent card without link or title") << true << true << ChatMsg::Sent << false << true;
    QTest::newRow("a card being sent") << true << true << ChatMsg::Sending << true << false;
    QTest::newRow("a failed card") << true << true << ChatMsg::SendFailed << true << false;
    QTest::newRow("a text row") << true << false << ChatMsg::Sent << true << false;
    QTest::newRow("a card forwarded into a group") << false << true << ChatMsg::Sent << true << false;
}

void TestAssistantModes::detailsOnlyFromASentCardOfTheAssistant()
{
    QFETCH(bool, inAssistant);
    QFETCH(bool, card);
    QFETCH(ChatMsg::SentStatus, state);
    QFETCH(bool, withFields);
    QFETCH(bool, opened);
    const ClusterID id = inAssistant ? Assistant : Group;
    QJsonObject content;
    // The link carries quotes and a query, to show that it reaches the signal unchanged.
    if (withFields)
        content = {{QStringLiteral("linkUrl"), QStringLiteral("https://help.example/a?x='1'")},
                   {QStringLiteral("title"), QStringLiteral("How to")}};
    content.insert(QStringLiteral("type"), 1);
    // The text row ignores the content built above. Its status is set below like that of the card.
    ChatMsg msg = card ? assistantCard(id, 10041, state, content) : text(id, 10041);
    msg.setSentStatus(state);
    store(msg);
    // The message is stored behind the page's back, so the page leaves the assistant and opens the
    // conversation anew to load it.
    m_page->open(Group);
    m_page->open(id);
    // Created after the opening, so it counts only what the request below causes.
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    m_page->ask(10041, ChatItemModelRole::ViewAssistantDetailsRole);
    QCOMPARE(help.count(), opened ? 1 : 0);
    if (!opened)
        return;
    const QList<QVariant> args = help.takeFirst();
    QCOMPARE(args.at(0).value<HelpWidgetType>(), HelpWidgetType::Home);
    QCOMPARE(args.at(1).toBool(), true);
    // Without the fields the signal still comes, with empty texts. A null QString compares equal
    // to an empty one.
    QCOMPARE(args.at(2).toString(), withFields ? QStringLiteral("https://help.example/a?x='1'") : QString());
    QCOMPARE(args.at(3).toString(), withFields ? QStringLiteral("How to") : QString());
}

QTEST_MAIN(TestAssistantModes)
#include "tst_assistantmodes.moc"
