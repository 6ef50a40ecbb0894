#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

const QColor LineText(56, 64, 74, 125);
const QColor Rule(218, 222, 228);
const QColor MoreGreen(QStringLiteral("#009265"));

qint64 at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toSecsSinceEpoch();
}

QImage paintAt(ChatMessageItem *item, const QModelIndex &index, int width)
{
    const int h = item->sizeHint(optionFor(QRect(0, 0, width, 0)), index).height();
    QImage image(width, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(CanvasColour);
    QPainter painter(&image);
    item->paint(&painter, optionFor(QRect(0, 0, width, h)), index);
    return image;
}

} // namespace

// The rows the model puts between messages: the time, the show-more row and the new-messages
// line, as they measure and paint.
class TestLineRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timeText_data();
    void timeText();
    void timeRowPaintsSmallGreyCentredText();
    void emptyTimeRowDrawsNothing();
    void moreRowPaintsItsTextOrItsAnimation();
    void separatorRules_data();
    void separatorRules();

private:
    Rows m_rows;
};

void TestLineRows::init()
{
    m_rows.start();
}

void TestLineRows::cleanup()
{
    m_rows.stop();
}

void TestLineRows::timeText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // The clock stands at 2026-03-02 09:00.
    QTest::newRow("never: nothing") << qint64(0) << QString();
    QTest::newRow("today: the clock") << at(2, 8, 30) << QStringLiteral("08:30");
    QTest::newRow("yesterday, with the clock") << at(1, 17, 5) << QStringLiteral("ID_yesterday 17:05");
    QTest::newRow("weeks ago: the date") << at(1, 8, 0) - 20 * 86400 << QStringLiteral("2026/02/09");
}

void TestLineRows::timeText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    ChatMessageTimeItem item(seconds, m_rows.model());
    QCOMPARE(item.time(), seconds);
    QVERIFY2(item.text().startsWith(text), qPrintable(item.text()));
}

void TestLineRows::timeRowPaintsSmallGreyCentredText()
{
    ChatMessageTimeItem item(at(2, 8, 30), m_rows.model());
    const QModelIndex index = m_rows.add(false);
    // As high as the other one-line rows: measured at 12 px, the margins of 5 and the foot's -1.
    QCOMPARE(item.sizeHint(optionFor(QRect(0, 0, Width, 0)), index).height(), 24);
    const auto painted = record(&item, index);
    const PaintRecorder::Text text = painted->find(QStringLiteral("08:30"));
    QCOMPARE(text.font.pixelSize(), 10);
    QCOMPARE(text.pen, LineText);
    QVERIFY2(qAbs(text.rect.center().x() - Width / 2.0) <= 1.0, qPrintable(QString::number(text.rect.center().x())));
    QVERIFY2(qAbs(text.rect.center().y() - 12.0) <= 1.5, qPrintable(QString::number(text.rect.center().y())));
}

void TestLineRows::emptyTimeRowDrawsNothing()
{
    ChatMessageTimeItem item(0, m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const Painted painted = paintRow(&item, index);
    QCOMPARE(inkRows(painted.image, painted.image.rect(), RowBackground), qMakePair(-1, -1));
}

void TestLineRows::moreRowPaintsItsTextOrItsAnimation()
{
    ChatMessageMoreItem item(m_rows.model());
    const QModelIndex index = m_rows.add(false);
    {
        const auto idle = record(&item, index);
        QCOMPARE(idle->textStrings(), QStringList{QStringLiteral("ID_showmore")});
        const PaintRecorder::Text text = idle->texts().first();
        QCOMPARE(text.font.pixelSize(), 12);
        QCOMPARE(text.pen, MoreGreen);
        QVERIFY(qAbs(text.rect.center().x() - Width / 2.0) <= 1.0);
        QVERIFY(idle->pictures().isEmpty());
    }
    item.startLoading();
    {
        // The animation's frame in the text's place: 12 wide, the line's whole height, centred.
        const auto loading = record(&item, index);
        QCOMPARE(loading->textStrings(), QStringList());
        QCOMPARE(loading->pictures().size(), 1);
        QCOMPARE(loading->pictures().first().rect, QRectF(294, 5, 12, 15));
    }
    item.stopLoading();
    QCOMPARE(record(&item, index)->textStrings(), QStringList{QStringLiteral("ID_showmore")});
}

void TestLineRows::separatorRules_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("a wide row") << 600;
    // Narrower than the rules and the text: the rules run off the row, not shortened.
    QTest::newRow("a narrow row") << 200;
}

void TestLineRows::separatorRules()
{
    QFETCH(int, width);
    ChatMessageSeparatorItem item(m_rows.model());
    const QModelIndex index = m_rows.add(false);
    const QImage image = paintAt(&item, index, width);
    // Content of 25, the foot's -1 and the margins of 5.
    QCOMPARE(image.height(), 34);

    // The strip the rules stand off is the text as the painter's own font measures it.
    const int w = QFontMetrics(QGuiApplication::font()).horizontalAdvance(item.text());
    const int stripLeft = (width - w) / 2;
    const int stripRight = width - 1 - (width - w) / 2;
    const QRect left = colourBounds(image, Rule, QRect(0, 0, stripLeft, image.height()));
    const QRect right = colourBounds(image, Rule, QRect(stripRight + 1, 0, width, image.height()));
    // One pixel high, on the line's middle row.
    QCOMPARE(left.height(), 1);
    QCOMPARE(right.top(), left.top());
    QCOMPARE(left.top(), 17);
    // 12 pixels off the strip, and 140 from end to end (cut only by the row's edge).
    QCOMPARE(left.right(), stripLeft - 12);
    QCOMPARE(left.left(), qMax(0, stripLeft - 152));
    QCOMPARE(right.left(), stripRight + 12);
    QCOMPARE(right.right(), qMin(width - 1, stripRight + 152));
    // The text between them, in the lines' grey.
    const QPair<int, int> ink = inkColumns(image, QRect(stripLeft - 11, 0, w + 22, image.height()), RowBackground);
    QVERIFY(ink.first > left.right());
    QVERIFY(ink.second < right.left());
}

QTEST_MAIN(TestLineRows)
#include "tst_linerows.moc"
