// The class head-image panel: the change button by role, pointer and tip; the one-time tip and
// its memory per user; the school's name from its record; the head image fetched and painted.
#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChat/web/ClusterGroupImageViewer.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTouchSupport/KivTouch.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivPointHandleWidget.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using EngineFixture::MyUid;

namespace {

// The number 5 returns in changeButton_data under the Group type and in the call to showLmsTip, so
// keep the three in step.
const ClusterID Class5(5, ClusterType::Course);
constexpr quint64 School = 7;
const QString TipSetting = QStringLiteral("NeedShowClusterImageTip");

// The identity is the role of MyUid in the class, which decides whether the change button may
// appear. Tests add the class before they reset the panel to it.
void addClass(const ClusterID &id, int identity, const QString &avatar = QString(), quint64 school = School)
{
    ClusterInfo info = ClusterBuilder(id).named(QStringLiteral("Class 5")).school(school).member(MyUid, identity).info();
    info.avatarURL = avatar;
    ContactsEngine::instance()->addCluster(info);
}

// Writes the setting in the form the panel itself stores: a JSON array, kept as text, with one
// object per user. It replaces the whole setting, so only this user's entry remains. The uid is
// text because a JSON number, read as a double, is exact only up to 2^53.
void acknowledgedBefore(quint64 uid)
{
    const QJsonArray entries{QJsonObject{{"uid", QString::number(uid)}, {"isShow", false}}};
    KivSettings::instance(QString())
        ->setSetting(TipSetting, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

// The SID in the reply is what the panel holds against its own school, so a test can hand it the
// record of another one.
QJsonDocument schoolReply(const QString &sid, const QString &name)
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}},
                                     {"data", QJsonObject{{"SID", sid}, {"name", name}}}});
}

} // namespace

// Every test gets its own loopback server and its own panel. Tests about the tip, the pointer or
// touch need a panel that is really on screen and mostly use showPanel(); those about the school's
// name, the fetch and the painting never show it.
class TestClusterImageViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeButton_data();
    void changeButton();
    void pressingTheButtonAcknowledgesTheTip();
    void theTipIsStoredPerUser();
    void aLearningTipKeepsTheTipAwayUntilReset();
    void touchTogglesTheButton();
    void schoolName_data();
    void schoolName();
    void headImageFetchedOnce();
    void paintsAnyImageShape_data();
    void paintsAnyImageShape();
    void emptyColourIsWhite();

private:
    // A page of 800 x 400 with the panel along its top, shown.
    bool showPanel();

    // Owns the panel as its Qt parent; m_panel is a plain pointer that is valid only as long as
    // the page lives.
    std::unique_ptr<QWidget> m_page;
    ClusterGroupImageViewer *m_panel = nullptr;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestClusterImageViewer::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // Comes after the fixture's reset, which sets base addresses of its own, and after the server
    // is listening, since the address is taken from it.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    // The default record, for the panel's own school; schoolName() replaces it with the reply of
    // its row.
    m_server->setReply(KivHttpManager::SchoolAuthInfoPath, schoolReply(QString::number(School), "Hill School"));
}

void TestClusterImageViewer::cleanup()
{
    // The page goes before the server, so no panel is left to send a request to a server already
    // gone. The short wait runs the event loop, so that deferred deletions are done before the
    // next test resets the engines.
    m_panel = nullptr;
    m_page.reset();
    m_server.reset();
    QTest::qWait(20);
}

// Returns the outcome instead of checking it, because a QVERIFY in here would only leave this
// helper and let the test go on. Callers wrap the call in QVERIFY.
bool TestClusterImageViewer::showPanel()
{
    m_page = std::make_unique<QWidget>();
    m_page->resize(800, 400);
    m_panel = new ClusterGroupImageViewer(m_page.get());
    // The panel takes the top 111 of 400 pixels; the rest leaves room for the tip below it and for
    // a press outside the panel.
    m_panel->setGeometry(0, 0, 800, 111);
    m_page->show();
    return QTest::qWaitForWindowExposed(m_page.get());
}

// The rows spell out one rule: in a course, a teacher or assistant sees the button while the tip
// is due or the pointer is over the panel. The tip itself depends on the acknowledgement and not
// on the pointer.
void TestClusterImageViewer::changeButton_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("tip");

    QTest::newRow("teacher, tip due") << Class5 << int(ClusterMemberInfo::Teacher) << false << false << true << true;
    QTest::newRow("assistant, tip due") << Class5 << int(ClusterMemberInfo::AssistantTeacher) << false << false << true
                                        << true;
    QTest::newRow("teacher, acknowledged") << Class5 << int(ClusterMemberInfo::Teacher) << true << false << false
                                           << false;
    QTest::newRow("teacher, acknowledged, hovering") << Class5 << int(ClusterMemberInfo::Teacher) << true << true
                                                     << true << false;
    // Here the tip is unacknowledged and the pointer is over the panel, so only the role can keep
    // the button away. The next row does the same for the type: a teacher, the same number 5, but
    // a group.
    QTest::newRow("student") << Class5 << int(ClusterMemberInfo::Student) << false << true << false << false;
    QTest::newRow("group, not a course") << ClusterID(5, ClusterType::Group) << int(ClusterMemberInfo::Teacher)
                                         << false << true << false << false;
}

void TestClusterImageViewer::changeButton()
{
    QFETCH(ClusterID, id);
    QFETCH(int, identity);
    QFETCH(bool, acknowledged);
    QFETCH(bool, hovered);
    QFETCH(bool, button);
    QFETCH(bool, tip);
    if (acknowledged)
        acknowledgedBefore(MyUid);
    addClass(id, identity);
    QVERIFY(showPanel());
    m_panel->setTitle(QStringLiteral("Class 5"));
    m_panel->reset(id);
    if (hovered) {
        QTest::mouseMove(m_panel, m_panel->rect().center());
        // The enter event is sent straight to the panel, so the hover does not hang on the
        // platform delivering one. Local and window position may be the same point because the
        // panel sits at the page's origin.
        QEnterEvent enter(m_panel->rect().center(), m_panel->rect().center(), m_panel->mapToGlobal(m_panel->rect().center()));
        QApplication::sendEvent(m_panel, &enter);
        QTRY_VERIFY(m_panel->underMouse());
    }
    QCOMPARE(m_panel->changeButtonVisible(), button);
    // The bubble may not exist at all, and a missing one counts as no tip.
    QCOMPARE(bool(m_panel->tipBubble() && m_panel->tipBubble()->isVisible()), tip);

    // A press on the button's place: the button when shown, else it falls through to the title.
    QSignalSpy changes(m_panel, &ClusterGroupImageViewer::signalClickedChangedImageButton);
    QTest::mouseClick(m_panel, Qt::LeftButton, Qt::NoModifier, m_panel->changeButtonRect().center());
    QCOMPARE(changes.size(), button ? 1 : 0);
}

void TestClusterImageViewer::pressingTheButtonAcknowledgesTheTip()
{
    addClass(Class5, ClusterMemberInfo::Teacher);
    QVERIFY(showPanel());
    m_panel->reset(Class5);
    // A QPointer turns null when its object is deleted, so the wait below proves that the bubble
    // is destroyed and not merely hidden.
    QPointer<KivPointHandleWidget> tip = m_panel->tipBubble();
    QVERIFY(tip && tip->isVisible());
    // The bubble sits under the panel's content, its arrow over the button.
    QCOMPARE(tip->boxPos(), QPoint(800 - 16 - 226, 111 - 11 + 8));
    QCOMPARE(tip->arrowColour(), QColor(0x4E, 0xE0, 0x6E));
    QSignalSpy changes(m_panel, &ClusterGroupImageViewer::signalClickedChangedImageButton);
    QTest::mouseClick(m_panel, Qt::LeftButton, Qt::NoModifier, m_panel->changeButtonRect().center());
    QCOMPARE(changes.size(), 1);
    QTRY_VERIFY(!tip);
    // Now only a hover shows the button.
    QVERIFY(!m_panel->changeButtonVisible());
}

void TestClusterImageViewer::theTipIsStoredPerUser()
{
    // Another user of this machine acknowledged before.
    acknowledgedBefore(7);
    // From here on the user is 42, so the entry of user 7 must neither hide the tip nor be lost.
    CoreEngine::instance()->setMe(42, QStringLiteral("Teacher"), QString());
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(Class5).school(School).member(42, ClusterMemberInfo::Teacher).info());
    // Built by hand instead of through showPanel(), because the panel must be reset and closeTip()
    // called while the page is still hidden.
    m_page = std::make_unique<QWidget>();
    m_panel = new ClusterGroupImageViewer(m_page.get());
    m_panel->reset(Class5);
    m_panel->closeTip(); // nothing shown yet: no effect
    // The quotes are part of the search: the uid is stored as text, and a bare 42 could also match
    // inside a longer number.
    QVERIFY(!KivSettings::instance(QString())->value(TipSetting).toString().contains(QStringLiteral("\"42\"")));
    m_page->resize(800, 400);
    m_panel->setGeometry(0, 0, 800, 111);
    // The reset came before the page was visible, so it is the showing that has to bring up the
    // tip.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QVERIFY(m_panel->tipBubble() && m_panel->tipBubble()->isVisible());
    m_panel->closeTip();
    const QJsonArray stored =
        QJsonDocument::fromJson(KivSettings::instance(QString())->value(TipSetting).toString().toUtf8()).array();
    // The new entry is added behind the one already there. The parentheses keep the commas inside
    // the braces from being taken as further arguments of the macro.
    QCOMPARE(stored, (QJsonArray{QJsonObject{{"uid", "7"}, {"isShow", false}},
                                 QJsonObject{{"uid", "42"}, {"isShow", false}}}));
    // A panel made afterwards reads it back: no tip for 42.
    ClusterGroupImageViewer other(m_page.get());
    other.setGeometry(0, 0, 800, 111);
    other.reset(Class5);
    // A child added to a page that is already visible stays hidden until it is shown itself.
    other.show();
    QVERIFY(!other.tipBubble());
}

void TestClusterImageViewer::aLearningTipKeepsTheTipAwayUntilReset()
{
    addClass(Class5, ClusterMemberInfo::Teacher);
    QVERIFY(showPanel());
    m_panel->reset(Class5);
    QVERIFY(m_panel->tipBubble()->isVisible());
    // School and course must both fit: the school is the panel's own here, but course 99 is not.
    ImSignalObject::instance()->showLmsTip(School, 99); // another course
    QVERIFY(m_panel->tipBubble()->isVisible());
    ImSignalObject::instance()->showLmsTip(School, 5);
    // The bubble is hidden, not deleted, so tipBubble() can still be followed.
    QVERIFY(!m_panel->tipBubble()->isVisible());
    QVERIFY(!m_panel->changeButtonVisible()); // the tip is suppressed: the button waits for a hover
    // A new width means a new place for the tip, and placing it must not show it again.
    m_panel->resize(700, 111);
    QVERIFY(!m_panel->tipBubble()->isVisible());
    // A learning tip only suppresses this one for a time. Unlike closeTip() it leaves the user's
    // acknowledgement unset, so resetting to the same class is enough to bring it back.
    m_panel->reset(Class5);
    QVERIFY(m_panel->tipBubble()->isVisible());
}

void TestClusterImageViewer::touchTogglesTheButton()
{
    // With the tip acknowledged, touch is the one thing left that can show the button.
    acknowledgedBefore(MyUid);
    addClass(Class5, ClusterMemberInfo::Teacher);
    KivTouch::instance()->setDeviceType(KivTouch::TouchScreen);
    QVERIFY(showPanel());
    m_panel->reset(Class5);
    QVERIFY(!m_panel->changeButtonVisible());
    const QPoint inside = m_panel->mapToGlobal(QPoint(100, 50));
    // The press goes through KivTouch in global coordinates and names the window, not the panel.
    // That is how the panel can also learn of the second press, at y 300, well below its 111
    // pixels.
    KivTouch::instance()->press(m_page->windowHandle(), inside, true);
    QTRY_VERIFY(m_panel->changeButtonVisible());
    // A press elsewhere takes it away again.
    KivTouch::instance()->press(m_page->windowHandle(), m_page->mapToGlobal(QPoint(100, 300)), true);
    QTRY_VERIFY(!m_panel->changeButtonVisible());
}

// The name and whether it is shown are separate results. A record with SID 8 leaves the name empty
// yet still shown, while serviceVersion 1 keeps a name that was loaded from being shown.
void TestClusterImageViewer::schoolName_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QJsonObject>("setting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");

    QTest::newRow("its school") << "7" << QJsonObject() << "Hill School" << true;
    QTest::newRow("another school's record") << "8" << QJsonObject() << QString() << true;
    QTest::newRow("basic service") << "7" << QJsonObject{{"serviceVersion", 1}} << "Hill School" << false;
    QTest::newRow("full service") << "7" << QJsonObject{{"serviceVersion", 2}} << "Hill School" << true;
}

void TestClusterImageViewer::schoolName()
{
    QFETCH(QString, sid);
    QFETCH(QJsonObject, setting);
    QFETCH(QString, name);
    QFETCH(bool, shown);
    m_server->setReply(KivHttpManager::SchoolAuthInfoPath, schoolReply(sid, "Hill School"));
    // An empty object in the row stands for a school without any stored setting.
    if (!setting.isEmpty())
        Org::SchoolSettingManager::getInstance()->setSchoolSetting(School, setting);
    addClass(Class5, ClusterMemberInfo::Student);
    m_page = std::make_unique<QWidget>();
    m_panel = new ClusterGroupImageViewer(m_page.get());
    m_panel->reset(Class5);
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::SchoolAuthInfoPath).size(), 1);
    // The request carries the panel's school, 7, in every row, also where the reply names another.
    QCOMPARE(m_server->requestsTo(KivHttpManager::SchoolAuthInfoPath).first().form.value("sid"), QString("7"));
    // The server has the request before the panel has the reply. Waiting for the name itself would
    // not do: where it should stay empty it already is, and the check would pass before the reply
    // was read.
    QTest::qWait(50);
    QCOMPARE(m_panel->schoolName(), name);
    QCOMPARE(m_panel->showsSchoolName(), shown);
}

void TestClusterImageViewer::headImageFetchedOnce()
{
    addClass(Class5, ClusterMemberInfo::Student, QStringLiteral("https://img.example/c5.png"));
    addClass(ClusterID(6, ClusterType::Course), ClusterMemberInfo::Student, QStringLiteral("file:///etc/passwd"));
    m_page = std::make_unique<QWidget>();
    m_panel = new ClusterGroupImageViewer(m_page.get());
    m_panel->reset(Class5);
    m_panel->reset(ClusterID(6, ClusterType::Course)); // not an address the host fetches
    AvatarManager::instance()->setHeadAvatar(Class5, QImage(4, 4, QImage::Format_RGB32));
    m_panel->reset(Class5); // cached now
    const QList<EngineCall> calls = AvatarManager::instance()->recorder().calls(QStringLiteral("downloadHeadImage"));
    // Three resets, one download: the first asks, the second has a file address, and the third
    // finds the image put into the manager just before.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.value(0).value<ClusterID>(), Class5);
    QCOMPARE(calls.first().args.value(1).toString(), QStringLiteral("https://img.example/c5.png"));
}

void TestClusterImageViewer::paintsAnyImageShape_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("middleShown");
    QTest::newRow("landscape") << QSize(1920, 1080) << true;
    // At the panel's full width of 800 this picture would be over 53,000 pixels high, so only a
    // part of it can be seen.
    QTest::newRow("portrait") << QSize(30, 2000) << true;
    QTest::newRow("one pixel") << QSize(1, 1) << true;
    // As wide as the panel it is less than a pixel high: nothing to see, nothing grown huge.
    QTest::newRow("a line") << QSize(40000, 1) << false;
}

void TestClusterImageViewer::paintsAnyImageShape()
{
    QFETCH(QSize, size);
    QFETCH(bool, middleShown);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    ClusterGroupImageViewer panel;
    panel.resize(800, 111);
    panel.setImage(image);
    // The panel is never shown; grab() renders a hidden widget too. The shot is in device pixels,
    // hence the factor in the next lines: at a ratio of 2 the point (400, 50) is read at (800,
    // 100).
    const QImage shot = panel.grab().toImage();
    // The content's middle shows the picture; the margins stay white.
    const QColor middle(shot.pixel(400 * shot.devicePixelRatio(), 50 * shot.devicePixelRatio()));
    QCOMPARE(middle, middleShown ? QColor(Qt::red) : QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(2, 50)), QColor(Qt::white));
}

void TestClusterImageViewer::emptyColourIsWhite()
{
    ClusterGroupImageViewer panel;
    panel.setBackgroundColor(QStringLiteral("#112233"));
    QCOMPARE(panel.textColour(), QColor(0x11, 0x22, 0x33));
    // The other colour is set first, so white here shows that the empty text replaced it rather
    // than being ignored.
    panel.setBackgroundColor(QString());
    QCOMPARE(panel.textColour(), QColor(255, 255, 255, 255));
}

QTEST_MAIN(TestClusterImageViewer)
#include "tst_clusterimageviewer.moc"
