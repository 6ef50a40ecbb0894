// The class-files page: the course resource page with its two bridges, the storage state it
// passes on, the refresh and reconnection rules and the school banner for teachers.
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/web/ClusterCloudDiskWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudDiskBridge.h>
#include <KivCommon/GroupBridge.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/AbnormalInfoDisplayWidget.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using EngineFixture::MyUid;

namespace {

const ClusterID Class5(5, ClusterType::Course);
const QUrl CoursePage(QStringLiteral("http://127.0.0.1:1/web/client/cloud/resource/course"));

// The two engines hold different parts of the class. ChatEngine gets the session that a reset of
// the page needs, and ContactsEngine gets the school and the user's own identity, on which the
// banner depends. The school is fixed at 7, so the banner rows below are written against that
// number.
void addClass(int identity)
{
    ChatEngine::instance()->addSession(Session(Class5));
    ContactsEngine::instance()->addCluster(ClusterBuilder(Class5).named(QStringLiteral("Class 5")).school(7).member(MyUid, identity));
}

// What reached the page's updateStorageState, oldest first.
QList<QJsonObject> storageStates(const KivWebView *view)
{
    // The recorder keeps the page's callJs calls as name and argument text. The text is parsed
    // here, so a comparison does not depend on key order or spacing. Text that is no JSON object
    // still counts as a state, but as an empty one.
    QList<QJsonObject> states;
    for (const EngineCall &call : view->recorder().calls(QStringLiteral("callJs"))) {
        if (call.args.value(0).toString() == QLatin1String("updateStorageState"))
            states << QJsonDocument::fromJson(call.args.value(1).toString().toUtf8()).object();
    }
    return states;
}

// Builds one storage notice. The texts, colours and serviceType are fixed because theBanner() and
// the tracking checks compare against them; only what changes the page's decision is a parameter.
SchoolInfoAbnormalManager::Abnormal abnormal(int type, bool animate = true, const QString &link = QStringLiteral("Upgrade"),
                                            const QString &tip = QStringLiteral("Ask a teacher"))
{
    SchoolInfoAbnormalManager::Abnormal a;
    a.abnormalType = type;
    a.serviceType = 2;
    a.text = QStringLiteral("Storage nearly full");
    a.linkText = link;
    a.tipText = tip;
    a.iconPath = QStringLiteral(":/warn.png");
    a.borderColor = QStringLiteral("#FFB800");
    a.backgroundColor = QStringLiteral("#FFF8E6");
    a.animationColor = QStringLiteral("#FF0000");
    a.animate = animate;
    return a;
}

} // namespace

class TestClusterCloudDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void resetLoadsTheCoursePageWithItsBridges();
    void aConversationTheEngineDoesNotHoldChangesNothing();
    void refreshBeforeAndAfterALoad();
    void aReconnectionLoadsOnlyAVisiblePageNeverLoaded();
    void storageStateFromWebData_data();
    void storageStateFromWebData();
    void storageStateFromTheSchoolRecord_data();
    void storageStateFromTheSchoolRecord();
    void theBanner_data();
    void theBanner();
    void theBannerHidesForItsSchoolOnly();
    void closingAndUpgradingFromTheBanner();
};

// Qt Test runs this before each test function and again before each data row. The engines and the
// signal bus are process-wide singletons, so without the reset one row's classes, events and
// pop-ups would be counted in the next. The load answer is set last, so it holds whatever the
// reset does.
void TestClusterCloudDisk::init()
{
    EngineFixture::reset();
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
}

void TestClusterCloudDisk::resetLoadsTheCoursePageWithItsBridges()
{
    addClass(ClusterMemberInfo::Teacher);
    ClusterCloudDiskWidget page;
    // Building the widget loads nothing; the address appears only once a reset, a refresh or a
    // reconnection asks for it.
    QVERIFY(page.webView()->url().isEmpty());
    page.reset(Class5);
    QCOMPARE(page.clusterId(), Class5);
    QCOMPARE(page.webView()->url(), CoursePage);
    QCOMPARE(page.webView()->webPage()->openLinkPolicy(), 3);
    auto *group = qobject_cast<GroupBridge *>(page.webView()->bridge(QStringLiteral("group")));
    auto *disk = qobject_cast<CloudDiskBridge *>(page.webView()->bridge(QStringLiteral("cloudDisk")));
    // A cast of a missing bridge, or of one with another type, gives null. QVERIFY leaves the test
    // function on failure, so the lines below never follow a null pointer.
    QVERIFY(group && disk);
    QCOMPARE(group->clusterId(), Class5);
    QCOMPARE(disk->courseId(), quint64(5));
    QCOMPARE(disk->fromType(), 0);

    // Another conversation rebinds the bridges and reloads the page it has.
    const ClusterID other(8, ClusterType::Course);
    // Only a session is added for class 8, with no cluster in ContactsEngine, so this also shows
    // that a session is enough for a reset to take a class.
    ChatEngine::instance()->addSession(Session(other));
    page.reset(other);
    // These are the pointers fetched before the second reset. The page must keep its bridge
    // objects and change their class in place; creating new ones would leave these pointing at the
    // old class or at nothing.
    QCOMPARE(group->clusterId(), other);
    QCOMPARE(disk->courseId(), quint64(8));
    // The address names no class, so it is the same for 5 and 8. The load count therefore stays at
    // 1, and the switch shows up as one reload.
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("load")), 1);
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("reload")), 1);
}

void TestClusterCloudDisk::aConversationTheEngineDoesNotHoldChangesNothing()
{
    ClusterCloudDiskWidget page;
    // Class 5 has no session in this test, and the next call passes a default id. The address
    // stays empty after both, so neither of them started a load.
    page.reset(Class5);
    page.reset(ClusterID());
    QCOMPARE(page.clusterId(), ClusterID());
    QVERIFY(page.webView()->url().isEmpty());
}

void TestClusterCloudDisk::refreshBeforeAndAfterALoad()
{
    ClusterCloudDiskWidget page;
    auto *bus = ImSignalObject::instance();
    // No reset comes first: the page has no class yet, and the refresh signal alone is enough to
    // load it.
    emit bus->signalRefreshCloudDisk();
    QCOMPARE(page.webView()->url(), CoursePage);
    // The first refresh is answered by the load alone. From the second on, the page is there and
    // gets the script refresh() instead, so the load count stays at 1.
    QVERIFY(page.webView()->webPage()->scripts().isEmpty());
    emit bus->signalRefreshCloudDisk();
    QCOMPARE(page.webView()->webPage()->scripts(), QStringList{QStringLiteral("refresh()")});
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("load")), 1);
}

void TestClusterCloudDisk::aReconnectionLoadsOnlyAVisiblePageNeverLoaded()
{
    ClusterCloudDiskWidget page;
    // The widget has not been shown yet, so this reconnection must leave it without an address.
    CoreEngine::instance()->reconnect();
    QVERIFY(page.webView()->url().isEmpty());
    page.show();
    CoreEngine::instance()->reconnect();
    QCOMPARE(page.webView()->url(), CoursePage);
    // By now the page has an address, so a further reconnection adds no second load even though
    // the widget is visible.
    CoreEngine::instance()->reconnect();
    QCOMPARE(page.webView()->recorder().count(QStringLiteral("load")), 1);
}

void TestClusterCloudDisk::storageStateFromWebData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QList<QJsonObject>>("states");
    // The state sent to the page is the content of storage_info with the user's own id added as
    // "sid", in text form. Keys beside storage_info, such as x in the first row, are left out.
    const QJsonObject used{{QStringLiteral("used"), 1}, {QStringLiteral("sid"), QString::number(MyUid)}};
    QTest::newRow("storage info") << QStringLiteral("{\"storage_info\":{\"used\":1},\"x\":2}") << QList<QJsonObject>{used};
    QTest::newRow("without storage info") << QStringLiteral("{\"x\":2}") << QList<QJsonObject>();
    // The presence of storage_info decides whether a state is sent, not its type. An array
    // contributes no keys, so the page gets an object holding only "sid". Data without the key, or
    // data that does not parse, sends nothing.
    QTest::newRow("not an object inside")
        << QStringLiteral("{\"storage_info\":[1]}")
        << QList<QJsonObject>{QJsonObject{{QStringLiteral("sid"), QString::number(MyUid)}}};
    QTest::newRow("not json") << QStringLiteral("{\"storage_info\":") << QList<QJsonObject>();
    QTest::newRow("empty") << QString() << QList<QJsonObject>();
}

void TestClusterCloudDisk::storageStateFromWebData()
{
    QFETCH(QString, data);
    QFETCH(QList<QJsonObject>, states);
    ClusterCloudDiskWidget page;
    // The page is loaded without a class, which is enough here because the "sid" in the expected
    // state is the user's id and not a school's or a class's.
    page.reloadCloudDisk();
    CoreEngine::instance()->setWebData(data);
    QCOMPARE(storageStates(page.webView()), states);
}

void TestClusterCloudDisk::storageStateFromTheSchoolRecord_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("states");
    QTest::newRow("storage info") << QStringLiteral("{\"storage_info\":{\"total\":9}}") << 1;
    QTest::newRow("without storage info") << QStringLiteral("{\"name\":\"x\"}") << 0;
    // The hex escape stops at the brace, which is no hex digit, so the text is one control
    // character and an opening brace. It does not parse, and no state may follow from it.
    QTest::newRow("garbage") << QStringLiteral("\x01{") << 0;
}

void TestClusterCloudDisk::storageStateFromTheSchoolRecord()
{
    QFETCH(QString, json);
    QFETCH(int, states);
    ClusterCloudDiskWidget page;
    page.reloadCloudDisk();
    CourseEngine::instance()->setSchoolInfo(SchoolInfo{7, QStringLiteral("School"), json, QString()});
    // Nothing has reached the page when setSchoolInfo() returns. The record is requested later,
    // which is why the next line lets the event loop run until exactly one request has been
    // recorded.
    QVERIFY(storageStates(page.webView()).isEmpty());
    QTRY_COMPARE(CourseEngine::instance()->recorder().count(QStringLiteral("requestSchoolInfo")), 1);
    // Rows that expect no state have nothing to wait for, so a fixed pause gives a wrongly sent
    // one time to arrive before the count is compared.
    QTest::qWait(20);
    QCOMPARE(storageStates(page.webView()).size(), states);
    // Without this condition the rows with 0 states would read the first element of an empty list.
    // The "sid" is the school's 7 here, unlike the states built from web data, which carry the
    // user's id.
    if (states)
        QCOMPARE(storageStates(page.webView()).first(),
                 QJsonObject({{QStringLiteral("total"), 9}, {QStringLiteral("sid"), QStringLiteral("7")}}));
}

// Each row gives the user's identity and a report, then what should follow: banner, animation,
// tracking event, pop-up. The class belongs to school 7 in all rows. An empty popup column means
// that no pop-up is expected.
void TestClusterCloudDisk::theBanner_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<quint64>("school");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("animate");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("animations");
    QTest::addColumn<bool>("tracked");
    QTest::addColumn<QString>("popup");

    // A data row's values must have exactly the type of their column, so the identities are turned
    // into int before they are streamed into the row.
    const int teacher = ClusterMemberInfo::Teacher;
    QTest::newRow("other school") << teacher << quint64(8) << 3 << true << "t" << false << 0 << false << QString();
    // A student never sees the banner in these rows. The notice's tip is shown as a short pop-up
    // instead, and with an empty tip nothing appears at all.
    QTest::newRow("student with tip") << int(ClusterMemberInfo::Student) << quint64(7) << 3 << true << "Ask a teacher"
                                      << false << 0 << false << "Ask a teacher";
    QTest::newRow("student without tip") << int(ClusterMemberInfo::Student) << quint64(7) << 3 << true << ""
                                         << false << 0 << false << QString();
    QTest::newRow("type 1") << teacher << quint64(7) << 1 << true << "t" << false << 0 << false << QString();
    QTest::newRow("type 4") << teacher << quint64(7) << 4 << true << "t" << false << 0 << false << QString();
    // Being shown and being tracked are separate decisions: type 5 shows the banner without an
    // event, while types 2, 3 and 0 do both.
    QTest::newRow("type 5") << teacher << quint64(7) << 5 << true << "t" << true << 0 << false << QString();
    QTest::newRow("type 2") << teacher << quint64(7) << 2 << true << "t" << true << 0 << true << QString();
    // The animation needs both type 3 and the notice's animate flag. Type 3 without the flag gives
    // 0 animations, and so does type 2 with it.
    QTest::newRow("type 3 animated") << teacher << quint64(7) << 3 << true << "t" << true << 1 << true << QString();
    QTest::newRow("type 3 still") << teacher << quint64(7) << 3 << false << "t" << true << 0 << true << QString();
    QTest::newRow("school staff") << int(ClusterMemberInfo::TeachingRole) << quint64(7) << 0 << true << "t" << true
                                  << 0 << true << QString();
}

void TestClusterCloudDisk::theBanner()
{
    QFETCH(int, identity);
    QFETCH(quint64, school);
    QFETCH(int, type);
    QFETCH(bool, animate);
    QFETCH(QString, tip);
    QFETCH(bool, shown);
    QFETCH(int, animations);
    QFETCH(bool, tracked);
    QFETCH(QString, popup);
    addClass(identity);
    // This is set before the page takes the class. theBannerHidesForItsSchoolOnly() leaves it out
    // and expects another popup_source in its tracking event.
    KivUtils::setSchoolStorageState(7, 1);
    ClusterCloudDiskWidget page;
    page.reset(Class5);
    // The report comes after the reset, when the page already knows its class. The row's school
    // may differ from the class's 7; "other school" sends 8 and must change nothing.
    SchoolInfoAbnormalManager::instance()->reportAbnormal(school, abnormal(type, animate, QStringLiteral("Upgrade"), tip));
    QCOMPARE(page.isAbnormalWidgetVisible(), shown);
    QCOMPARE(page.banner()->animationCount(), animations);
    if (shown) {
        QCOMPARE(page.banner()->text(), QStringLiteral("Storage nearly full"));
        QCOMPARE(page.banner()->linkText(), QStringLiteral("Upgrade"));
        QCOMPARE(page.banner()->borderColor(), QStringLiteral("#FFB800"));
    }
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("AdvertisementPopup"));
    QCOMPARE(events.size(), tracked ? 1 : 0);
    // The count was compared just before, so first() is only reached with one event in the list.
    // The "2" is the notice's serviceType, since it stays the same for the rows of type 3 and type
    // 0.
    if (tracked) {
        QCOMPARE(events.first().name, QStringLiteral("AdvertisementPopup"));
        QCOMPARE(events.first().properties.value(QStringLiteral("school_service_type")).toString(), QStringLiteral("2"));
        QCOMPARE(events.first().properties.value(QStringLiteral("banner_name")).toString(), QStringLiteral("立即升级"));
        QCOMPARE(events.first().properties.value(QStringLiteral("popup_source")).toString(), QStringLiteral("存储将满文件"));
    }
    const QList<SimpleMessagePopup::Shown> popups = SimpleMessagePopup::shown();
    QCOMPARE(popups.size(), popup.isEmpty() ? 0 : 1);
    if (!popup.isEmpty()) {
        QCOMPARE(popups.first().text, popup);
        QCOMPARE(popups.first().msecs, 3000);
    }
}

void TestClusterCloudDisk::theBannerHidesForItsSchoolOnly()
{
    addClass(ClusterMemberInfo::Teacher);
    ClusterCloudDiskWidget page;
    page.reset(Class5);
    auto *manager = SchoolInfoAbnormalManager::instance();
    // The link text is empty here, and the tracked banner_name differs from the one theBanner()
    // expects for a notice with a link.
    manager->reportAbnormal(7, abnormal(0, false, QString()));
    QVERIFY(page.isAbnormalWidgetVisible());
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("AdvertisementPopup")).first().properties.value(QStringLiteral("banner_name")).toString(),
             QStringLiteral("不可自助操作"));
    QCOMPARE(KivTrack::instance()->events(QStringLiteral("AdvertisementPopup")).first().properties.value(QStringLiteral("popup_source")).toString(),
             QStringLiteral("存储已满文件"));
    // A type the page leaves to others keeps the banner as it is.
    manager->reportAbnormal(7, abnormal(4));
    QVERIFY(page.isAbnormalWidgetVisible());
    // Clearing is matched by school: 8 is not this class's school, so the banner stays until the
    // same call comes for 7.
    manager->clearAbnormal(8);
    QVERIFY(page.isAbnormalWidgetVisible());
    manager->clearAbnormal(7);
    QVERIFY(!page.isAbnormalWidgetVisible());
}

void TestClusterCloudDisk::closingAndUpgradingFromTheBanner()
{
    addClass(ClusterMemberInfo::Teacher);
    ClusterCloudDiskWidget page;
    page.reset(Class5);
    SchoolInfoAbnormalManager::instance()->reportAbnormal(7, abnormal(2));
    // A spy records only what is emitted after its creation, so it has to exist before the click.
    QSignalSpy upgrades(ImSignalObject::instance(), &ImSignalObject::signalServiceVersionUpgrade);
    // The buttons are found by object name. Renaming one in the widget makes findChild() return
    // null here, and the test crashes instead of failing with a message.
    page.banner()->findChild<QPushButton *>(QStringLiteral("linkButton"))->click();
    QCOMPARE(upgrades.count(), 1);
    QCOMPARE(upgrades.first().at(0).toULongLong(), quint64(7));
    QCOMPARE(upgrades.first().at(1).toULongLong(), quint64(5));
    QCOMPARE(upgrades.first().at(2).toInt(), 2);

    page.banner()->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QVERIFY(!page.isAbnormalWidgetVisible());
    const QList<EngineCall> closes =
        SchoolInfoAbnormalManager::instance()->recorder().calls(QStringLiteral("updateClosePopupWidgetTime"));
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.first().args.at(0).toULongLong(), quint64(7));
    // The closing time handed over is CoreEngine's server time, so the test compares with that and
    // not with the local clock.
    QCOMPARE(closes.first().args.at(1).toUInt(), CoreEngine::instance()->serverTime());
}

// The test class is declared in this source file, so its moc output must be included here, after
// the declaration, or the test's meta-object would be undefined at link time.
QTEST_MAIN(TestClusterCloudDisk)
#include "tst_clusterclouddisk.moc"
