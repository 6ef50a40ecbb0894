// The micro-lecture windows the host makes: the frameless player with its buttons and its
// close handshake with the page, the plain windows of other types, and what their pages may
// ask through the bridge.
#include "EngineFixture.h"
#include "IdTexts.h"

#include <KivChat/microlecture/MicrolectureSubWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/FramelessManager.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Drives micro-lecture windows from two sides, widget events such as close, click and resize on
// one and bridge calls made as their page on the other, then checks the widget state, the emitted
// signals and the calls the web view recorded. Tests that need a loaded page get their window from
// openWindow, while those about loading itself build the window directly. The engine fixture is
// reset before each data row, and windows left over are deleted after it, so a row that stops at a
// failed check leaves none to the next.
const QString BridgeName = QStringLiteral("myMicrolecture");
const QString DetailPath = QStringLiteral("/client/pages/microlecture/im/?routerTo=detail&cid=3&lid=4");

// Reads the engine's base address at each call, so the address a window is opened with and the one
// a test expects come from the same join.
QString underWebBase(const QString &path)
{
    return KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), path);
}

// A window the host made and showed, its page loaded.
QPointer<MicrolectureSubWidget> openWindow(int type, const QSize &size = QSize(640, 420))
{
    // A QPointer, because a window that closes deletes itself: the pointer then turns null, which
    // is what isGone() reads.
    QPointer<MicrolectureSubWidget> window = new MicrolectureSubWidget(type, underWebBase(DetailPath), size);
    window->show();
    // The event loop runs during the wait, so the window could be deleted meanwhile; the lambda
    // tests the pointer before using it. On a timeout the caller gets null and the window itself
    // is left to cleanup().
    if (!QTest::qWaitFor([window]() { return window && window->getWebView()->isLoadedFinished(); }))
        return nullptr;
    return window;
}

// How often the window asked its page to close its player.
int closeAsks(MicrolectureSubWidget *window)
{
    int asks = 0;
    // Only the first argument of each recorded callJs is compared, since the window may send its
    // page other scripts too. A call without arguments yields an empty text and counts as 0.
    for (const EngineCall &call : window->getWebView()->recorder().calls(QStringLiteral("callJs")))
        asks += call.args.value(0).toString() == QLatin1String("closePlayerWidget") ? 1 : 0;
    return asks;
}

// Gone once deferred deletions ran.
bool isGone(const QPointer<MicrolectureSubWidget> &window)
{
    // Closing only schedules the deletion, and a test function does not return to the event loop
    // that would carry it out. The deferred deletions are therefore run here, for all objects and
    // not just this window, so use the window for the last time before calling this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

} // namespace

class TestMicrolectureWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aWindowsSizeComesFromItsType_data();
    void aWindowsSizeComesFromItsType();
    void thePlayerAsksItsPageBeforeClosing_data();
    void thePlayerAsksItsPageBeforeClosing();
    void anotherTypeLeavesClosingToItsOwner();
    void theMaximiseButtonShowsTheState();
    void aResizeKeepsTheStripAndTheButtons();
    void onlyAnAddressOfTheServiceIsLoaded_data();
    void onlyAnAddressOfTheServiceIsLoaded();
    void aChosenCollectionIsReported_data();
    void aChosenCollectionIsReported();
    void thePlayerIsFramelessAndItsSharesGoToTheTool();
    void aFinishedLoadShowsTheWindowLater();

private:
    // An installed translator is not owned by the application and is removed when destroyed, so it
    // has to live as long as the test object and cannot be a local of initTestCase().
    IdTexts m_texts;
};

void TestMicrolectureWindows::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestMicrolectureWindows::init()
{
    EngineFixture::reset();
}

void TestMicrolectureWindows::cleanup()
{
    // The list is a snapshot, so deleting a window does not disturb the loop. Deleting directly
    // also skips close(), which a player would refuse the first time while it asks its page.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MicrolectureSubWidget *>(widget))
            delete widget;
    }
}

void TestMicrolectureWindows::aWindowsSizeComesFromItsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");

    // Type 0 ignores the size asked for, whether smaller or larger: 400 x 300 and 1600 x 900 both
    // give 992 x 498, which is its minimum as well.
    QTest::newRow("a small player") << 0 << QSize(400, 300) << QSize(992, 498) << QSize(992, 498);
    QTest::newRow("a large player") << 0 << QSize(1600, 900) << QSize(992, 498) << QSize(992, 498);
    // Other types take the size asked for, and 0 x 0 is the minimum of a widget on which none was
    // set.
    QTest::newRow("the collection picker") << 3 << QSize(400, 300) << QSize(400, 300) << QSize(0, 0);
    QTest::newRow("a page of another type") << 2 << QSize(740, 600) << QSize(740, 600) << QSize(0, 0);
}

void TestMicrolectureWindows::aWindowsSizeComesFromItsType()
{
    QFETCH(int, type);
    QFETCH(QSize, asked);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);

    QPointer<MicrolectureSubWidget> window = openWindow(type, asked);
    QVERIFY(window);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSize(), minimum);
    QCOMPARE(window->url(), underWebBase(DetailPath));
    // The closing tests rest on this attribute: without it a closed window would only be hidden
    // and isGone() would stay false.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    // Only the player has its own buttons.
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("closeButton")) != nullptr, type == 0);
    if (type == 0) {
        // 500 x 300 is below the minimum in both directions, so the resize is clamped back to 992
        // x 498.
        window->resize(500, 300);
        QCOMPARE(window->size(), QSize(992, 498));
    }
}

void TestMicrolectureWindows::thePlayerAsksItsPageBeforeClosing_data()
{
    // A step "close" is window->close(), "button" a click on the close button, and "page true" or
    // "page false" a closeWidget call from the page with that value.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("asks");
    QTest::addColumn<bool>("closed");

    // A first close is held back and turned into one request to the page. A second close goes
    // through without asking again, so two closes still count 1 ask.
    QTest::newRow("the user closes once") << QStringList{"close"} << 1 << false;
    QTest::newRow("the user closes twice") << QStringList{"close", "close"} << 1 << true;
    QTest::newRow("the close button") << QStringList{"button"} << 1 << false;
    // What "page false" does depends on what came before it. After a pending ask it is the answer
    // that closes the window; as a first step, two rows below, it only makes the window ask.
    QTest::newRow("the page answers") << QStringList{"close", "page false"} << 1 << true;
    // With true the page closes the window at once, whether or not it was asked: 0 asks here, 1 in
    // the last row, where "page false" had caused one.
    QTest::newRow("the page closes it") << QStringList{"page true"} << 0 << true;
    QTest::newRow("the page asks without closing") << QStringList{"page false"} << 1 << false;
    QTest::newRow("asked, then the page closes it") << QStringList{"page false", "page true"} << 1 << true;
}

void TestMicrolectureWindows::thePlayerAsksItsPageBeforeClosing()
{
    QFETCH(QStringList, steps);
    QFETCH(int, asks);
    QFETCH(bool, closed);

    QPointer<MicrolectureSubWidget> window = openWindow(0);
    QVERIFY(window);
    for (const QString &step : steps) {
        if (step == QLatin1String("close"))
            window->close();
        else if (step == QLatin1String("button"))
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        else
            window->getWebView()->callBridge(BridgeName, QStringLiteral("closeWidget"),
                                             {step.endsWith(QLatin1String("true"))});
    }
    // Count before calling isGone(): a closed window still exists at this point, but its recorder
    // goes with it once the deferred deletion has run.
    QCOMPARE(closeAsks(window), asks);
    QCOMPARE(isGone(window), closed);
    if (!closed)
        QVERIFY(window->isVisible());
}

void TestMicrolectureWindows::anotherTypeLeavesClosingToItsOwner()
{
    QPointer<MicrolectureSubWidget> window = openWindow(2);
    QVERIFY(window);
    QSignalSpy asked(window.data(), &MicrolectureSubWidget::signalClose);
    // The value makes no difference for this type: both calls end in signalClose, giving 2
    // signals, and the window stays open.
    for (const bool isClose : {true, false})
        window->getWebView()->callBridge(BridgeName, QStringLiteral("closeWidget"), {isClose});
    QCOMPARE(asked.size(), 2);
    // Running the deferred deletions here would expose a close that the window had carried out by
    // itself.
    QVERIFY(!isGone(window));
    QVERIFY(window->isVisible());
    // Its owner's close is taken at once, without asking the page.
    window->close();
    QCOMPARE(closeAsks(window), 0);
    QVERIFY(isGone(window));
}

void TestMicrolectureWindows::theMaximiseButtonShowsTheState()
{
    QPointer<MicrolectureSubWidget> window = openWindow(0);
    QVERIFY(window);
    auto *button = window->findChild<QPushButton *>(QStringLiteral("maxButton"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The window system may apply the new state later, hence the retrying check; once it holds,
    // the button has to show the new state already.
    QTRY_VERIFY(window->isMaximized());
    QCOMPARE(button->toolTip(), QStringLiteral("ID_Restore"));
    QVERIFY(button->styleSheet().contains(QLatin1String("player_restore_normal.svg")));
    // The restore icon must replace the maximise icon, not be added to a style sheet that still
    // names it.
    QVERIFY(!button->styleSheet().contains(QLatin1String("player_max")));

    // With both flags set full screen wins, and the button offers ID_max again. Dropping only the
    // full-screen flag must bring ID_Restore back, as the window is still maximised.
    window->setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    QVERIFY(button->styleSheet().contains(QLatin1String("player_max_hover.svg")));

    window->setWindowState(Qt::WindowMaximized);
    QCOMPARE(button->toolTip(), QStringLiteral("ID_Restore"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!window->isMaximized());
    QCOMPARE(button->toolTip(), QStringLiteral("ID_max"));
    // Qt sets this attribute when the pointer enters a widget and clears it when it leaves. If it
    // stayed set after the restore, the button would go on being drawn as hovered.
    QVERIFY(!button->testAttribute(Qt::WA_UnderMouse));

    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("minButton"))->toolTip(), QStringLiteral("ID_min"));
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("closeButton"))->toolTip(), QStringLiteral("ID_Close"));
}

void TestMicrolectureWindows::aResizeKeepsTheStripAndTheButtons()
{
    QPointer<MicrolectureSubWidget> window = openWindow(0);
    QVERIFY(window);
    auto *strip = window->findChild<QWidget *>(QStringLiteral("titleArea"));
    auto *toolbar = window->findChild<QWidget *>(QStringLiteral("toolbarWidget"));
    QVERIFY(strip && toolbar);
    QCOMPARE(toolbar->size(), QSize(108, 24));
    // No size here is below the 992 x 498 minimum, or the resize would be clamped and the sums
    // would not fit. The last one shrinks the window again after it grew.
    for (const QSize &size : {QSize(992, 498), QSize(1300, 700), QSize(1000, 500)}) {
        window->resize(size);
        // At a width of 992 the strip is 912 wide and the toolbar starts at x = 884, so they
        // overlap by 28 pixels. The toolbar's 108 pixels end at the right edge, and 12 above and
        // below its 24 centre it in the strip's 48.
        QCOMPARE(strip->geometry(), QRect(0, 0, size.width() - 80, 48));
        QCOMPARE(toolbar->pos(), QPoint(size.width() - 108, 12));
    }
}

void TestMicrolectureWindows::onlyAnAddressOfTheServiceIsLoaded_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("a detail page") << underWebBase(DetailPath) << true;
    QTest::newRow("another site") << "https://elsewhere.example/client/pages/x" << false;
    QTest::newRow("a local file") << "file:///tmp/page.html" << false;
    // The joined text begins with the web base but resolves to a place outside it, so comparing
    // prefixes alone would let it through.
    QTest::newRow("out of the web base") << underWebBase("/../admin") << false;
    // The window does not complete a bare path with the base; its caller has to pass the whole
    // address.
    QTest::newRow("a path alone") << DetailPath << false;
}

void TestMicrolectureWindows::onlyAnAddressOfTheServiceIsLoaded()
{
    QFETCH(QString, address);
    QFETCH(bool, loaded);

    for (const int type : {0, 3}) {
        auto *window = new MicrolectureSubWidget(type, address, QSize(500, 400));
        // Checked straight after construction, without show() or an event loop, so the constructor
        // itself must start the load. A refused address leaves the view's own address empty, while
        // window->url() still returns what was passed in.
        QCOMPARE(window->getWebView()->recorder().count(QStringLiteral("load")), loaded ? 1 : 0);
        QCOMPARE(window->getWebView()->url().isEmpty(), !loaded);
        QCOMPARE(window->url(), address);
        delete window;
    }
}

void TestMicrolectureWindows::aChosenCollectionIsReported_data()
{
    QTest::addColumn<QString>("request");
    // "id name", or empty when nothing is reported.
    QTest::addColumn<QString>("reported");

    QTest::newRow("an id as digits") << R"({"id":"42","name":"Fractions"})" << "42 Fractions";
    QTest::newRow("an id as a number") << R"({"id":42,"name":"Fractions"})" << "42 Fractions";
    // 2147483647 is the largest value a 32-bit int holds and must pass; one more, in the next row,
    // must be dropped and not wrapped to a negative id.
    QTest::newRow("the largest int") << R"({"id":"2147483647","name":"Big"})" << "2147483647 Big";
    QTest::newRow("beyond the bus's int") << R"({"id":"2147483648","name":"Big"})" << "";
    // 4294967338 is 2^32 + 42, so cutting it to 32 bits would report collection 42, which the page
    // never chose.
    QTest::newRow("beyond 32 bits") << R"({"id":4294967338,"name":"Wraps to 42"})" << "";
    QTest::newRow("a negative id") << R"({"id":-1,"name":"x"})" << "";
    QTest::newRow("no number") << R"({"id":"forty","name":"x"})" << "";
    QTest::newRow("not JSON") << "id=42" << "";
}

void TestMicrolectureWindows::aChosenCollectionIsReported()
{
    QFETCH(QString, request);
    QFETCH(QString, reported);

    QPointer<MicrolectureSubWidget> window = openWindow(3);
    QVERIFY(window);
    QSignalSpy chosen(ImSignalObject::instance(), &ImSignalObject::setCollectionInfo);
    window->getWebView()->callBridge(BridgeName, QStringLiteral("setSelectedCollection"),
                                     {request, QStringLiteral("cb")});
    // All reports are joined, so a repeated one shows up as "42 Fractions|42 Fractions". An empty
    // text means no signal at all, since even id 0 with an empty name would give "0 ".
    QStringList lines;
    for (const QList<QVariant> &signal : qAsConst(chosen))
        lines << QStringLiteral("%1 %2").arg(signal.at(0).toInt()).arg(signal.at(1).toString());
    QCOMPARE(lines.join(QLatin1Char('|')), reported);
}

void TestMicrolectureWindows::thePlayerIsFramelessAndItsSharesGoToTheTool()
{
    QPointer<MicrolectureSubWidget> window = openWindow(0);
    QVERIFY(window);
    // A widget has a window handle only once its native window exists, which the show() in
    // openWindow brings about.
    QWindow *handle = window->windowHandle();
    QVERIFY(handle);
    QVERIFY(FramelessManager::instance()->isWindowRegistered(handle));
    const FramelessManager::Options options = FramelessManager::instance()->windowOptions(handle);
    QCOMPARE(options.titleHeight, 48);
    QVERIFY(options.isOnButtons);
    const QWidget *toolbar = window->findChild<QWidget *>(QStringLiteral("toolbarWidget"));
    // At the opening size the toolbar's centre is (937, 23), while (100, 20) lies within the
    // 48-pixel title height but left of the buttons.
    QVERIFY(options.isOnButtons(toolbar->geometry().center()));
    QVERIFY(!options.isOnButtons(QPoint(100, 20)));
    QCOMPARE(window->getWebView()->page()->backgroundColor(), QColor(33, 33, 33));

    auto *tool = ShareToChatTool::instance();
    const QString request = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"coverUrl", "https://covers.example/c.png"}, {"lectureId", 8}, {"title", "Cells"}})
            .toJson(QJsonDocument::Compact));
    window->getWebView()->callBridge(BridgeName, QStringLiteral("shareMicrolecture"), {request});
    // The share reaches the tool on a later event-loop turn, not inside the bridge call, so the
    // count is still 0 here.
    QCOMPARE(tool->recorder().count(QStringLiteral("onShareMicrolecture")), 0);
    QTRY_COMPARE(tool->recorder().count(QStringLiteral("onShareMicrolecture")), 1);
    // The page sends lectureId as the number 8, and the tool receives it as text.
    QCOMPARE(tool->recorder().calls().last().args.value(3).toString(), QStringLiteral("8"));

    // A plain window shares nothing of its own.
    QPointer<MicrolectureSubWidget> plain = openWindow(2);
    QVERIFY(plain);
    plain->getWebView()->callBridge(BridgeName, QStringLiteral("shareMicrolecture"), {request});
    // Gives a delayed share time to arrive; checking at once would pass even if one were on its
    // way. The count stays at the player's 1.
    QTest::qWait(10);
    QCOMPARE(tool->recorder().count(QStringLiteral("onShareMicrolecture")), 1);
}

void TestMicrolectureWindows::aFinishedLoadShowsTheWindowLater()
{
    auto *window = new MicrolectureSubWidget(0, underWebBase(DetailPath), QSize());
    QPointer<MicrolectureSubWidget> guard(window);
    QElapsedTimer clock;
    clock.start();
    // Called directly on a window that was never shown, so it is the slot and not a show() that
    // makes it visible. The clock starts before the call, so the 300 ms cover the whole delay.
    window->loadFinishedSlot(false);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window->isVisible());
    QVERIFY(clock.elapsed() >= 300);
    // Deletes through the guard, so this does nothing if the window has already gone.
    delete guard.data();
}

QTEST_MAIN(TestMicrolectureWindows)
#include "tst_microlecturewindows.moc"
