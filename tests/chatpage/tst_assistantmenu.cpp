// The menu bar of an official-account conversation and its pop-up.
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/chatpage/AssistantMenu.h>
#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivTrack.h>

#include <QAction>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace KivEngine;

namespace {

using Entry = AssistantMenuWidget::Entry;
using MenuInfo = AssistantMenuWidget::MenuInfo;

// Numbered from 0: subEntries(2) gives "Item 0" at "/help/item/0" and "Item 1" at "/help/item/1".
std::vector<Entry> subEntries(int n)
{
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i)
        entries.emplace_back(QStringLiteral("Item %1").arg(i), QStringLiteral("/help/item/%1").arg(i));
    return entries;
}

// Three cells: a direct link, an entry with seven sub-entries, an entry with two.
MenuInfo sampleMenu()
{
    // Each cell is a title and address pair followed by its sub-entries. Here a cell has either an
    // address or sub-entries, and the tests pick cell 0 for the link and cells 1 and 2 for the
    // pop-up.
    return {
        {{QStringLiteral("Guide"), QStringLiteral("/help/guide")}, {}},
        {{QStringLiteral("Services"), QString()}, subEntries(7)},
        {{QStringLiteral("More"), QString()}, subEntries(2)},
    };
}

// Sends the press as well as the release, both at the same point. The events go straight to the
// widget without hit testing, so a point outside it is delivered too.
void release(QWidget *widget, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// The pop-up open now, or null.
AssistantMenu *openPopup()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A closed pop-up is hidden at once but deleted later, so it can still be among the
        // top-level widgets; only a visible one counts as open.
        if (!top->isVisible())
            continue;
        if (auto *menu = top->findChild<AssistantMenu *>())
            return menu;
    }
    return nullptr;
}

using HelpCall = std::tuple<int, bool, QString, QString>;

QList<HelpCall> helpCalls(const QSignalSpy &spy)
{
    QList<HelpCall> calls;
    // One tuple per emission, in signal order. The widget type becomes an int, so a whole list can
    // be compared with one QCOMPARE.
    for (const QList<QVariant> &args : spy)
        calls.append(HelpCall(int(args.at(0).value<HelpWidgetType>()), args.at(1).toBool(), args.at(2).toString(),
                              args.at(3).toString()));
    return calls;
}

} // namespace

// The tests share only m_bar, which init() makes anew and cleanup() destroys around each test and
// data row.
class TestAssistantMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsThreeEntries();
    void cellsShareTheWidth_data();
    void cellsShareTheWidth();
    void aDirectEntryOpensItsAddress_data();
    void aDirectEntryOpensItsAddress();
    void anEntryWithSubEntriesOpensAPopupAboveTheBar();
    void aSubItemOpensItsAddressAndClosesThePopup();
    void aDisabledItemNeitherTriggersNorCloses();
    void aClickOutsideClosesThePopup();
    void aReleaseOffTheBarDoesNothing();
    void popupSize_data();
    void popupSize();
    void onlyElidedTitlesShowToolTips();

private:
    std::unique_ptr<AssistantMenuWidget> m_bar;
};

void TestAssistantMenu::init()
{
    EngineFixture::reset();
    m_bar = std::make_unique<AssistantMenuWidget>();
    m_bar->resize(600, 40);
    m_bar->setMenuInfo(sampleMenu());
    m_bar->show();
    // A failure here makes Qt Test skip the test itself, so no test runs against a bar that never
    // appeared.
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

void TestAssistantMenu::cleanup()
{
    // The bar is a top-level widget itself. It goes first, so the loop below does not meet an
    // object that the unique_ptr still owns.
    m_bar.reset();
    for (QWidget *top : QApplication::topLevelWidgets())
        delete top;
    // No event loop runs between tests, so pending deleteLater() calls are carried out here and do
    // not leak into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAssistantMenu::keepsThreeEntries()
{
    MenuInfo five = sampleMenu();
    five.push_back({{QStringLiteral("Fourth"), QStringLiteral("/4")}, {}});
    five.push_back({{QStringLiteral("Fifth"), QStringLiteral("/5")}, {}});
    m_bar->setMenuInfo(five);
    QCOMPARE(m_bar->cellCount(), 3);
    QCOMPARE(m_bar->menuInfo().size(), size_t(3));
    // "More" is the third entry, so the surplus is cut from the end.
    QCOMPARE(m_bar->menuInfo().back().first.first, QStringLiteral("More"));
    QCOMPARE(m_bar->toolTips().entries().size(), size_t(3));
    // An empty menu replaces the old cells. The grab after it has no check of its own: painting a
    // bar with no cells just has to get through.
    m_bar->setMenuInfo({});
    QCOMPARE(m_bar->cellCount(), 0);
    m_bar->grab();
}

void TestAssistantMenu::cellsShareTheWidth_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QList<int>>("rights");
    // QRect::right() is left + width - 1, so a cell filling 600 px ends at 599.
    QTest::newRow("one") << 1 << 600 << QList<int>{0} << QList<int>{599};
    // Neighbours share their border column: with 601 px the cells are 0 to 300 and 300 to 600,
    // each 301 px wide.
    QTest::newRow("two of an odd width") << 2 << 601 << QList<int>{0, 300} << QList<int>{300, 600};
    QTest::newRow("three") << 3 << 601 << QList<int>{0, 200, 400} << QList<int>{200, 400, 600};
}

void TestAssistantMenu::cellsShareTheWidth()
{
    QFETCH(int, cells);
    QFETCH(int, width);
    QFETCH(QList<int>, lefts);
    QFETCH(QList<int>, rights);
    MenuInfo menu = sampleMenu();
    // Keeps the first cells of the sample, so the row's count decides how many share the width.
    menu.resize(size_t(cells));
    m_bar->setMenuInfo(menu);
    // Resized after the menu was set, so the cells have to follow the new width.
    m_bar->resize(width, 40);
    for (int i = 0; i < cells; ++i) {
        QCOMPARE(m_bar->cellRect(i).left(), lefts.at(i));
        QCOMPARE(m_bar->cellRect(i).right(), rights.at(i));
        QCOMPARE(m_bar->cellRect(i).height(), 40);
    }
}

void TestAssistantMenu::aDirectEntryOpensItsAddress_data()
{
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<QString>("tracked");
    // Without a contact record the event carries this fallback in place of a name.
    QTest::newRow("no record of the account") << QString() << "ID_Assistant_DefaultName";
    QTest::newRow("the account's name") << "Nembrix Helper" << "Nembrix Helper";
}

void TestAssistantMenu::aDirectEntryOpensItsAddress()
{
    QFETCH(QString, accountName);
    QFETCH(QString, tracked);
    // The record must be in place before the click, since the tracked name is checked against it.
    if (!accountName.isEmpty())
        ContactsEngine::instance()->addCluster(
            ClusterBuilder(ClusterID(EngineFixture::MyUid, ClusterType::Assistant)).named(accountName));
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    release(m_bar.get(), m_bar->cellRect(0).center());
    // The address and the title both travel with the request, and the list admits exactly one
    // call.
    QCOMPARE(helpCalls(help), (QList<HelpCall>{HelpCall(0, true, QStringLiteral("/help/guide"), QStringLiteral("Guide"))}));
    QVERIFY(!openPopup());
    const auto events = KivTrack::instance()->events(QStringLiteral("ClickMenu"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value(QStringLiteral("official_account_name")).toString(), tracked);
    QCOMPARE(events.first().properties.value(QStringLiteral("object_name")).toString(), QStringLiteral("Guide"));
}

void TestAssistantMenu::anEntryWithSubEntriesOpensAPopupAboveTheBar()
{
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    release(m_bar.get(), m_bar->cellRect(1).center());
    // An entry with sub-entries asks for no help page on its own click.
    QCOMPARE(help.count(), 0);
    AssistantMenu *menu = openPopup();
    QVERIFY(menu);
    // The cell has seven sub-entries but the pop-up takes the first five, so the last action is
    // "Item 4".
    QCOMPARE(menu->actions().size(), 5);
    QCOMPARE(menu->actions().at(4)->text(), QStringLiteral("Item 4"));
    // 42 px are fixed and each item adds 38: 42 + 38 * 5 = 232.
    QCOMPARE(menu->sizeHint(), QSize(168, 42 + 38 * 5));
    // Centred over its cell and above the bar: its bottom shadow and a gap lie over the bar.
    QWidget *popup = menu->window();
    const QRect cell = m_bar->cellRect(1);
    // 160 + 24 = 184 is the width being centred. In a cell 200 px wide that leaves (200 - 184) / 2
    // = 8 px to the left of the pop-up.
    QCOMPARE(popup->x(), m_bar->mapToGlobal(cell.topLeft()).x() + (cell.width() - 160 - 24) / 2);
    // y + height is the first line below the pop-up, so it overlaps the top 24 px of the bar.
    QCOMPARE(popup->y() + popup->height(), m_bar->mapToGlobal(QPoint(0, 0)).y() + 24);
    // The click counts as the entry's.
    const auto events = KivTrack::instance()->events(QStringLiteral("ClickMenu"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value(QStringLiteral("object_name")).toString(), QStringLiteral("Services"));
}

void TestAssistantMenu::aSubItemOpensItsAddressAndClosesThePopup()
{
    release(m_bar.get(), m_bar->cellRect(1).center());
    // QPointer turns null when the menu is deleted, which is how the end of this test sees that it
    // is gone.
    QPointer<AssistantMenu> menu = openPopup();
    QVERIFY(menu);
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    // Hovering marks the item: the action under the pointer becomes checked and its neighbour
    // stays unchecked.
    QMouseEvent move(QEvent::MouseMove, menu->itemRect(2).center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    QVERIFY(menu->actions().at(2)->isChecked());
    QVERIFY(!menu->actions().at(1)->isChecked());
    release(menu, menu->itemRect(2).center());
    QCOMPARE(helpCalls(help),
             (QList<HelpCall>{HelpCall(0, true, QStringLiteral("/help/item/2"), QStringLiteral("Item 2"))}));
    const auto events = KivTrack::instance()->events(QStringLiteral("ClickMenu"));
    // Two events: the first from opening "Services", the second from the item.
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.last().properties.value(QStringLiteral("object_name")).toString(), QStringLiteral("Item 2"));
    // The pop-up, its measuring wrapper and its actions go.
    QVERIFY(!menu->window()->isVisible());
    // Counted while the pop-up is hidden but not yet deleted, so the difference below shows what
    // the deletion removes.
    const int topLevels = QApplication::topLevelWidgets().size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The second pass takes whatever deletion the first one left pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!menu);
    // Two top-level widgets go: the pop-up and its measuring wrapper.
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevels - 2);
}

void TestAssistantMenu::aDisabledItemNeitherTriggersNorCloses()
{
    release(m_bar.get(), m_bar->cellRect(1).center());
    QPointer<AssistantMenu> menu = openPopup();
    QVERIFY(menu);
    // Disabled after the pop-up opened, so the state must be looked at when the click arrives.
    menu->actions().at(1)->setEnabled(false);
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    QSignalSpy triggered(menu->actions().at(1), &QAction::triggered);
    release(menu, menu->itemRect(1).center());
    // Had the click scheduled the menu for deletion, this would carry it out and the QPointer
    // check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(menu);
    QVERIFY(menu->window()->isVisible());
    QCOMPARE(help.count(), 0);
    QCOMPARE(triggered.count(), 0);
    // The one event is from opening the pop-up; the disabled item adds none.
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("ClickMenu")).size(), 1);
}

void TestAssistantMenu::aClickOutsideClosesThePopup()
{
    release(m_bar.get(), m_bar->cellRect(2).center());
    QPointer<AssistantMenu> menu = openPopup();
    QVERIFY(menu);
    // Two sub-entries are below the limit of five, so both are there.
    QCOMPARE(menu->actions().size(), 2);
    // A click elsewhere hides the pop-up: it goes, without a trigger.
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    // Hiding the window directly takes the place of the outside click, and hiding alone must be
    // enough to have the menu deleted.
    menu->window()->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!menu);
    QCOMPARE(help.count(), 0);
}

void TestAssistantMenu::aReleaseOffTheBarDoesNothing()
{
    QSignalSpy help(ImSignalObject::instance(), &ImSignalObject::signalShowAssistantHelpWidget);
    // The bar is 600 by 40, so x 300 is within its width but y 80 lies below it: the height has to
    // be checked as well.
    release(m_bar.get(), QPoint(300, 80));
    QCOMPARE(help.count(), 0);
    QVERIFY(!openPopup());
    QVERIFY(KivTrack::instance()->events(QStringLiteral("ClickMenu")).isEmpty());
}

void TestAssistantMenu::popupSize_data()
{
    QTest::addColumn<int>("items");
    // Five is the most the pop-up took from the longer menu above.
    for (int n = 1; n <= 5; ++n)
        QTest::newRow(qPrintable(QStringLiteral("%1 items").arg(n))) << n;
}

void TestAssistantMenu::popupSize()
{
    QFETCH(int, items);
    auto *menu = new AssistantMenu;
    // The wrapper owns the menu; it adds 10 px on every side.
    const std::unique_ptr<QWidget> wrapper(menu->carpace(nullptr));
    QList<QAction *> actions;
    // The menu is the parent of the actions, so they are freed with it when the wrapper goes.
    for (int i = 0; i < items; ++i)
        actions.append(new QAction(QStringLiteral("Item %1").arg(i), menu));
    menu->addActions(actions);
    // One item gives 42 + 38 = 80 px and five give 232; the width stays 168.
    QCOMPARE(menu->sizeHint(), QSize(168, 42 + 38 * items));
    QCOMPARE(menu->toolTips().entries().size(), size_t(items));
    wrapper->adjustSize();
    // 10 px on both sides add 20 each way: one item makes the wrapper 188 by 100, five make it 188
    // by 252.
    QCOMPARE(wrapper->size(), QSize(168 + 20, 42 + 38 * items + 20));
}

void TestAssistantMenu::onlyElidedTitlesShowToolTips()
{
    const QString longTitle = QStringLiteral("A very long title of a menu entry that cannot fit its cell");
    m_bar->setMenuInfo({{{QStringLiteral("Short"), QStringLiteral("/a")}, {}}, {{longTitle, QStringLiteral("/b")}, {}}});
    // Paints the bar at once, so the entries are read after the new titles have been drawn.
    m_bar->grab();
    // A reference into the bar's own list, so the menu must not be set again while it is in use.
    const auto &entries = m_bar->toolTips().entries();
    QCOMPARE(entries.size(), size_t(2));
    QVERIFY(!entries[0].elided);
    QVERIFY(entries[1].elided);
    // The entry keeps the full title, not the cut one that is painted.
    QCOMPARE(entries[1].text, longTitle);

    QHelpEvent overShort(QEvent::ToolTip, entries[0].rect.center(), m_bar->mapToGlobal(entries[0].rect.center()));
    QApplication::sendEvent(m_bar.get(), &overShort);
    // The short title is tried first: the tooltip is shared by the whole application, and after
    // the long one its text would still be showing.
    QVERIFY(QToolTip::text().isEmpty());
    QHelpEvent overLong(QEvent::ToolTip, entries[1].rect.center(), m_bar->mapToGlobal(entries[1].rect.center()));
    QApplication::sendEvent(m_bar.get(), &overLong);
    QCOMPARE(QToolTip::text(), longTitle);
    // Takes the shared tooltip down so that it does not stay up after the test.
    QToolTip::hideText();
}

QTEST_MAIN(TestAssistantMenu)
#include "tst_assistantmenu.moc"
