// The kit's eliding label: what it shows fits its box, in as many lines as the box holds, and
// what it was given is kept whole.
#include "EngineFixture.h"

#include <KivWidgets/KivElidedLabel.h>

#include <QFontMetrics>
#include <QtTest>

// The data function supplies one row per combination of text, wrapping and room. The test function
// reads back what the label shows and measures it with the label's own font.
class TestElidedLabel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theShownLinesFitTheBox_data();
    void theShownLinesFitTheBox();
};

void TestElidedLabel::init()
{
    // QtTest calls this before each data row as well as before each test function.
    EngineFixture::reset();
}

void TestElidedLabel::theShownLinesFitTheBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");

    const QString longText = QStringLiteral("Collaborators can record, publish and share micro-lectures in the "
                                            "current collection, and invite others to it as well");
    QTest::newRow("short, one line") << "Fractions" << false << 1 << false;
    QTest::newRow("long, one line") << longText << false << 1 << true;
    QTest::newRow("long, two lines of room") << longText << true << 2 << true;
    QTest::newRow("short, two lines of room") << "Fractions" << true << 2 << false;
    // There is no space to break at here, so wrapping between words cannot make this text fit.
    QTest::newRow("one long word") << QString(200, QLatin1Char('x')) << true << 2 << true;
    QTest::newRow("empty") << "" << true << 2 << false;
}

void TestElidedLabel::theShownLinesFitTheBox()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, lines);
    QFETCH(bool, elided);

    KivElidedLabel label;
    label.setWordWrap(wrap);
    const QFontMetrics metrics(label.font());
    // The box is sized from the font: with a line spacing of 15, two lines give 32 pixels, where a
    // third would need 45.
    label.setFixedSize(160, metrics.lineSpacing() * lines + 2);
    label.setText(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    QCOMPARE(label.fullText(), text);
    // An empty text splits into one empty string, so the "empty" row still counts as one line.
    const QStringList shown = label.text().split(QLatin1Char('\n'));
    QVERIFY(shown.size() <= lines);
    for (const QString &line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= 160, qPrintable(line));
    // U+2026 is the ellipsis character. Comparing with the flag also fails a short text that gains
    // one needlessly.
    QCOMPARE(label.text().contains(QChar(0x2026)), elided);
    // simplified() turns line breaks into spaces, so wrapping alone does not count as a change.
    if (!elided)
        QCOMPARE(label.text().simplified(), text.simplified());
    QCOMPARE(label.textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
