// The teaching plan of a group page: the menu of "btnTeachPlanOp", the import and export
// windows it opens through the process's manager, the tab following the user's permission and
// the teaching-plan page reloaded after an import into its course. The manager goes before the
// application object does (checked after the cases, in main).
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "MessageModelFixture.h"

#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/mainwindow/GroupTeachPlan.h>
#include <KivChat/mainwindow/TeachPlanOperateManager.h>
#include <KivChatEngine/NavigationViewPermisionManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourse/LMSCourseWidget.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivHomework/LMSBridge.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/CustomMenu.h>
#include <KivWidgets/KivHoverButton.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;

namespace {

// Splits the query first and decodes afterwards, so an encoded "&" inside a value stays part of
// it: "Art%20%26%20Craft" comes back as "Art & Craft". A repeated name keeps its last value, so
// the size of the map counts distinct names.
QMap<QString, QString> queryOf(const QString &address)
{
    QMap<QString, QString> out;
    for (const auto &item : QUrlQuery(QUrl(address)).queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// The bridge belongs to the process-wide manager and its recorder keeps calls from case to case.
// The list is therefore meaningful only because init() clears it.
QList<EngineCall> windows()
{
    return TeachPlanOperateManager::instance()->bridge()->recorder().calls(QStringLiteral("openSubWindow"));
}

} // namespace

// Covers the teaching plan on three levels: the static address and option builders, the manager
// that opens windows through its recorded bridge, and the page that reacts to bus signals. Only
// the cases about the page call make(), which prepares the class and its permission before the
// page opens it. The others run without a page. The manager is shared by all cases, so its
// recorded calls are cleared before each one.
class TestGroupTeachPlan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addresses_data();
    void addresses();
    void options();
    void menuOpensTheWindows_data();
    void menuOpensTheWindows();
    void noWindowWithoutTheClass();
    void menuToggledByClicks();
    void permission_data();
    void permission();
    void reloadAfterImport_data();
    void reloadAfterImport();

private:
    void make();
    KivHoverButton *opButton() const;
    LMSWebWidget *teachPlanView() const;

    std::unique_ptr<GroupPage> m_page;
};

void TestGroupTeachPlan::init()
{
    MessageModelFixture::addSchool();
    // Fixed base addresses make the start of an export address predictable, so addresses() can
    // compare it literally.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("https://web.kiv.example"), QStringLiteral("https://api.kiv.example"));
    TeachPlanOperateManager::instance()->bridge()->recorder().clear();
}

// Cases that never call make() leave the pointer null, and resetting it then does nothing.
void TestGroupTeachPlan::cleanup()
{
    m_page.reset();
}

// Puts the page where the user may see the teaching plan: a teacher of the class who is also
// listed among its viewers. The list is stored before the page is built, so the page finds the
// permission when it opens the class. permission() then takes it away or confirms it.
void TestGroupTeachPlan::make()
{
    addClass(Class, ClusterMemberInfo::Teacher);
    // This is a copy: the change counts only once updateCluster() hands it back. The pointer is
    // used without a check, so addClass() must have run first.
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Class, false);
    info.teachPlanViewers = {EngineFixture::MyUid};
    ContactsEngine::instance()->updateCluster(info);
    m_page = std::make_unique<GroupPage>();
    m_page->open(Class);
}

// The button is known by its accessible name, so the search goes through all buttons of that type.
// The callers use the result unchecked and need make() to have run.
KivHoverButton *TestGroupTeachPlan::opButton() const
{
    for (KivHoverButton *button : m_page->widget()->findChildren<KivHoverButton *>()) {
        if (button->accessibleName() == QLatin1String("btnTeachPlanOp"))
            return button;
    }
    return nullptr;
}

// The LMS course and the teaching plan share one widget class, and isLmsCourse() tells them apart.
// The result is null as long as no teaching-plan widget exists, so the tab has to be opened first.
LMSWebWidget *TestGroupTeachPlan::teachPlanView() const
{
    for (LMSCourseWidget *course : m_page->widget()->findChildren<LMSCourseWidget *>()) {
        if (!course->isLmsCourse())
            return course->getLMSWebWidget();
    }
    return nullptr;
}

// Apart from the plain one, the names hold characters that mean something in an address or in
// JSON, so a builder that pastes the name in as it is would lose or change part of it.
void TestGroupTeachPlan::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Class 8A";
    QTest::newRow("ampersand") << "Art & Craft";
    // Unencoded, this would be read as the class name "8A" followed by a second role parameter.
    QTest::newRow("a parameter's shape") << "8A&role=student";
    // Unencoded, the "#" would start the fragment and cut the name down to "Class ".
    QTest::newRow("hash") << "Class #2";
    QTest::newRow("quote") << "The \"best\" class";
    // The "%20" here is literal text and must not come back as a space, so its percent sign has to
    // be encoded itself. The "+" must stay a plus in the same way.
    QTest::newRow("everything") << "a&b #c \"d\" e=f+g%20";
}

// Builds both addresses, takes them apart with queryOf() and expects the name back unchanged, next
// to the fixed parameters.
void TestGroupTeachPlan::addresses()
{
    QFETCH(QString, name);
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so an id narrowed to int
    // on the way would show up as a different number.
    const QString exported = TeachPlanOperateManager::exportAddress(3000000000ull, name);
    QVERIFY(exported.startsWith("https://web.kiv.example/client/lms/desktop/save-to-quorvelin/activity-select?"));
    const QMap<QString, QString> exportQuery = queryOf(exported);
    QCOMPARE(exportQuery.value("className"), name);
    QCOMPARE(exportQuery.value("courseId"), QStringLiteral("3000000000"));
    QCOMPARE(exportQuery.value("classId"), QStringLiteral("3000000000"));
    QCOMPARE(exportQuery.value("role"), QStringLiteral("teacher"));
    QCOMPARE(exportQuery.value("from"), QStringLiteral("saveToQuorvelin"));
    QCOMPARE(exportQuery.value("isImSubWindow"), QStringLiteral("true"));
    // Counting the parameters catches what the single lookups cannot: a raw "Art & Craft" would
    // add a name " Craft" and make eight.
    QCOMPARE(exportQuery.size(), 7);
    // An empty fragment shows that a "#" in the name was encoded and cut nothing off.
    QVERIFY(QUrl(exported).fragment().isEmpty());

    const QString imported = TeachPlanOperateManager::importAddress(801, 31, name);
    // The import page lives on a domain of its own and does not depend on the base addresses set
    // in init().
    QVERIFY(imported.startsWith(QString::fromLatin1(KivUtils::QuorvelinDefaultDomain) + "/explore?"));
    const QMap<QString, QString> importQuery = queryOf(imported);
    QCOMPARE(importQuery.value("courseName"), name);
    QCOMPARE(importQuery.value("courseId"), QStringLiteral("801"));
    QCOMPARE(importQuery.value("schoolId"), QStringLiteral("31"));
    // The same user is a "manager" for the import but a "teacher" for the export.
    QCOMPARE(importQuery.value("role"), QStringLiteral("manager"));
    QCOMPARE(importQuery.value("createPortal"), QStringLiteral("6"));
    QCOMPARE(importQuery.size(), 7);
    QVERIFY(QUrl(imported).fragment().isEmpty());

    // The options carry the address whole, whatever it holds.
    const QJsonObject options = QJsonDocument::fromJson(
                                    QJsonDocument(TeachPlanOperateManager::exportOptions(exported)).toJson())
                                    .object();
    // The options reach the window as JSON text, so the address is compared after a round trip
    // through it, where a quote in the name would do damage if it were not escaped.
    QCOMPARE(options.value("url").toString(), exported);
    QCOMPARE(options.value("type").toString(), QStringLiteral("teachPlanOperate"));
}

// Whole objects are compared, so a missing key, an extra one or a changed type fails: the size is
// text, the title height a number. The two windows differ in size, title height and double-click
// handling, and each has one key that the other lacks.
void TestGroupTeachPlan::options()
{
    const QJsonObject exporting = TeachPlanOperateManager::exportOptions("A");
    QCOMPARE(exporting, (QJsonObject{{"size", "572*500"},
                                     {"windowModality", false},
                                     {"windowStretchable", true},
                                     {"titleHeight", 50},
                                     {"titleWidthCuts", 60},
                                     {"titleMargins", "100,250"},
                                     {"banDbclickSwitchNormalMax", true},
                                     {"type", "teachPlanOperate"},
                                     {"url", "A"},
                                     {"newUrl", ""}}));
    const QJsonObject importing = TeachPlanOperateManager::importOptions("B");
    QCOMPARE(importing, (QJsonObject{{"size", "1062*700"},
                                     {"windowModality", false},
                                     {"windowStretchable", true},
                                     {"titleHeight", 30},
                                     {"titleWidthCuts", 60},
                                     {"titleMargins", "100,250"},
                                     {"banDbclickSwitchNormalMax", false},
                                     {"type", "teachPlanOperate"},
                                     {"quorvelinTitleBar", QJsonObject()},
                                     {"url", "B"}}));
}

// "entry" is the position in the menu, "window" the key given to the bridge, and "operation" the
// value that the tracking event has to carry.
void TestGroupTeachPlan::menuOpensTheWindows_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("operation");
    QTest::newRow("import") << 0 << "TeachPlanImportFromQuorvelin" << QString::fromUtf8("导入");
    QTest::newRow("export") << 1 << "TeachPlanExportToQuorvelin" << QString::fromUtf8("导出");
}

// Follows one menu entry from the click on the button to the call recorded on the bridge and the
// tracking event.
void TestGroupTeachPlan::menuOpensTheWindows()
{
    QFETCH(int, entry);
    QFETCH(QString, window);
    QFETCH(QString, operation);
    make();
    opButton()->click();
    // The popup is fetched after the click because the button holds one only while the menu is
    // open, as menuToggledByClicks() shows.
    auto *menu = opButton()->popupWidget()->findChild<CustomMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    // The texts are compared as their ids, in menu order, so that entry 0 is surely the import and
    // entry 1 the export.
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("ID_TeachingPlanImportFromQuorvelin"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("ID_TeachingPlanExportToQuorvelin"));
    menu->actions().at(entry)->trigger();
    QCOMPARE(windows().size(), 1);
    const EngineCall call = windows().first();
    // The arguments arrive in this order: the options as JSON text, the window key, the school and
    // the class, with both ids as decimal text.
    QCOMPARE(call.args.at(1).toString(), window);
    const QJsonObject options = QJsonDocument::fromJson(call.args.at(0).toString().toUtf8()).object();
    const QString address = options.value("url").toString();
    // The name travels under a different parameter in each address: courseName for the import,
    // className for the export.
    QCOMPARE(queryOf(address).value(entry == 0 ? "courseName" : "className"), QStringLiteral("Class 8A"));
    QCOMPARE(call.args.at(2).toString(), QString::number(School));
    QCOMPARE(call.args.at(3).toString(), QString::number(Class.id()));
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("CourseImportExport"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value("operation_type").toString(), operation);
}

void TestGroupTeachPlan::noWindowWithoutTheClass()
{
    // No case adds class 999, so the manager has no name or school to build an address from and
    // must return without calling the bridge.
    TeachPlanOperateManager::instance()->openTeachPlanWindow(ClusterID(999, ClusterType::Course), 0);
    QVERIFY(windows().isEmpty());
}

// Clicks alternate between opening and closing. A closed menu is deleted and not kept hidden, so
// the third click has to bring up another one.
void TestGroupTeachPlan::menuToggledByClicks()
{
    make();
    KivHoverButton *button = opButton();
    // isVisibleTo() asks whether the button would show if the page did, so the check does not
    // depend on the page's window being on screen.
    QVERIFY(button->isVisibleTo(m_page->widget()));
    button->click();
    // A QPointer turns null when its widget is deleted, which is how the check after settle() can
    // tell deletion from mere hiding.
    QPointer<QWidget> menu = button->popupWidget();
    QVERIFY(menu && menu->isVisible());
    const QPoint expected = GroupTeachPlan::menuPos(button->mapToGlobal(button->pos()), menu->width());
    QCOMPARE(menu->pos(), expected);
    button->click();
    // The button lets go of the menu at once, while the widget itself may live until the event
    // loop has run.
    QVERIFY(!button->popupWidget());
    MessageModelFixture::settle();
    // Let go with the hiding: nothing of it stays.
    QVERIFY(!menu);
    button->click();
    QVERIFY(button->popupWidget() && button->popupWidget()->isVisible());
}

// "moved" lists the tabs the page asks for when the permission changes, and an empty list means
// that it stays put. Losing the permission moves the page only from the teaching-plan tab: to the
// LMS if a tab is stored for the class, to the chat if the stored value is 0.
void TestGroupTeachPlan::permission_data()
{
    QTest::addColumn<bool>("onTeachPlan");
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<int>("permission");
    QTest::addColumn<QVariantList>("moved");
    QTest::addColumn<bool>("tabShown");
    const int plan = int(GroupChatPageIndex::TeachingPlan);
    QTest::newRow("lost on its tab, a tab stored: to the LMS") << true << plan << 0
                                                               << QVariantList{int(GroupChatPageIndex::LmsCourse)}
                                                               << false;
    QTest::newRow("lost on its tab, no tab stored: to the chat") << true << 0 << 0
                                                                  << QVariantList{int(GroupChatPageIndex::Chat)} << false;
    QTest::newRow("lost on another tab") << false << 0 << 0 << QVariantList() << false;
    // Receiving the permission shows the tab but does not switch to it.
    QTest::newRow("given") << false << 0 << 1 << QVariantList() << true;
}

// The page leaves a lost tab by sending chatWithAndActive on the bus, so a spy on that signal sees
// where it wants to go.
void TestGroupTeachPlan::permission()
{
    QFETCH(bool, onTeachPlan);
    QFETCH(int, storedTab);
    QFETCH(int, permission);
    QFETCH(QVariantList, moved);
    QFETCH(bool, tabShown);
    make();
    if (onTeachPlan)
        m_page->button("btnTeachPlan")->click();
    // Written after the click, so that the row's value is the last one stored before the signal
    // arrives.
    ContactsEngine::instance()->setClusterTabItem(Class, storedTab);
    // Created only now, so that no switch made while the page was opening or during the click is
    // counted.
    QSignalSpy switches(ImSignalObject::instance(), &ImSignalObject::chatWithAndActive);
    auto *bus = ImSignalObject::instance();
    // Another class's change does nothing here.
    emit bus->signalSetTeachPlanVisible(Club, permission);
    QCOMPARE(switches.size(), 0);
    emit bus->signalSetTeachPlanVisible(Class, permission);
    QVariantList items;
    // Each recorded request must name this class; only then is its tab number collected for the
    // comparison.
    for (const QList<QVariant> &args : switches) {
        QCOMPARE(args.at(0).value<ClusterID>(), Class);
        items << args.at(1).toInt();
    }
    QCOMPARE(items, moved);
    QCOMPARE(m_page->button("btnTeachPlan")->isVisibleTo(m_page->widget()), tabShown);
}

// Only a finished import into the open course reloads the page. The id may be a number or text,
// and whatever cannot be read as course 801 has to be ignored without a reload.
void TestGroupTeachPlan::reloadAfterImport_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("its course") << "TeachPlanImportFromQuorvelin" << R"({"courseId":801})" << true;
    QTest::newRow("its course as text") << "TeachPlanImportFromQuorvelin" << R"({"courseId":"801"})" << true;
    QTest::newRow("another course") << "TeachPlanImportFromQuorvelin" << R"({"courseId":802})" << false;
    QTest::newRow("another window") << "TeachPlanExportToQuorvelin" << R"({"courseId":801})" << false;
    QTest::newRow("no course") << "TeachPlanImportFromQuorvelin" << R"({"id":801})" << false;
    QTest::newRow("not JSON") << "TeachPlanImportFromQuorvelin" << "{courseId:801" << false;
    QTest::newRow("not an object") << "TeachPlanImportFromQuorvelin" << "[801]" << false;
    // The sign must not be dropped: -801 is not course 801.
    QTest::newRow("a negative id") << "TeachPlanImportFromQuorvelin" << R"({"courseId":"-801"})" << false;
}

void TestGroupTeachPlan::reloadAfterImport()
{
    QFETCH(QString, key);
    QFETCH(QString, json);
    QFETCH(bool, reloaded);
    make();
    m_page->button("btnTeachPlan")->click();
    // Lets the load started by opening the tab happen first, so that it falls into the count taken
    // below.
    MessageModelFixture::settle();
    LMSWebWidget *view = teachPlanView();
    QVERIFY(view);
    // Only the difference counts: one more load if the page was reloaded, none otherwise.
    const int before = view->loads().size();
    auto *bus = ImSignalObject::instance();
    emit bus->signalWebCallback(key, json);
    QCOMPARE(view->loads().size() - before, reloaded ? 1 : 0);
}

// Written out in place of QTEST_MAIN because the last check has to run after the application
// object is gone. The inner block ends the application's life while main() can still report.
int main(int argc, char **argv)
{
    // Declared outside the block because the lambda writes to it while the application is being
    // destroyed.
    bool goneWithTheApplication = false;
    int result = 0;
    {
        QApplication app(argc, argv);
        TestGroupTeachPlan cases;
        result = QTest::qExec(&cases, argc, argv);
        // Connected after the cases and fired when the manager is destroyed. The flag turns true
        // only if the application object can still be reached at that moment; it stays false if
        // the manager goes later or not at all.
        QObject::connect(TeachPlanOperateManager::instance(), &QObject::destroyed,
                         [&goneWithTheApplication]() { goneWithTheApplication = QCoreApplication::instance() != nullptr; });
    }
    if (!goneWithTheApplication) {
        qWarning("FAIL: the teaching-plan manager outlived the application object");
        // A failure count from the cases is kept: 3 stays 3, and only a clean 0 becomes 1.
        return result == 0 ? 1 : result;
    }
    return result;
}

#include "tst_groupteachplan.moc"
