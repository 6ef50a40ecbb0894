// Where the plug-in's windows open: centred over the window they were opened from and inside
// that window's screen, and where a window's last word shows once it has gone.
#include <KivChat/common/WindowPlacement.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A window without a frame, so that its frame and its geometry are one rectangle.
std::unique_ptr<QWidget> window(const QRect &geometry, const QSize &minimum = QSize())
{
    // No parent, so the returned pointer is the sole owner and the widget is a window by itself.
    auto made = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // A default QSize is invalid and means no minimum. The minimum goes in before the geometry, so
    // that the size set next is already bounded by it.
    if (minimum.isValid())
        made->setMinimumSize(minimum);
    made->setGeometry(geometry);
    return made;
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void centredOverTheOpenerInsideTheScreen_data();
    void centredOverTheOpenerInsideTheScreen();
    void keptWithinTheScreen_data();
    void keptWithinTheScreen();
    void windowOpensOverItsOpener_data();
    void windowOpensOverItsOpener();
    void lastWordShowsOverTheOpenerWhileItShows();
    void theOpenerIsTheActiveWindowUnlessADialog();
};

// Runs once before the other tests; when it fails, none of them run, so a different screen shows
// up here and not as a row of odd positions.
void TestWindowPlacement::initTestCase()
{
    // The rows below are written for the offscreen platform's one screen.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
}

void TestWindowPlacement::centredOverTheOpenerInsideTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1920, 1040);
    // Half the spare room on each side: 300 + (1100 - 544) / 2 = 578, and 100 + (720 - 637) / 2 =
    // 141 with the half pixel dropped.
    QTest::newRow("over the middle of its opener")
        << QSize(544, 637) << QRect(300, 100, 1100, 720) << screen << QRect(578, 141, 544, 637);
    // Centring gives (1514, 810). The furthest place that still fits is 1920 - 1072 = 848 and 1040
    // - 700 = 340, so both coordinates are pulled back to that.
    QTest::newRow("an opener in the bottom right corner: up and left into the screen")
        << QSize(1072, 700) << QRect(1500, 800, 1100, 720) << screen << QRect(848, 340, 1072, 700);
    // The window is taller than its opener, so centring puts its top above the opener's, and both
    // coordinates come out negative before they are raised to 0.
    QTest::newRow("an opener past the top left: down and right into the screen")
        << QSize(544, 637) << QRect(-400, -300, 600, 400) << screen << QRect(0, 0, 544, 637);
    // The size is cut on both axes, which leaves the screen's origin as the one place that fits.
    QTest::newRow("larger than the screen: cut to it") << QSize(2400, 1200) << QRect(300, 100, 1100, 720) << screen
                                                       << QRect(0, 0, 1920, 1040);
    // Coordinates run across the whole desktop: the area starts at x = 1920, and 2100 + 100 = 2200
    // already lies inside it, so nothing is moved.
    QTest::newRow("a second screen to the right")
        << QSize(400, 300) << QRect(2100, 200, 600, 400) << QRect(1920, 0, 1280, 1024) << QRect(2200, 250, 400, 300);
}

void TestWindowPlacement::centredOverTheOpenerInsideTheScreen()
{
    QFETCH(QSize, size);
    QFETCH(QRect, opener);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    QCOMPARE(KivChat::centredWithin(size, opener, area), placed);
}

// The size is the same before and after in these rows; just the position changes, and each axis by
// itself. Below the bottom edge y becomes 1040 - 576 = 464 while x stays 900.
void TestWindowPlacement::keptWithinTheScreen_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("fits: stays") << QRect(512, 400, 576, 576) << QRect(512, 400, 576, 576);
    QTest::newRow("below the bottom edge: up") << QRect(900, 700, 576, 576) << QRect(900, 464, 576, 576);
    QTest::newRow("past the right edge: left") << QRect(1700, 20, 576, 576) << QRect(1344, 20, 576, 576);
    QTest::newRow("past the left and top edges") << QRect(-188, -20, 576, 576) << QRect(0, 0, 576, 576);
}

void TestWindowPlacement::keptWithinTheScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, placed);
    QCOMPARE(KivChat::keptWithin(rect, QRect(0, 0, 1920, 1040)), placed);
}

void TestWindowPlacement::windowOpensOverItsOpener_data()
{
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("centred over its opener") << QRect(100, 50, 500, 400) << QSize(300, 200) << QSize()
                                             << QRect(200, 150, 300, 200);
    // Centred, the window would span x from 550 to 850 on a screen 800 wide, so it moves left to
    // 800 - 300 = 500. The height fits, and y stays at 300 + 50 = 350.
    QTest::newRow("an opener at the screen's right edge") << QRect(500, 300, 400, 300) << QSize(300, 200) << QSize()
                                                          << QRect(500, 350, 300, 200);
    QTest::newRow("larger than the screen: cut to it") << QRect(100, 50, 500, 400) << QSize(1200, 800) << QSize()
                                                       << QRect(0, 0, 800, 600);
    // A widget cannot go below its minimum, so the cut to 800 x 600 does not take hold. The window
    // keeps its size and sits at the origin, with its top left corner in view.
    QTest::newRow("a minimum larger than the screen: at its top left")
        << QRect(100, 50, 500, 400) << QSize(1072, 700) << QSize(1072, 700) << QRect(0, 0, 1072, 700);
}

void TestWindowPlacement::windowOpensOverItsOpener()
{
    QFETCH(QRect, opener);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QRect, placed);
    const auto over = window(opener);
    over->show();
    // Starts at the screen's origin, so that a centred position can come from placeOverOpener
    // alone.
    const auto opened = window(QRect(QPoint(0, 0), size), minimum);
    KivChat::placeOverOpener(opened.get(), over.get());
    opened->show();
    QCOMPARE(opened->geometry(), placed);
    // Placing also records the opener on the window, which toastArea relies on later.
    QCOMPARE(KivChat::openerOf(opened.get()), over.get());
}

// Takes the opener through its three states, showing, hidden and destroyed, while the opened
// window stays where it was moved to.
void TestWindowPlacement::lastWordShowsOverTheOpenerWhileItShows()
{
    auto over = window(QRect(100, 50, 500, 400));
    over->show();
    const auto opened = window(QRect(0, 0, 300, 200));
    KivChat::placeOverOpener(opened.get(), over.get());
    opened->show();
    // The user moved the window away from its opener: its word still shows over the opener.
    opened->move(480, 390);
    QCOMPARE(KivChat::toastArea(opened.get()), QRect(100, 50, 500, 400));
    // Without its opener, where the window is.
    over->hide();
    QCOMPARE(KivChat::toastArea(opened.get()), QRect(480, 390, 300, 200));
    // The opener dies before the window it opened. The recorded link has to turn null by itself,
    // as a plain pointer would dangle here.
    over.reset();
    QCOMPARE(KivChat::openerOf(opened.get()), nullptr);
    QCOMPARE(KivChat::toastArea(opened.get()), QRect(480, 390, 300, 200));
}

void TestWindowPlacement::theOpenerIsTheActiveWindowUnlessADialog()
{
    const auto page = window(QRect(0, 0, 600, 400));
    // The child belongs to the page as well as to this pointer. Declared after the page, it is
    // destroyed first and takes itself off the page, so it is not deleted twice.
    auto child = std::make_unique<QWidget>(page.get());
    page->show();
    const auto detached = window(QRect(100, 100, 300, 300));
    detached->show();
    QApplication::setActiveWindow(detached.get());
    // Activation may arrive through the event loop, so the check is repeated until it holds or
    // times out.
    QTRY_COMPARE(QApplication::activeWindow(), detached.get());
    // A notice opened from a detached chat opens over it.
    QCOMPARE(KivChat::openerWindow(child.get()), detached.get());
    // A dialog on top is no opener, made as a window of its own or not: the page is.
    for (const Qt::WindowFlags flags : {Qt::WindowFlags(), Qt::WindowFlags(Qt::Window)}) {
        // Without a window type QDialog makes itself a Qt::Dialog; given Qt::Window it keeps that
        // type. The second round therefore has a dialog that its window type does not give away.
        QDialog dialog(nullptr, flags);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        // The answer falls back to the window the child sits in, not to the detached window that
        // was active before.
        QCOMPARE(KivChat::openerWindow(child.get()), page.get());
    }
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
