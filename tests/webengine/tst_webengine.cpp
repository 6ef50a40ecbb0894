// The browser view over the real engine (Qt WebEngine): pages of the loopback service under the
// web base reach their bridges through QWebChannel and get their answers; callJs reaches the
// page's function; pages of another site, or reached through an encoded separator, get no
// bridge, nor does a frame of another site in a page of the service; a navigation out withdraws
// them; a download is announced.
#include "EchoBridge.h"
#include "EngineFixture.h"
#include "LogCapture.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWebControl/KivWebBridge.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The engine's renderer is a process of its own: a page takes a while on a busy machine. (The
// waits go through QTRY, whose waits run the event loop all along: the engine's own tasks come
// through it one after the other.)
constexpr int Timeout = 30000;

// A page of the demo's kind: the channel from qrc, then its own script.
QByteArray page(const QByteArray &script, const QByteArray &body = QByteArray())
{
    // The library loads in the head, so QWebChannel is defined when the script runs; the body
    // markup comes before the script, so the script can look up its elements at once. The script
    // goes in raw and must not contain a closing script tag. The title "loading" differs from the
    // titles the tests wait for.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>loading</title>"
           "<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script></head><body>" +
           body + "<script>" + script + "</script></body></html>";
}

// Tells in its title whether the page got the channel's transport, and when it has, reaches
// the bridge and tells what it heard.
const QByteArray AskTheBridge =
    "window.told = 'nothing';"
    "window.onTold = function (text) { window.told = text; document.title = 'told ' + text; };"
    "if (typeof qt === 'undefined' || !qt.webChannelTransport) {"
    "  document.title = 'no transport';"
    "} else {"
    "  new QWebChannel(qt.webChannelTransport, function (channel) {"
    "    var bridge = channel.objects.X;"
    "    if (!bridge) { document.title = 'no bridge'; return; }"
    "    var level = bridge.level;"
    "    bridge.level = 9;"
    "    bridge.echo('{\"a\":1}', 'onTold', function (answer) {"
    "      document.title = 'answer ' + answer + ' level ' + level;"
    "    });"
    "  });"
    "}";

} // namespace

// Two loopback servers live through the whole run, while each test opens a view of its own. A page
// reports by changing its title, since its process shares no memory with the test; the test polls
// that title and then compares what the bridge heard with what the view says of itself.
class TestWebEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and init and cleanup around each test and each data
    // row. Cleanup runs after a failed check too, so a test may return early without leaving its
    // view behind.
    void initTestCase();
    void init();
    void cleanup();

    void aServicePageCallsABridgeSlotAndGetsItsAnswer();
    void callJsReachesThePagesFunction();
    void thePageReachesOnlyTheBridgesOwnMembers();
    void pagesOutsideTheWebBaseGetNoBridge_data();
    void pagesOutsideTheWebBaseGetNoBridge();
    void aNavigationOutWithdrawsTheBridges();
    void anAddressMovedOutOfTheBaseReachesNothing();
    void aFrameOfAnotherSiteInAServicePageGetsNoBridge();
    void aDownloadIsAnnounced();
    void theBackActionFollowsTheEnginesHistory();

private:
    // A view with the bridge "X", loading the address; shown, as a page would be.
    KivWebView *openView(const QUrl &address);
    // The path is joined as text and starts with a slash; "%2F" in it stays encoded in the
    // resulting address.
    QUrl servicePage(const QString &path) const;

    std::unique_ptr<LoopbackHttpServer> m_service;
    // Another site, on another port.
    std::unique_ptr<LoopbackHttpServer> m_elsewhere;
    std::unique_ptr<KivWebView> m_view;
    // Not owned: cleanup destroys the view and merely clears this pointer. Valid from openView to
    // cleanup.
    EchoBridge *m_bridge = nullptr;
};

void TestWebEngine::initTestCase()
{
    QCefWebView::setEngineWanted(true);
    m_service = std::make_unique<LoopbackHttpServer>();
    m_elsewhere = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_service->isListening() && m_elsewhere->isListening());
    // Both servers give the same page under the same path, so a different outcome can come only
    // from where the page was loaded.
    const QByteArray asking = page(AskTheBridge);
    m_service->setReply(QStringLiteral("/web/pages/ask.html"), asking, 200, "text/html");
    m_elsewhere->setReply(QStringLiteral("/web/pages/ask.html"), asking, 200, "text/html");
    // What the service answers to "/web/..%2Fother/ask.html", decoded as it decodes paths.
    m_service->setReply(QStringLiteral("/web/../other/ask.html"), asking, 200, "text/html");
    // leave is defined ahead of the asking script, so it exists by the time the title shows the
    // answer and the test calls it.
    m_service->setReply(QStringLiteral("/web/pages/leave.html"),
                        page("window.leave = function (to) { location.href = to; };" + AskTheBridge),
                        200, "text/html");
    // The page keeps the bridge object in window and says "ready" once the channel is set up. Its
    // move function changes the address and calls the bridge in the same run of script, so the
    // call follows the change with no pause between them.
    m_service->setReply(QStringLiteral("/web/pages/moves.html"),
                        page("window.move = function (to) {"
                             "  history.pushState({}, '', to);"
                             "  window.bridge.echo('moved', 'onTold', function (answer) {"
                             "    document.title = 'answer after the move [' + answer + ']'; });"
                             "};"
                             "new QWebChannel(qt.webChannelTransport, function (channel) {"
                             "  window.bridge = channel.objects.X; document.title = 'ready'; });"),
                        200, "text/html");
    // The filter drops what the channel's script adds to the object: names with "__" in front,
    // signatures with a bracket, and its own helpers. The echo is sent last: the channel's
    // messages are handled in order, so its answer shows that the deleteLater call and the
    // objectName write were already dealt with.
    m_service->setReply(QStringLiteral("/web/pages/members.html"),
                        page("new QWebChannel(qt.webChannelTransport, function (channel) {"
                             "  var names = Object.keys(channel.objects.X).filter(function (key) {"
                             "    return typeof channel.objects.X[key] === 'function' && key.indexOf('__') !== 0"
                             "      && key.indexOf('(') < 0 && key !== 'unwrapQObject' && key !== 'unwrapProperties'"
                             "      && key !== 'propertyUpdate' && key !== 'signalEmitted'; });"
                             "  channel.objects.X.deleteLater();"
                             "  channel.objects.X.objectName = 'renamed';"
                             "  channel.objects.X.echo('after', 'onTold', function () {"
                             "    document.title = 'members ' + names.sort().join(','); });"
                             "});"),
                        200, "text/html");
    // A service page holding a page of the other site, which tells it what it found.
    m_service->setReply(QStringLiteral("/web/pages/framed.html"),
                        page("window.addEventListener('message', function (event) {"
                             "  document.title = 'the frame says ' + event.data; });",
                             "<iframe src=\"" + m_elsewhere->baseUrl().toString().toUtf8() +
                                 "/web/pages/frame.html\"></iframe>"),
                        200, "text/html");
    // A frame of another origin cannot touch its parent's title, so it posts its finding as a
    // message. Each of the three outcomes has its own text, which tells a missing transport from a
    // channel without the bridge.
    m_elsewhere->setReply(QStringLiteral("/web/pages/frame.html"),
                          page("if (typeof qt === 'undefined' || !qt.webChannelTransport) {"
                               "  parent.postMessage('no transport', '*');"
                               "} else {"
                               "  new QWebChannel(qt.webChannelTransport, function (channel) {"
                               "    if (!channel.objects.X) { parent.postMessage('no bridge', '*'); return; }"
                               "    channel.objects.X.echo('from the frame', '', function (answer) {"
                               "      parent.postMessage('answer ' + answer, '*'); });"
                               "  });"
                               "}"),
                          200, "text/html");
    m_service->setReply(QStringLiteral("/web/pages/download.html"),
                        page("document.getElementById('plan').click(); document.title = 'clicked';",
                             "<a id=\"plan\" href=\"/web/files/plan.pdf\" download>plan</a>"),
                        200, "text/html");
    m_service->setReply(QStringLiteral("/web/files/plan.pdf"), QByteArray("%PDF-1.4\n"), 200, "application/pdf");
    m_service->setReply(QStringLiteral("/web/pages/first.html"), page("document.title = 'first';"), 200,
                        "text/html");
    m_service->setReply(QStringLiteral("/web/pages/second.html"), page("document.title = 'second';"), 200,
                        "text/html");
}

// The bases are set anew after each reset. With the web base at the service's "/web", both
// "/other/page.html" on the same server and any page of the other server lie outside it.
void TestWebEngine::init()
{
    EngineFixture::reset();
    KivEngine::CoreEngine::instance()->setBaseUrls(m_service->baseUrl().toString() + QStringLiteral("/web"),
                                                   m_service->baseUrl().toString() + QStringLiteral("/api"));
}

void TestWebEngine::cleanup()
{
    m_view.reset();
    m_bridge = nullptr;
}

// Replaces an earlier view, if there is one, and returns a pointer that stays owned by m_view. The
// bridge is registered before the load starts, so the page finds "X" when it opens its channel.
// Nothing here runs the event loop, so the caller gets the view before the page has reported
// anything.
KivWebView *TestWebEngine::openView(const QUrl &address)
{
    m_view = std::make_unique<KivWebView>();
    m_bridge = new EchoBridge(m_view.get(), m_view.get());
    m_view->registerObject(m_bridge, QStringLiteral("X"));
    m_view->resize(480, 320);
    m_view->show();
    m_view->load(address, QString());
    return m_view.get();
}

QUrl TestWebEngine::servicePage(const QString &path) const
{
    return QUrl(m_service->baseUrl().toString() + path);
}

void TestWebEngine::aServicePageCallsABridgeSlotAndGetsItsAnswer()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/ask.html")));
    // Connected after load was called, which is early enough as long as the signal comes through
    // the event loop: that first runs in the wait below.
    QSignalSpy loaded(view, &KivWebView::signalPageLoadFinished);
    QVERIFY(view->usesEngine());
    // The slot answers in upper case, so {"a":1} comes back as {"A":1}. Level 3 is what the page
    // read before it wrote 9.
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("answer {\"A\":1} level 3"), Timeout);
    QVERIFY(view->hasEngine());
    QCOMPARE(m_bridge->heard, QStringList{QStringLiteral("{\"a\":1}")});
    // The page wrote the property.
    QCOMPARE(m_bridge->level, 9);
    // The bridge's callJs went into the page before the slot's answer came back.
    QCOMPARE(view->recorder().count(QStringLiteral("callJs")), 1);
    // The script can set the title before the load is reported as finished, so this needs a wait
    // of its own.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, Timeout);
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(view->isLoadedFinished());
}

void TestWebEngine::callJsReachesThePagesFunction()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/ask.html")));
    // The echo itself makes the bridge call onTold, which sets a "told" title. Waiting for the
    // answer puts that behind, so the next "told" title comes from the call made here.
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("answer {\"A\":1} level 3"), Timeout);
    // The argument holds a single quote, a double quote and a backslash, which would break the
    // script or change the text if they were not escaped on the way into the page.
    m_bridge->callJs(QStringLiteral("onTold"), QStringLiteral("{\"drafts\":[1,\"two\"],\"quote\":\"'\\\"\"}"));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("told {\"drafts\":[1,\"two\"],\"quote\":\"'\\\"\"}"), Timeout);
    // A function the page lacks is not called, and nothing breaks.
    m_bridge->callJs(QStringLiteral("noSuchFunction"), QString());
    // This title proves that the page still runs scripts after the call to a missing function, and
    // that window.told kept its earlier value.
    view->webPage()->runJavaScript(QStringLiteral("document.title = 'still ' + window.told;"));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("still {\"drafts\":[1,\"two\"],\"quote\":\"'\\\"\"}"), Timeout);
}

void TestWebEngine::thePageReachesOnlyTheBridgesOwnMembers()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/members.html")));
    // deleteLater is among the names the page sees; what counts is that calling it has no effect,
    // as checked below.
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("members deleteLater,echo,heardCount"), Timeout);
    // Neither deleteLater nor objectName reached the bridge.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A deletion that got through would be waiting as a posted event. The line above delivers such
    // events now, so the bridge is looked up after it would have gone.
    QVERIFY(view->bridge(QStringLiteral("X")));
    QCOMPARE(m_bridge->objectName(), QString());
    QCOMPARE(m_bridge->heard, QStringList{QStringLiteral("after")});
}

void TestWebEngine::pagesOutsideTheWebBaseGetNoBridge_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("another site") << "elsewhere";
    QTest::newRow("out through an encoded slash") << "encoded";
}

// Each row gives a word from which the address is built. The encoded one starts with "/web/" as
// text, yet decodes to "/web/../other/ask.html", which resolves to "/other/ask.html", outside the
// base. The service has a reply for it, so the page does load and can report that it has no
// transport.
void TestWebEngine::pagesOutsideTheWebBaseGetNoBridge()
{
    QFETCH(QString, which);
    const QUrl address = which == QLatin1String("elsewhere")
                             ? QUrl(m_elsewhere->baseUrl().toString() + QStringLiteral("/web/pages/ask.html"))
                             : servicePage(QStringLiteral("/web/..%2Fother/ask.html"));
    KivWebView *view = openView(address);
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("no transport"), Timeout);
    QVERIFY(!view->servesBridges());
    // Started just before the call, so that messages from loading the page are not taken for the
    // one expected here.
    LogCapture log;
    m_bridge->callJs(QStringLiteral("onTold"), QStringLiteral("secret"));
    // Runs after callJs: had the call reached the page, window.told would hold "secret" instead of
    // its first value, "nothing".
    view->webPage()->runJavaScript(QStringLiteral("document.title = 'told ' + window.told;"));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("told nothing"), Timeout);
    QVERIFY(m_bridge->heard.isEmpty());
    // A dropped call is not recorded either, whereas the page inside the base leaves a count of 1.
    QCOMPARE(view->recorder().count(QStringLiteral("callJs")), 0);
    QVERIFY(!log.containing(QStringLiteral("outside the web base")).isEmpty());
}

void TestWebEngine::aNavigationOutWithdrawsTheBridges()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/leave.html")));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("answer {\"A\":1} level 3"), Timeout);
    QVERIFY(view->servesBridges());
    const QString outside = m_elsewhere->baseUrl().toString() + QStringLiteral("/web/pages/ask.html");
    // The page navigates itself, through its own function and with the address as the argument;
    // the view's load is not involved.
    m_bridge->callJs(QStringLiteral("leave"), outside);
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("no transport"), Timeout);
    QCOMPARE(view->url(), QUrl(outside));
    QVERIFY(!view->servesBridges());
    // The one entry is from the first page, before it left; the page outside added none.
    QCOMPARE(m_bridge->heard.size(), 1);
}

// pushState changes the address without loading a document, so the page keeps its transport and
// its bridge object. The view therefore has to judge by the current address and not by the one
// that was loaded.
void TestWebEngine::anAddressMovedOutOfTheBaseReachesNothing()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/moves.html")));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("ready"), Timeout);
    QVERIFY(view->servesBridges());
    // The document stays, with its channel; its address leaves the base, and it calls at once.
    view->webPage()->runJavaScript(QStringLiteral("move('/other/page.html');"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->servesBridges(), Timeout);
    QCOMPARE(view->url(), servicePage(QStringLiteral("/other/page.html")));
    LogCapture log;
    m_bridge->callJs(QStringLiteral("onTold"), QStringLiteral("secret"));
    QVERIFY(!log.containing(QStringLiteral("callJs dropped")).isEmpty());
    // The page sent its echo before this script ran, so once this title appears the call has had
    // its time to arrive, and an empty list means it was refused.
    view->webPage()->runJavaScript(QStringLiteral("document.title = 'after the move';"));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("after the move"), Timeout);
    QVERIFY(m_bridge->heard.isEmpty());
}

void TestWebEngine::aFrameOfAnotherSiteInAServicePageGetsNoBridge()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/framed.html")));
    // Only the page's own document gets the transport.
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("the frame says no transport"), Timeout);
    QVERIFY(view->servesBridges());
    // The outer page makes no bridge call itself, so an entry here could come only from the frame.
    QVERIFY(m_bridge->heard.isEmpty());
}

void TestWebEngine::aDownloadIsAnnounced()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/download.html")));
    // The page clicks its link while loading, so the spy has to be in place before the event loop
    // runs again; the wait below is the first to run it.
    QSignalSpy asked(view->webPage(), &QCefWebPage::triggerDownload);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, Timeout);
    QCOMPARE(asked.first().first().toString(), servicePage(QStringLiteral("/web/files/plan.pdf")).toString());
    // The page stays where it was.
    QCOMPARE(view->webPage()->title(), QStringLiteral("clicked"));
    QCOMPARE(view->url(), servicePage(QStringLiteral("/web/pages/download.html")));
}

void TestWebEngine::theBackActionFollowsTheEnginesHistory()
{
    KivWebView *view = openView(servicePage(QStringLiteral("/web/pages/first.html")));
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("first"), Timeout);
    // With one page in the history there is nothing to go back to, so the action starts disabled.
    QAction *back = view->pageAction(QCefWebPage::Back);
    QVERIFY(!back->isEnabled());
    // Connected after the first page is in, so it counts the move to the second page and the way
    // back: at least 2.
    QSignalSpy urls(view->webPage(), &QCefWebPage::urlChanged);
    view->load(servicePage(QStringLiteral("/web/pages/second.html")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("second"), Timeout);
    // The title and the history are reported separately, so the action may be enabled a little
    // after the title has changed.
    QTRY_VERIFY_WITH_TIMEOUT(back->isEnabled(), Timeout);
    back->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(view->webPage()->title(), QStringLiteral("first"), Timeout);
    QCOMPARE(view->url(), servicePage(QStringLiteral("/web/pages/first.html")));
    QVERIFY(urls.count() >= 2);
}

QTEST_MAIN(TestWebEngine)
#include "tst_webengine.moc"
