// The host's browser view as the plug-in's pages use it: bridges by name, served only to pages
// of the service, loads and their signals.
#include "EchoBridge.h"
#include "EngineFixture.h"
#include "LogCapture.h"
#include "SignalLog.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivWebControl/GlobalWebBridge.h>
#include <KivWebControl/KivWebBridge.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Lies under the web base that the fixture sets, which is what makes the view serve its bridges to
// it.
const QUrl ServicePage(QStringLiteral("http://127.0.0.1:1/web/client/pages/notice/index.html"));

} // namespace

// A test registers a bridge under a name, loads an address and then calls the view as the page
// would. What comes back to the page is read from the view's recorder as callJs entries. The load
// answer is static and outlives a view, so tests that depend on it set it before they build
// theirs.
class TestWebControl : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aBridgeRegisteredByNameAnswersThePage();
    void pagesOutsideTheWebBaseAreRefused_data();
    void pagesOutsideTheWebBaseAreRefused();
    void thePageReachesOnlyTheBridgesOwnMethods();
    void propertiesAreReadAndWritten();
    void aLoadEndsOnALaterTurn_data();
    void aLoadEndsOnALaterTurn();
    void theBackActionFollowsThePagesHistory();
    void theGlobalBridgeTellsThePageTheStorageState();
    void thePagesRequestsReachTheView();
};

void TestWebControl::init()
{
    EngineFixture::reset();
}

void TestWebControl::aBridgeRegisteredByNameAnswersThePage()
{
    KivWebView view;
    auto *bridge = new EchoBridge(&view, &view);
    view.registerObject(bridge, QStringLiteral("X"));
    // Registering alone loads nothing, and without an address the view would refuse the call; the
    // load has to come first.
    QVERIFY(view.url().isEmpty());
    view.load(ServicePage, QString());

    // The bridge answers twice: the return value is the text in capitals, and the callback named
    // "cb7" receives the text as it was sent.
    QCOMPARE(view.callBridge(QStringLiteral("X"), QStringLiteral("echo"), {QStringLiteral("{\"a\":1}"), QStringLiteral("cb7")}),
             QVariant(QStringLiteral("{\"A\":1}")));
    QCOMPARE(view.callBridge(QStringLiteral("X"), QStringLiteral("heardCount")), QVariant(1));
    const auto calls = view.recorder().calls(QStringLiteral("callJs"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args, (QVariantList{QStringLiteral("cb7"), QStringLiteral("{\"a\":1}")}));
    // Another name reaches nothing.
    LogCapture log;
    QVERIFY(!view.callBridge(QStringLiteral("Y"), QStringLiteral("heardCount")).isValid());
    QCOMPARE(bridge->heard.size(), 1);
}

// A page is served when scheme, host and port equal those of the base and its path, once decoded
// and resolved, is the base or lies below it. Each refused row breaks one part of this and keeps
// the rest as close as it can.
void TestWebControl::pagesOutsideTheWebBaseAreRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");
    QTest::newRow("a page of the service") << ServicePage.toString() << true;
    QTest::newRow("the base itself") << "http://127.0.0.1:1/web" << true;
    // An empty address means that the test skips the load altogether.
    QTest::newRow("no page yet") << "" << false;
    QTest::newRow("another host") << "http://example.com/web/client/pages/notice/index.html" << false;
    QTest::newRow("another port") << "http://127.0.0.1:2/web/index.html" << false;
    QTest::newRow("another scheme") << "https://127.0.0.1:1/web/index.html" << false;
    // The text starts with the base, so a plain comparison of prefixes would let it in; the base
    // must end where a path segment ends.
    QTest::newRow("beside the base path") << "http://127.0.0.1:1/webmail/index.html" << false;
    // Resolved, the path is /admin/index.html, outside /web.
    QTest::newRow("climbing out of the base") << "http://127.0.0.1:1/web/../admin/index.html" << false;
    // %2F is an encoded slash. Until it is decoded, "..%2Fadmin" looks like one harmless segment
    // with no step upwards in it.
    QTest::newRow("climbing out through an encoded slash") << "http://127.0.0.1:1/web/..%2Fadmin/index.html" << false;
    QTest::newRow("an encoded slash in small letters") << "http://127.0.0.1:1/web/..%2fadmin/index.html" << false;
    QTest::newRow("climbing out through an encoded backslash") << "http://127.0.0.1:1/web/..%5Cadmin/index.html"
                                                                << false;
    // The C++ literal holds a single backslash here, the character itself rather than its encoded
    // form.
    QTest::newRow("a backslash as typed") << "http://127.0.0.1:1/web/..\\admin/index.html" << false;
    QTest::newRow("dots written encoded") << "http://127.0.0.1:1/web/%2e%2e/admin/index.html" << false;
    // The counterpart to the rows above: an encoded character is no reason to refuse as long as
    // the path stays below the base.
    QTest::newRow("an encoded space stays under the base") << "http://127.0.0.1:1/web/my%20page.html" << true;
    QTest::newRow("with credentials") << "http://user@127.0.0.1:1/web/index.html" << false;
    QTest::newRow("a local file") << "file:///web/index.html" << false;
}

void TestWebControl::pagesOutsideTheWebBaseAreRefused()
{
    QFETCH(QString, address);
    QFETCH(bool, served);
    KivWebView view;
    auto *bridge = new EchoBridge(&view, &view);
    view.registerObject(bridge, QStringLiteral("X"));
    if (!address.isEmpty())
        view.load(QUrl(address), QString());

    // Has to exist before the call, or the message about the refusal would not be caught.
    LogCapture log;
    const QVariant answer =
        view.callBridge(QStringLiteral("X"), QStringLiteral("echo"), {QStringLiteral("data"), QStringLiteral("cb")});
    QCOMPARE(view.servesBridges(), served);
    QCOMPARE(bridge->heard.size(), served ? 1 : 0);
    // A refused call is answered empty, of the method's type, and logged.
    QCOMPARE(answer, QVariant(served ? QStringLiteral("DATA") : QString()));
    // The refused answer is a 0 of the method's own type, not an invalid QVariant. That sets a
    // page outside the base apart from an unknown bridge name, which gives an invalid one.
    QCOMPARE(view.callBridge(QStringLiteral("X"), QStringLiteral("heardCount")), QVariant(served ? 1 : 0));
    QCOMPARE(view.bridgeProperty(QStringLiteral("X"), QStringLiteral("level")), QVariant(served ? 3 : 0));
    QCOMPARE(view.recorder().count(QStringLiteral("callJs")), served ? 1 : 0);
    // The message must appear exactly when the call is refused; a served page leaves no such line.
    QCOMPARE(log.containing(QStringLiteral("outside the web base")).isEmpty(), served);
}

void TestWebControl::thePageReachesOnlyTheBridgesOwnMethods()
{
    KivWebView view;
    // Turns null if the bridge is deleted, so the check further down is meaningful and does not
    // touch freed memory.
    QPointer<EchoBridge> bridge = new EchoBridge(&view, &view);
    view.registerObject(bridge, QStringLiteral("X"));
    view.load(ServicePage, QString());
    LogCapture log;
    // deleteLater, like the property objectName below, comes from QObject. A page that could reach
    // it could destroy the bridge under the view.
    view.callBridge(QStringLiteral("X"), QStringLiteral("deleteLater"));
    view.callBridge(QStringLiteral("X"), QStringLiteral("callJs"), {QStringLiteral("f"), QStringLiteral("")});
    QCOMPARE(view.bridgeProperty(QStringLiteral("X"), QStringLiteral("objectName")), QVariant());
    // deleteLater only posts an event. Delivering those events now makes a deletion that got
    // through happen before the check, instead of after the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bridge);
    QCOMPARE(view.recorder().count(QStringLiteral("callJs")), 0);
    // A call with the wrong number of arguments reaches nothing either.
    QVERIFY(!view.callBridge(QStringLiteral("X"), QStringLiteral("echo"), {QStringLiteral("a")}).isValid());
    QVERIFY(bridge->heard.isEmpty());
}

void TestWebControl::propertiesAreReadAndWritten()
{
    KivWebView view;
    auto *bridge = new EchoBridge(&view, &view);
    view.registerObject(bridge, QStringLiteral("X"));
    view.load(ServicePage, QString());
    QVERIFY(view.setBridgeProperty(QStringLiteral("X"), QStringLiteral("level"), 9));
    // Read from the object itself and then through the view, so that writing and reading are
    // checked apart.
    QCOMPARE(bridge->level, 9);
    QCOMPARE(view.bridgeProperty(QStringLiteral("X"), QStringLiteral("level")), QVariant(9));

    view.webPage()->navigate(QUrl(QStringLiteral("http://example.com/")));
    LogCapture log;
    QVERIFY(!view.setBridgeProperty(QStringLiteral("X"), QStringLiteral("level"), 1));
    // Read directly, because on this page bridgeProperty() is refused as well and would give 0
    // whatever the level is.
    QCOMPARE(bridge->level, 9);
}

void TestWebControl::aLoadEndsOnALaterTurn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("finished");
    QTest::newRow("succeeds") << int(QCefWebPage::LoadAnswer::Succeed) << true;
    QTest::newRow("fails") << int(QCefWebPage::LoadAnswer::Fail) << false;
}

void TestWebControl::aLoadEndsOnALaterTurn()
{
    QFETCH(int, answer);
    QFETCH(bool, finished);
    // Set before the load, which takes its outcome from here.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer(answer));
    KivWebView view;
    QSignalSpy loaded(&view, &KivWebView::signalPageLoadFinished);
    QSignalSpy pageLoaded(view.webPage(), &QCefWebPage::loadFinished);
    QSignalSpy urls(view.webPage(), &QCefWebPage::urlChanged);
    view.resetLoadedFinishedFlag();
    view.load(ServicePage, QString());
    // The address changes at once, while the signals about it wait for a later turn. Code may thus
    // connect to them after calling load() and still miss nothing.
    QCOMPARE(view.url(), ServicePage);
    QCOMPARE(urls.count(), 0);
    QCOMPARE(loaded.count(), 0);
    // Runs the event loop until the signal comes, for at most a second. A failed load sends it
    // too, with false as its argument.
    QVERIFY(loaded.wait(1000));
    QCOMPARE(urls.count(), 1);
    QCOMPARE(urls.first().first().toUrl(), ServicePage);
    QCOMPARE(loaded.first().first().toBool(), finished);
    QCOMPARE(pageLoaded.count(), 1);
    QCOMPARE(view.isLoadedFinished(), finished);

    view.resetLoadedFinishedFlag();
    QVERIFY(!view.isLoadedFinished());
    view.reload();
    // wait() needs a new emission; the one from the first load does not satisfy it. The flag was
    // cleared just before, so its value must come from the reload.
    QVERIFY(loaded.wait(1000));
    QCOMPARE(view.isLoadedFinished(), finished);
    QCOMPARE(view.recorder().count(QStringLiteral("reload")), 1);
}

void TestWebControl::theBackActionFollowsThePagesHistory()
{
    // Held, the load cannot end by itself, so the history is changed by the steps below and
    // nothing else.
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Hold);
    KivWebView view;
    view.load(ServicePage, QString());
    QAction *back = view.pageAction(QCefWebPage::Back);
    QVERIFY(back);
    QVERIFY(!back->isEnabled());
    const QUrl next(QStringLiteral("http://127.0.0.1:1/web/client/pages/notice/detail.html"));
    view.webPage()->navigate(next);
    QVERIFY(back->isEnabled());
    QCOMPARE(view.url(), next);
    // Going back takes effect at once and returns to the first page, where nothing is left behind
    // it, so the action is disabled again.
    back->trigger();
    QCOMPARE(view.url(), ServicePage);
    QVERIFY(!back->isEnabled());
    // A held load ends when the page says so.
    QSignalSpy loaded(view.webPage(), &QCefWebPage::loadFinished);
    // finishLoad() emits before it returns; no wait is needed, unlike with a load that ends by
    // itself.
    view.webPage()->finishLoad(true, QStringLiteral("Notices"));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(view.webPage()->title(), QStringLiteral("Notices"));
}

void TestWebControl::theGlobalBridgeTellsThePageTheStorageState()
{
    KivWebView view;
    auto *global = new GlobalWebBridge(&view);
    // The bridge has the view as its parent and is deleted with it.
    QCOMPARE(global->parent(), &view);
    view.load(ServicePage, QString());
    // The object reaches the page as compact JSON text, the last argument of the script function
    // "updateStorageState". The page is loaded first, so that there is one of the service to tell.
    global->updateStorageState(QJsonObject{{QStringLiteral("used"), 5}});
    const auto calls = view.recorder().calls(QStringLiteral("callJs"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.first().toString(), QStringLiteral("updateStorageState"));
    QCOMPARE(calls.first().args.last().toString(), QStringLiteral("{\"used\":5}"));
}

void TestWebControl::thePagesRequestsReachTheView()
{
    QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Hold);
    KivWebView view;
    QSignalSpy states(view.webPage(), &QCefWebPage::loadingStateChanged);
    QSignalSpy downloads(view.webPage(), &QCefWebPage::triggerDownload);
    view.load(ServicePage, QString());
    QVERIFY(view.webPage()->isLoading());
    // takeLast() also removes the entry, so the next check cannot read this one again. The first
    // value agrees with isLoading() above.
    QCOMPARE(states.takeLast(), (QList<QVariant>{true, false, false}));
    view.webPage()->navigate(QUrl(QStringLiteral("http://127.0.0.1:1/web/files")));
    // The second value is now true, in step with the back action, which a navigation enables in
    // the test before last.
    QCOMPARE(states.takeLast(), (QList<QVariant>{false, true, false}));
    view.webPage()->requestDownload(QStringLiteral("http://127.0.0.1:1/files/plan.pdf"));
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(downloads.first().first().toString(), QStringLiteral("http://127.0.0.1:1/files/plan.pdf"));
    // Nothing to finish once the load ended.
    view.webPage()->finishLoad(true);
    // Must come before the call that warns. It is a check as well: the test fails if this message
    // does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "web page: no load to finish");
    view.webPage()->finishLoad(true);
    // The view paints the address it shows.
    view.resize(400, 200);
    QVERIFY(!view.grab().isNull());
}

QTEST_MAIN(TestWebControl)
#include "tst_webcontrol.moc"
