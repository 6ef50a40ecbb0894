/*
 * Holds KivChat's SVG drawing and measuring against QSvgRenderer, and checks that results are kept
 * between calls. Likeness is judged by painting the same picture both ways on equal canvases and
 * comparing pixels. Keeping is shown by rewriting or deleting the file between two calls: the old
 * result must still come back for the same size, and the new one for another size. The pixmap
 * cache is emptied before each test, while the temporary folder is shared, so each test uses file
 * names of its own.
 */
#include "LogCapture.h"

#include <KivChat/common/SvgPicture.h>
#include <KivResources/KivResources.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This path and the next lead into the compiled-in resources, so they can be read only after
// KivResources::load() has run.
const QString CheckOn = QStringLiteral(":/common/images/common/check_on.svg");
const QString Resend = QStringLiteral(":/chat/images/chat/chat_resend.svg");
const QColor Ground(236, 240, 245);

// Writes a 10 x 10 SVG picture of one colour to path.
bool writeSquare(const QString &path, const char *colour)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='")
               + colour + "'/></svg>");
    // The file is flushed and closed as it goes out of scope here, so whoever reads the path next
    // finds the whole picture.
    return true;
}

// A 60 x 40 canvas on a coloured ground, so that how the picture blends shows.
QImage canvas(qreal ratio)
{
    // The size is in device pixels: a ratio of 2 gives 120 x 80 of them, while painters still work
    // in 60 x 40 units once the ratio is set below.
    QImage image(QSize(60, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Ground);
    return image;
}

// The largest difference of one channel between two images of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Walks device pixels by the size of a, so b must be at least as large. Alpha counts like the
    // colours, and one differing pixel is enough to raise the result.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The painter states under which a picture is compared. place() turns each into a transform or an
// opacity.
enum class Placement { Plain, MovedByWholePixels, MovedByHalfPixels, Scaled, HalfTransparent };

void place(QPainter *painter, Placement placement)
{
    switch (placement) {
    case Placement::Plain:
        break;
    case Placement::MovedByWholePixels:
        painter->translate(7, 3);
        break;
    case Placement::MovedByHalfPixels:
        // Puts a rect at (5, 5) on (5.5, 7.5), so its edges fall between pixels.
        painter->translate(0.5, 2.5);
        break;
    case Placement::Scaled:
        // A picture of 20 x 20 units then covers 30 x 30 pixels, so one rendered at its plain size
        // would not match.
        painter->scale(1.5, 1.5);
        break;
    case Placement::HalfTransparent:
        painter->setOpacity(0.5);
        break;
    }
}

} // namespace

// Lets the enum be a column of test data. It must stand at global scope, after the enum and before
// its use in addColumn().
Q_DECLARE_METATYPE(Placement)

class TestSvgPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void looksLikeADirectRender_data();
    void looksLikeADirectRender();
    void repaintsDoNotReadThePictureAgain();
    void aNewSizeIsReadAgain();
    void unreadablePictureWarnsOncePerSize();
    void defaultSizeIsReadOnce();

private:
    QTemporaryDir m_dir;
};

void TestSvgPicture::initTestCase()
{
    KivResources::load();
    QVERIFY(m_dir.isValid());
}

void TestSvgPicture::init()
{
    // Several rows paint the same picture at the same size. Without this, a row's first paint
    // could come from a copy kept by an earlier row.
    QPixmapCache::clear();
}

void TestSvgPicture::looksLikeADirectRender_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<qreal>("ratio");
    // Exact where a kept copy is drawn; a direct render elsewhere, so exact there as well.
    QTest::newRow("check box") << CheckOn << QRectF(10, 8, 16, 16) << Placement::Plain << 1.0;
    QTest::newRow("resend mark") << Resend << QRectF(30, 12, 20, 20) << Placement::Plain << 1.0;
    QTest::newRow("moved painter") << Resend << QRectF(5, 5, 20, 20) << Placement::MovedByWholePixels << 1.0;
    // The 16-unit box covers 32 device pixels here, so a copy kept at 16 pixels would come out
    // blurred.
    QTest::newRow("pixel ratio 2") << CheckOn << QRectF(10, 8, 16, 16) << Placement::Plain << 2.0;
    QTest::newRow("half-pixel rect") << CheckOn << QRectF(10.5, 8, 16, 16) << Placement::Plain << 1.0;
    QTest::newRow("half-pixel painter") << Resend << QRectF(5, 5, 20, 20) << Placement::MovedByHalfPixels << 1.0;
    QTest::newRow("scaled painter") << Resend << QRectF(5, 5, 20, 20) << Placement::Scaled << 1.0;
    QTest::newRow("half transparent") << CheckOn << QRectF(10, 8, 16, 16) << Placement::HalfTransparent << 1.0;
}

void TestSvgPicture::looksLikeADirectRender()
{
    QFETCH(QString, path);
    QFETCH(QRectF, rect);
    QFETCH(Placement, placement);
    QFETCH(qreal, ratio);

    QImage direct = canvas(ratio);
    {
        // The inner block ends the painter before the image is read; the same holds for the blocks
        // below.
        QPainter painter(&direct);
        place(&painter, placement);
        QSvgRenderer(path).render(&painter, rect);
    }
    // Twice: the second paint comes from what the first kept.
    for (int paint = 0; paint < 2; ++paint) {
        // A fresh canvas for each paint. On a shared one the half transparent picture would blend
        // over itself, covering 75 % instead of 50 %, and fail the comparison.
        QImage ours = canvas(ratio);
        {
            QPainter painter(&ours);
            place(&painter, placement);
            KivChat::renderSvg(&painter, path, rect);
        }
        // One step of a channel is allowed for rounding when a picture is blended by way of a
        // copy. The message tells whether the first paint or the repaint differed.
        QVERIFY2(largestDifference(direct, ours) <= 1, qPrintable(QStringLiteral("paint %1").arg(paint)));
    }
}

void TestSvgPicture::repaintsDoNotReadThePictureAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("kept.svg"));
    QVERIFY(writeSquare(path, "#ff0000"));

    QImage first = canvas(1.0);
    {
        QPainter painter(&first);
        KivChat::renderSvg(&painter, path, QRectF(4, 4, 10, 10));
    }
    QCOMPARE(first.pixelColor(8, 8), QColor(Qt::red));

    // The file changes under the same size: the repaint shows what was read the first time.
    QVERIFY(writeSquare(path, "#0000ff"));
    QImage second = canvas(1.0);
    {
        QPainter painter(&second);
        // Only the position differs from the first call, so this also shows that a kept picture
        // serves any whole-pixel place.
        KivChat::renderSvg(&painter, path, QRectF(20, 4, 10, 10));
    }
    QCOMPARE(second.pixelColor(24, 8), QColor(Qt::red));
}

void TestSvgPicture::aNewSizeIsReadAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("sized.svg"));
    QVERIFY(writeSquare(path, "#ff0000"));
    QImage image = canvas(1.0);
    QPainter painter(&image);
    KivChat::renderSvg(&painter, path, QRectF(0, 0, 10, 10));

    QVERIFY(writeSquare(path, "#0000ff"));
    // Two units larger than the first call, so the red copy must not be stretched to fit. The
    // point checked below lies inside this second square only.
    KivChat::renderSvg(&painter, path, QRectF(20, 0, 12, 12));
    painter.end();
    QCOMPARE(image.pixelColor(25, 5), QColor(Qt::blue));
}

void TestSvgPicture::unreadablePictureWarnsOncePerSize()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.svg"));
    LogCapture log(false);
    QImage image = canvas(1.0);
    QPainter painter(&image);
    for (int paint = 0; paint < 5; ++paint)
        KivChat::renderSvg(&painter, missing, QRectF(0, 0, 10, 10));
    painter.end();
    // Five paints of one missing file at one size may log a single warning, so the failure has to
    // be remembered too.
    QCOMPARE(log.containing(QStringLiteral("cannot render the picture")).size(), 1);
    // The ground is untouched, so a failed picture draws nothing in its place.
    QCOMPARE(image.pixelColor(5, 5), Ground);
}

void TestSvgPicture::defaultSizeIsReadOnce()
{
    QCOMPARE(KivChat::svgDefaultSize(CheckOn), QSvgRenderer(CheckOn).defaultSize());

    const QString path = m_dir.filePath(QStringLiteral("measured.svg"));
    QVERIFY(writeSquare(path, "#ff0000"));
    QCOMPARE(KivChat::svgDefaultSize(path), QSize(10, 10));
    // With the file gone, the size asked for next can only be the one remembered from the call
    // before.
    QVERIFY(QFile::remove(path));
    QCOMPARE(KivChat::svgDefaultSize(path), QSize(10, 10));

    LogCapture log(false);
    // A picture that cannot be read gives the invalid default QSize, not 0 x 0, and logs one
    // warning.
    QCOMPARE(KivChat::svgDefaultSize(m_dir.filePath(QStringLiteral("none.svg"))), QSize());
    QCOMPARE(log.containing(QStringLiteral("cannot read the size")).size(), 1);
}

// Pixmaps and their cache need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestSvgPicture)
#include "tst_svgpicture.moc"
