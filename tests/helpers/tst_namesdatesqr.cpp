// The host helpers the notice pages lean on: the order of names in the interface's language,
// date patterns by their parts, and QR codes drawn as PNG or SVG and read back.
#include "EngineFixture.h"

#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text of the code in a picture, as a phone reads it.
QString readBack(const QImage &image, const QTemporaryDir &folder)
{
    // The caller owns the folder and the file goes with it; a second call with the same folder
    // writes over the first. PNG loses no detail, so saving does not blur the code. A failed save
    // returns a marker text, which makes the comparison fail with its reason in view.
    const QString path = folder.filePath(QStringLiteral("code.png"));
    return image.save(path) ? KivUtils::getQRCode(path) : QStringLiteral("<not saved>");
}

} // namespace

// Name and date cases compare the helpers' answers with fixed expectations, after init has set the
// interface language they depend on. The QR cases go round in a circle: genQrCode draws a text,
// the bytes are loaded or rendered into an image, and getQRCode must return the same text from a
// file or from bytes. The remaining cases check the colours and that a request which cannot be met
// yields no bytes.
class TestNamesDatesQr : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void namesInTheLanguagesOrder_data();
    void namesInTheLanguagesOrder();
    void compareIsAValidOrdering();
    void datePatterns_data();
    void datePatterns();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void qrCodeColours();
    void aSmallCodeInALargePhotoIsRead_data();
    void aSmallCodeInALargePhotoIsRead();
    void noCodeForWhatCannotBeEncoded_data();
    void noCodeForWhatCannotBeEncoded();
};

void TestNamesDatesQr::init()
{
    EngineFixture::reset();
    // Set after the reset, so that each data row starts in US English, whatever language the
    // machine runs in.
    KivSettings::instance(QString())->setUiLocaleLang(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestNamesDatesQr::namesInTheLanguagesOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Comparing code points would put "Bert" first, as "B" is 0x42 and "a" is 0x61.
    QTest::newRow("case does not lead") << QStringLiteral("anna") << QStringLiteral("Bert");
    // É is U+00C9 and lies behind every plain letter, so by code points "Émile" would come after
    // "Fritz".
    QTest::newRow("accents sort with their letter") << QStringLiteral("Émile") << QStringLiteral("Fritz");
    // Digit by digit, "1" sorts before "2" and "Student 10" would lead; the run of digits has to
    // be compared as 2 against 10.
    QTest::newRow("numbers by value") << QStringLiteral("Student 2") << QStringLiteral("Student 10");
    QTest::newRow("empty first") << QString() << QStringLiteral("a");
}

void TestNamesDatesQr::namesInTheLanguagesOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(KivUtils::localeCompare(first, second) < 0);
    // Asked both ways round, so a compare that gives the same sign whatever the order of its
    // arguments fails.
    QVERIFY(KivUtils::localeCompare(second, first) > 0);
}

void TestNamesDatesQr::compareIsAValidOrdering()
{
    // Antisymmetric and transitive over names that differ only in case or accents too, so a
    // sort never meets a contradiction.
    const QStringList names{"bo", "Bo", "BO", "bö", "Åsa", "asa", "李雷", "", "Zoë", "zoe", "10", "9"};
    // All 12 names are taken as a, b and c, 1728 triples, including those where a name meets
    // itself.
    for (const QString &a : names) {
        QCOMPARE(KivUtils::localeCompare(a, a), 0);
        for (const QString &b : names) {
            const int ab = KivUtils::localeCompare(a, b);
            QCOMPARE(ab < 0, KivUtils::localeCompare(b, a) > 0);
            // Zero is kept for equal texts: "bo" and "Bo" are close but must still differ. If they
            // tied, their order after a sort could depend on the order they came in.
            QCOMPARE(ab == 0, a == b);
            for (const QString &c : names) {
                // Transitivity says something just for a chain a < b < c, so other triples are
                // skipped.
                if (ab < 0 && KivUtils::localeCompare(b, c) < 0)
                    QVERIFY(KivUtils::localeCompare(a, c) < 0);
            }
        }
    }
}

void TestNamesDatesQr::datePatterns_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("twelveHour");
    QTest::addColumn<QString>("pattern");
    using namespace KivUtils;
    QTest::newRow("day, western") << int(DateMonthDay | WesternOrder) << false << QStringLiteral("MMM d");
    QTest::newRow("date, western") << int(DateYear | DateMonthDay | WesternOrder) << false << QStringLiteral("MMM d, yyyy");
    QTest::newRow("day, Chinese") << int(DateMonthDay | ChineseOrder) << false << QStringLiteral("M月d日");
    QTest::newRow("date, Chinese") << int(DateYear | DateMonthDay | ChineseOrder) << false << QStringLiteral("yyyy年M月d日");
    // Without an order flag the date falls back to numbers, with month and day padded to two
    // digits, unlike the "MMM d" and "M月d日" forms.
    QTest::newRow("date, numbers") << int(DateYear | DateMonthDay) << false << QStringLiteral("yyyy/MM/dd");
    // Date and clock are joined by one blank, the date first.
    QTest::newRow("date and clock") << int(DateYear | DateMonthDay | TimeHourMinute) << false
                                    << QStringLiteral("yyyy/MM/dd HH:mm");
    QTest::newRow("clock, twelve hours") << int(TimeHourMinute) << true << QStringLiteral("h:mm AP");
    // Asking for seconds alone brings hours and minutes with it.
    QTest::newRow("clock with seconds") << int(TimeSeconds) << false << QStringLiteral("HH:mm:ss");
    // No part asked for gives an empty pattern, not a default one.
    QTest::newRow("nothing") << 0 << false << QString();
}

void TestNamesDatesQr::datePatterns()
{
    QFETCH(int, flags);
    QFETCH(bool, twelveHour);
    QFETCH(QString, pattern);
    QCOMPARE(KivUtils::dateTimeFormat(flags, twelveHour), pattern);
}

void TestNamesDatesQr::qrCodeReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // The link mixes upper and lower case and holds "?", "&" and "_"; all of it must come back
    // unchanged.
    const QString url = QStringLiteral("https://share.example/notice?key=Ab3_9&id=880021&language=en_US");
    // Kind 1 asks for PNG and kind 0 for SVG, as the first bytes checked in qrCodeReadsBack
    // confirm.
    QTest::newRow("link as PNG") << url << 1;
    QTest::newRow("link as SVG") << url << 0;
    QTest::newRow("non-Latin text as PNG") << QStringLiteral("通知 Zoë") << 1;
    QTest::newRow("one character") << QStringLiteral("x") << 0;
}

void TestNamesDatesQr::qrCodeReadsBack()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    const QByteArray bytes = KivUtils::genQrCode(text, kind, Qt::black, QStringLiteral("#FFFFFF"));
    QImage image;
    if (kind == 1) {
        QVERIFY(bytes.startsWith("\x89PNG"));
        QVERIFY(image.loadFromData(bytes));
    } else {
        QVERIFY(bytes.startsWith("<svg"));
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        // The reader takes a picture, so the SVG is drawn into one first. A new QImage holds
        // undefined pixels, hence the white fill. The painter ends with this block, before the
        // image is saved.
        image = QImage(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        svg.render(&painter);
    }
    QTemporaryDir folder;
    QCOMPARE(readBack(image, folder), text);
}

void TestNamesDatesQr::aSmallCodeInALargePhotoIsRead_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("photo");
    // The photo is read at a reduced size (its long side 2000 pixels); a code a tenth of its
    // width still reads there.
    QTest::newRow("JPEG, halved by its decoder") << QByteArray("JPG") << QSize(4000, 3000);
    // Halving 4200 gives 2100, still above 2000, so a second scaling must follow; 4000 halves to
    // exactly 2000. The code is 420 pixels wide here and about 200 once reduced.
    QTest::newRow("JPEG, halved and scaled") << QByteArray("JPG") << QSize(4200, 2800);
    // The long side is the height here. The code is a tenth of the width, 300 pixels, and is left
    // with 150 after halving, the smallest of these rows.
    QTest::newRow("JPEG, upright") << QByteArray("JPG") << QSize(3000, 4000);
    QTest::newRow("PNG") << QByteArray("PNG") << QSize(4000, 3000);
}

void TestNamesDatesQr::aSmallCodeInALargePhotoIsRead()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, photo);
    const QString text = QStringLiteral("https://www.example.edu/class/join?sn=K7B2&courseId=55");
    QImage code;
    QVERIFY(code.loadFromData(KivUtils::genQrCode(text, 1, Qt::black, QStringLiteral("#FFFFFF"))));
    QImage picture(photo, QImage::Format_RGB32);
    picture.fill(QColor(120, 150, 170));
    {
        // The inner block ends the painter before the picture is saved. The code is placed off
        // centre and brings its own white border, so the reader has to find it on the coloured
        // ground.
        QPainter painter(&picture);
        const int side = photo.width() / 10;
        painter.drawImage(QRect(photo.width() / 3, photo.height() / 4, side, side), code);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.") + QString::fromLatin1(format).toLower());
    QVERIFY(picture.save(path, format.constData(), 90));
    QCOMPARE(KivUtils::getQRCode(path), text);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The same picture once more, handed over as its bytes instead of its path.
    QCOMPARE(KivUtils::getQRCode(file.readAll()), text);
}

void TestNamesDatesQr::qrCodeColours()
{
    QImage image;
    QVERIFY(image.loadFromData(KivUtils::genQrCode(QStringLiteral("abc"), 1, QColor(0x12, 0x34, 0x56), "#ABCDEF")));
    // The quiet zone is the background; the top-left finder square the foreground.
    QCOMPARE(image.pixelColor(0, 0), QColor(0xAB, 0xCD, 0xEF));
    // The point lies about a sixth of the way in: for a picture 300 wide, 150 - 100 = 50. It has
    // to hit a dark module of the finder square, so a change to the width of the quiet zone can
    // move the square away from it.
    QCOMPARE(image.pixelColor(image.width() / 2 - image.width() / 3, image.height() / 2 - image.height() / 3),
             QColor(0x12, 0x34, 0x56));
}

void TestNamesDatesQr::noCodeForWhatCannotBeEncoded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // Lower-case letters need the byte mode, where the largest QR code holds 2953 bytes; 4000
    // cannot fit at any error correction level.
    QTest::newRow("too long for a code") << QString(4000, QLatin1Char('a')) << 1;
    // The text itself is fine, so the unknown kind alone must lead to the empty result.
    QTest::newRow("unknown kind") << QStringLiteral("abc") << 2;
}

void TestNamesDatesQr::noCodeForWhatCannotBeEncoded()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QVERIFY(KivUtils::genQrCode(text, kind, Qt::black, QStringLiteral("#FFFFFF")).isEmpty());
}

QTEST_MAIN(TestNamesDatesQr)
#include "tst_namesdatesqr.moc"
