// The quick-start bar: which half a release asks for, its hover and press fills, the labels and
// their tooltips.
#include "EngineFixture.h"
#include "PaintRecorder.h"

#include <KivChat/chatlist/StartWidget.h>
#include <KivCommon/ImSignalObject.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

namespace {

// The bar at the list's width: its painted content is x 19..310 and y 1..64 (w 292, h 64), so
// each half of it is 146 px wide.
constexpr int BarWidth = 330;

// sendEvent() delivers synchronously, so the widget has reacted by the time this returns. "button"
// is the one that changed and "buttons" the set held after the event: a press passes left and
// left, a move none and left, a release left and none.
void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The highlight fills painted now, as "colour x,y wxh" (the icons are fills too).
QStringList fillsOf(StartWidget &bar)
{
    // The recorder stands in for the paint device, so a test reads back the drawing calls and
    // compares no pixels.
    PaintRecorder recorder(bar.size());
    bar.render(&recorder);
    QStringList fills;
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        // Only the hover grey and the pressed grey pass. A highlight in another shade would be
        // dropped here and show up as a missing entry in the comparison.
        if (fill.colour != QColor(0xF0, 0xF0, 0xF0) && fill.colour != QColor(0xE7, 0xE7, 0xE7))
            continue;
        // The rectangle is rounded to whole pixels, so the text form has no fractions.
        const QRect r = fill.rect.toRect();
        fills << QStringLiteral("%1 %2,%3 %4x%5")
                     .arg(fill.colour.name(QColor::HexRgb).toUpper())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    return fills;
}

} // namespace

// No state is shared between the tests: each builds its own bar on the stack. A slot ending in
// _data supplies the rows for the slot of the same name, which Qt Test runs once per row.
class TestStartWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void releaseAsksForTheHalfUnderThePointer_data();
    void releaseAsksForTheHalfUnderThePointer();
    void fills_data();
    void fills();
    void shortLabelsLineUp();
    void aShortenedLabelShowsItsFullTextAsATooltip();
};

void TestStartWidget::init()
{
    // Qt Test calls init() before each data row too, so a row does not inherit what the previous
    // one did to the engine.
    EngineFixture::reset();
}

void TestStartWidget::releaseAsksForTheHalfUnderThePointer_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QString>("asked"); // "open class", "class" or ""
    QTest::newRow("left half") << QPoint(80, 36) << QPoint(80, 36) << "open class";
    QTest::newRow("right half") << QPoint(250, 36) << QPoint(250, 36) << "class";
    // The half is chosen by where the button comes up; where it went down does not matter.
    QTest::newRow("pressed on the right, released on the left")
        << QPoint(250, 36) << QPoint(80, 36) << "open class";
    QTest::newRow("first pixel of the left half") << QPoint(20, 1) << QPoint(20, 1) << "open class";
    // The halves meet between x 164 and 165: 19 + 146 = 165 is where the right one starts. This
    // row and the next pin both sides of that edge.
    QTest::newRow("last pixel of the left half") << QPoint(164, 64) << QPoint(164, 64) << "open class";
    QTest::newRow("first pixel of the right half") << QPoint(165, 36) << QPoint(165, 36) << "class";
    QTest::newRow("last pixel of the right half") << QPoint(309, 64) << QPoint(309, 64) << "class";
    // The content is painted from x 19, but a release counts only from x 20 to 309, so 19 and 310
    // are the nearest misses.
    QTest::newRow("left margin") << QPoint(19, 36) << QPoint(19, 36) << "";
    QTest::newRow("right margin") << QPoint(310, 36) << QPoint(310, 36) << "";
    QTest::newRow("top line") << QPoint(80, 0) << QPoint(80, 0) << "";
    QTest::newRow("bottom 7 px") << QPoint(80, 65) << QPoint(80, 65) << "";
}

void TestStartWidget::releaseAsksForTheHalfUnderThePointer()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QString, asked);
    StartWidget bar(QStringLiteral("Public class"), QString(), QStringLiteral("Create class"));
    // The positions in the rows hold only for this width; the height stays the one the bar chose.
    bar.resize(BarWidth, bar.height());
    auto *bus = ImSignalObject::instance();
    // The bus is one object for the whole run, but a spy counts only from its construction, so
    // requests from earlier rows do not add up here.
    QSignalSpy openClass(bus, &ImSignalObject::menuCreateOpenClass);
    QSignalSpy course(bus, &ImSignalObject::menuCreateCourse);
    QSignalSpy clicked(&bar, &QPushButton::clicked);

    send(&bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    send(&bar, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    send(&bar, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    // Both counts are checked in every row, so a release that asked for both halves, or for the
    // wrong one, fails. An empty "asked" expects zero from each.
    QCOMPARE(openClass.count(), asked == QLatin1String("open class") ? 1 : 0);
    QCOMPARE(course.count(), asked == QLatin1String("class") ? 1 : 0);
    // The bar reports through the bus alone; the button's own clicked() stays silent.
    QCOMPARE(clicked.count(), 0);
}

void TestStartWidget::fills_data()
{
    QTest::addColumn<QString>("moves"); // "left", "right", "left held", "leave held", "none"
    QTest::addColumn<QStringList>("fills");
    QTest::newRow("nothing under the pointer") << "none" << QStringList();
    QTest::newRow("hovering the left half") << "left" << QStringList{"#F0F0F0 19,1 146x62"};
    QTest::newRow("hovering the right half") << "right" << QStringList{"#F0F0F0 165,1 146x62"};
    // The fill is 62 px high, y 1 to 62, while a release still counts down to y 64.
    QTest::newRow("the left button held") << "left held" << QStringList{"#E7E7E7 19,1 146x62"};
    QTest::newRow("leaving while the button is held") << "leave held" << QStringList();
}

void TestStartWidget::fills()
{
    QFETCH(QString, moves);
    QFETCH(QStringList, fills);
    StartWidget bar(QStringLiteral("Public class"), QString(), QStringLiteral("Create class"));
    bar.resize(BarWidth, bar.height());
    // Matches both "left held" and "leave held". No press is sent for them: the move merely
    // carries the left button as held.
    const bool held = moves.endsWith(QLatin1String("held"));
    // Only "right" points at the right half; the other moves use the left one.
    const QPoint at = moves == QLatin1String("right") ? QPoint(250, 36) : QPoint(80, 36);
    if (moves != QLatin1String("none"))
        send(&bar, QEvent::MouseMove, at, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
    // The leave comes after the move, so there is a highlight for it to clear.
    if (moves.startsWith(QLatin1String("leave"))) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&bar, &leave);
    }
    // The whole list is compared, so a second highlight left on the other half would fail as well.
    QCOMPARE(fillsOf(bar), fills);
}

void TestStartWidget::shortLabelsLineUp()
{
    // The second text must not be painted: the exact list below holds just the first and the
    // third.
    StartWidget bar(QStringLiteral("Public class"), QStringLiteral("Unshown"), QStringLiteral("Create a class"));
    bar.resize(BarWidth, bar.height());
    PaintRecorder recorder(bar.size());
    bar.render(&recorder);
    QCOMPARE(recorder.textStrings(), (QStringList{"Public class", "Create a class"}));
    const PaintRecorder::Text first = recorder.find(QStringLiteral("Public class"));
    const PaintRecorder::Text third = recorder.find(QStringLiteral("Create a class"));
    // The same offset in both halves: the right one starts half the content width later.
    QCOMPARE(int(third.rect.left() - first.rect.left()), 146);
    QCOMPARE(first.font.pixelSize(), 12);
    QCOMPARE(first.pen, QColor(QStringLiteral("#232323")));
}

void TestStartWidget::aShortenedLabelShowsItsFullTextAsATooltip()
{
    // Too long for a 146 px half, so it has to be cut.
    const QString longText = QStringLiteral("Start a public class for everyone in the school");
    StartWidget bar(longText, QString(), QStringLiteral("Class"));
    bar.resize(BarWidth, bar.height());
    PaintRecorder recorder(bar.size());
    bar.render(&recorder);
    // The left label is painted first, so the first recorded text is the shortened one.
    const PaintRecorder::Text shown = recorder.texts().first();
    QVERIFY(shown.text.endsWith(QChar(0x2026)));
    // 165 is where the right half begins; the cut label may not run into it.
    QVERIFY(shown.rect.right() <= 165);

    // The local position comes from the recorded text rectangle, so the bar must have been
    // rendered before this point.
    QHelpEvent overText(QEvent::ToolTip, shown.rect.center().toPoint(), bar.mapToGlobal(QPoint(60, 36)));
    QApplication::sendEvent(&bar, &overText);
    QVERIFY(overText.isAccepted());
    QCOMPARE(QToolTip::text(), longText);

    // Over the icon, and over the label that fits, there is no tooltip.
    for (const QPoint &pos : {QPoint(30, 36), recorder.find(QStringLiteral("Class")).rect.center().toPoint()}) {
        // A new event starts out accepted, so the check below passes only if the bar ignores it.
        QHelpEvent elsewhere(QEvent::ToolTip, pos, bar.mapToGlobal(pos));
        QApplication::sendEvent(&bar, &elsewhere);
        QVERIFY(!elsewhere.isAccepted());
    }
}

// QTEST_MAIN supplies main() with the QApplication that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestStartWidget)
#include "tst_startwidget.moc"
