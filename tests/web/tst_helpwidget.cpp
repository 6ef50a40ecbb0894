// The help page: the notice page of the service with its bridge "nativeBridge".
#include "EngineFixture.h"

#include <KivChat/web/HelpWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/PopupActivityManager.h>
#include <KivUtils/KivSettings.h>
#include <KivWebControl/QCefWebPage.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;

namespace {

// Must match the name under which HelpWidget registers its bridge; with any other, the calls in
// these tests reach nothing.
const QString Bridge = QStringLiteral("nativeBridge");

// The recorder belongs to the page, so a count covers that page alone, from its constructor on.
int captures(const HelpWidget &page)
{
    return page.recorder().count(QStringLiteral("captureNonClientArea"));
}

} // namespace

// HelpWidget does much of its work in its constructor: it registers the bridge, loads the page,
// reads the year report switch and may capture the title strip. Settings a test needs are
// therefore written before the page is made, and later steps check what still changes afterwards.
class TestHelpWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadsTheNoticePageWithItsBridge();
    void capturesTheTitleStripUnlessTheGuidanceHoldsIt_data();
    void capturesTheTitleStripUnlessTheGuidanceHoldsIt();
    void theYearReportSwitchIsReadOnce_data();
    void theYearReportSwitchIsReadOnce();
    void onlyAReleaseReachesTheActivityManager_data();
    void onlyAReleaseReachesTheActivityManager();
    void thePageClosesItselfAndOpensTheTestBank();
};

void TestHelpWidget::init()
{
    // The rows "no setting" and "missing" count on this: a value stored by an earlier row must not
    // be there any more.
    EngineFixture::reset();
}

void TestHelpWidget::loadsTheNoticePageWithItsBridge()
{
    HelpWidget page;
    // No load was asked for here: the constructor has already done it.
    QCOMPARE(page.url(), QUrl(QStringLiteral("http://127.0.0.1:1/web/client/pages/notice/index.html")));
    QVERIFY(page.bridge(Bridge));
    QCOMPARE(page.webPage()->openLinkPolicy(), 3);
    QCOMPARE(page.theme(), 0);
    QVERIFY(!page.isContainCloseRect(QPoint(5, 5)));

    // Each call loads anew, on the address the core engine gives now.
    CoreEngine::instance()->setBaseUrls(QStringLiteral("http://127.0.0.1:1/web2"), QString());
    page.initHtml();
    QCOMPARE(page.url(), QUrl(QStringLiteral("http://127.0.0.1:1/web2/client/pages/notice/index.html")));
    // One load by the constructor and one by initHtml().
    QCOMPARE(page.recorder().count(QStringLiteral("load")), 2);
}

void TestHelpWidget::capturesTheTitleStripUnlessTheGuidanceHoldsIt_data()
{
    // An invalid QVariant means that nothing is stored, a case apart from a stored false, though
    // both let the page capture at once.
    QTest::addColumn<QVariant>("guidance");
    QTest::addColumn<int>("atStart");
    QTest::newRow("no setting") << QVariant() << 1;
    QTest::newRow("no guidance") << QVariant(false) << 1;
    QTest::newRow("guidance running") << QVariant(true) << 0;
}

void TestHelpWidget::capturesTheTitleStripUnlessTheGuidanceHoldsIt()
{
    QFETCH(QVariant, guidance);
    QFETCH(int, atStart);
    if (guidance.isValid())
        CoreEngine::instance()->setUserConfig(QStringLiteral("userGuidance"), guidance);
    HelpWidget page;
    QCOMPARE(captures(page), atStart);
    // Each closing of the guidance adds one capture, whether or not the guidance held the strip at
    // the start. The counts run 1, 2, 3 without guidance and 0, 1, 2 with it.
    UserGuidanceHelper::getInstance()->closeUserGuidanceWidget();
    QCOMPARE(captures(page), atStart + 1);
    UserGuidanceHelper::getInstance()->closeUserGuidanceWidget();
    QCOMPARE(captures(page), atStart + 2);
    const auto call = page.recorder().calls(QStringLiteral("captureNonClientArea")).last();
    QCOMPARE(call.args, (QVariantList{60, QString()}));
}

void TestHelpWidget::theYearReportSwitchIsReadOnce_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
    // A switch stored as text must count as well; QVariant turns the text "true" into the boolean
    // true.
    QTest::newRow("on as text") << QVariant(QStringLiteral("true")) << true;
}

void TestHelpWidget::theYearReportSwitchIsReadOnce()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    if (stored.isValid())
        KivSettings::instance()->setBackgroundConfig(QStringLiteral("YearReport"), stored);
    HelpWidget page;
    QCOMPARE(page.bridgeProperty(Bridge, QStringLiteral("isShowReport")), QVariant(shown));
    // Not read again, not even by a reload.
    KivSettings::instance()->setBackgroundConfig(QStringLiteral("YearReport"), !shown);
    page.initHtml();
    QCOMPARE(page.bridgeProperty(Bridge, QStringLiteral("isShowReport")), QVariant(shown));
    // The page may write it.
    QVERIFY(page.setBridgeProperty(Bridge, QStringLiteral("isShowReport"), !shown));
    QCOMPARE(page.bridgeProperty(Bridge, QStringLiteral("isShowReport")), QVariant(!shown));
}

void TestHelpWidget::onlyAReleaseReachesTheActivityManager_data()
{
    // The type travels as an int, a type QTest can already keep in a column, and is turned back
    // into QEvent::Type when the event is built.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reported");
    QTest::newRow("press") << int(QEvent::MouseButtonPress) << 0;
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << 0;
    QTest::newRow("move") << int(QEvent::MouseMove) << 0;
    QTest::newRow("release") << int(QEvent::MouseButtonRelease) << 1;
}

void TestHelpWidget::onlyAReleaseReachesTheActivityManager()
{
    QFETCH(int, type);
    QFETCH(int, reported);
    HelpWidget page;
    page.resize(400, 300);
    // On a release the button has just gone up, so it is no longer among those held down; the
    // other types report it as held.
    QMouseEvent event(QEvent::Type(type), QPointF(20, 20), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the count can be compared at once and the event may
    // live on the stack.
    QApplication::sendEvent(&page, &event);
    QCOMPARE(PopupActivityManager::instance()->recorder().count(QStringLiteral("setActivedBeforeTriggered")),
             reported);
}

void TestHelpWidget::thePageClosesItselfAndOpensTheTestBank()
{
    HelpWidget page;
    // In HelpWidget, close is a signal, not the slot of QWidget. It is emitted for each
    // noticeClose, so two calls count as two.
    QSignalSpy closed(&page, &HelpWidget::close);
    QSignalSpy testBank(ImSignalObject::instance(), &ImSignalObject::showTestBank);
    page.callBridge(Bridge, QStringLiteral("noticeClose"));
    page.callBridge(Bridge, QStringLiteral("noticeClose"));
    QCOMPARE(closed.count(), 2);
    page.callBridge(Bridge, QStringLiteral("showTestBank"));
    QCOMPARE(testBank.count(), 1);

    // A page of another site that the notice page led to reaches neither.
    page.webPage()->navigate(QUrl(QStringLiteral("https://example.com/")));
    page.callBridge(Bridge, QStringLiteral("noticeClose"));
    page.callBridge(Bridge, QStringLiteral("showTestBank"));
    QCOMPARE(closed.count(), 2);
    QCOMPARE(testBank.count(), 1);
}

QTEST_MAIN(TestHelpWidget)
#include "tst_helpwidget.moc"
