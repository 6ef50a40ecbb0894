/*
 * Checks the lookup between emoji codes and picture paths, the drawing of emoji inside text
 * documents, and the reading and fetching of stickers. Lookup and sticker keys are tested with
 * tables of rows, while the drawing test renders documents to images and samples their pixels. The
 * store test follows one sticker key from parsed JSON to a download request, whose finished signal
 * marks the point where the store can find the item. The tests reach the managers through their
 * shared instances, so init() resets the fixture before each test function and row.
 */
#include "EngineFixture.h"

#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// Compares channel by channel, since smoothed drawing rarely gives exact values. For #F6C344 (246,
// 195, 68) and a tolerance of 10, green may run from 185 to 205. White misses by 187 in blue, so
// it fails even at a tolerance of 60.
bool sameColour(QRgb pixel, const QColor &expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance
        && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

// The host widget kit's emoji and sticker helpers, as the plug-in relies on them: the emoji
// tables, the text object that draws emoji in documents, and the sticker store.
class TestEmojiKit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void emoteLookup_data();
    void emoteLookup();
    void emoteTables();
    void svgTextObjectDrawsEmoji();
    void stickerStoreAndDownload();
    void stickerKeyFromContent_data();
    void stickerKeyFromContent();
};

void TestEmojiKit::init()
{
    EngineFixture::reset();
}

void TestEmojiKit::emoteLookup_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << "[smile]" << QLocale(QLocale::English, QLocale::AnyCountry)
                             << ":/emoji/images/emoji/1.svg";
    // The country differs from the first row, yet the same English codes must apply.
    QTest::newRow("English, other country")
        << "[heart]" << QLocale(QLocale::English, QLocale::UnitedKingdom) << ":/emoji/images/emoji/10.svg";
    QTest::newRow("simplified Chinese") << QString::fromUtf8("[微笑]") << QLocale(QLocale::Chinese, QLocale::China)
                                        << ":/emoji/images/emoji/1.svg";
    QTest::newRow("traditional Chinese") << QString::fromUtf8("[驚訝]") << QLocale(QLocale::Chinese, QLocale::Taiwan)
                                         << ":/emoji/images/emoji/7.svg";
    // Codes are looked up in the table of the given locale only; an empty path stands for "not
    // found".
    QTest::newRow("Chinese code in English") << QString::fromUtf8("[微笑]") << QLocale(QLocale::English) << "";
    QTest::newRow("unknown code") << "[nosuch]" << QLocale(QLocale::English) << "";
    // The brackets belong to the code, so the bare word finds nothing.
    QTest::newRow("without brackets") << "smile" << QLocale(QLocale::English) << "";
    QTest::newRow("other language uses English")
        << "[smile]" << QLocale(QLocale::German) << ":/emoji/images/emoji/1.svg";
}

void TestEmojiKit::emoteLookup()
{
    QFETCH(QString, code);
    QFETCH(QLocale, locale);
    QFETCH(QString, path);
    EmoteManager *emotes = EmoteManager::instance();
    QCOMPARE(emotes->getPathByShort(code, locale), path);
    // Where a path was found, the way back must give the same code for the same locale. The German
    // row therefore expects the English code back.
    if (!path.isEmpty())
        QCOMPARE(emotes->getShortByPath(path, locale), code);
}

void TestEmojiKit::emoteTables()
{
    EmoteManager *emotes = EmoteManager::instance();
    const QLocale english(QLocale::English, QLocale::AnyCountry);
    const QStringList paths = emotes->toPaths(english);
    QVERIFY(paths.size() >= 12);
    for (const QString &path : paths) {
        // A path in the table is of use only if the picture can be opened, so each one is checked
        // for existence.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(!emotes->getShortByPath(path, english).isEmpty());
    }
    const QMap<QString, QString> table = emotes->getEmotes(QLocale(QLocale::Chinese, QLocale::China));
    // Both languages must cover the same number of pictures. The next check also ties the order
    // down: the first English path has to be the one for the Chinese smile code.
    QCOMPARE(table.size(), paths.size());
    QCOMPARE(table.value(QString::fromUtf8("[微笑]")), paths.first());
    QVERIFY(emotes->getShortByPath(QStringLiteral(":/emoji/none.svg"), english).isEmpty());
    QVERIFY(EmoteManager::emojiSize(EmoteManager::Small).isValid());
    QVERIFY(EmoteManager::emojiSize(EmoteManager::Normal).width()
            > EmoteManager::emojiSize(EmoteManager::Small).width());
}

void TestEmojiKit::svgTextObjectDrawsEmoji()
{
    const QString path = EmoteManager::instance()->getPathByShort(QStringLiteral("[smile]"), QLocale(QLocale::English));
    // Builds "A", emoji, "B". The emoji is the character at position 1, so cursorToX(1) and
    // cursorToX(2) give its left and right edges.
    const auto build = [&](QTextDocument &doc, const QSize &emojiSize) {
        QFont font = QGuiApplication::font();
        // A 30 pixel font makes the line taller than the 16 pixel emoji, which leaves room above
        // the picture to sample.
        font.setPixelSize(30);
        doc.setDefaultFont(font);
        // Without a margin the first line's coordinates can be used directly as pixel positions in
        // the image.
        doc.setDocumentMargin(0);
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("A"));
        QTextCharFormat emoji;
        // The object type selects the handler registered on the document's layout. The path and
        // size are carried as properties of this format, so they belong to the one character
        // inserted with it.
        emoji.setObjectType(EmojiObjectType);
        emoji.setProperty(QTextFormat::UserProperty + 1, 2);
        emoji.setProperty(QTextFormat::UserProperty + 2, QStringLiteral("[smile]"));
        emoji.setProperty(QTextFormat::UserProperty + 6, path);
        emoji.setProperty(QTextFormat::UserProperty + 7, emojiSize);
        emoji.setVerticalAlignment(QTextCharFormat::AlignBottom);
        // Qt's text layout hands a character to an object handler when it is U+FFFC and its format
        // has an object type.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), emoji);
        cursor.insertText(QStringLiteral("B"));
    };
    const auto render = [](QTextDocument &doc) {
        QImage image(200, 60, QImage::Format_RGB32);
        // A white ground gives undrawn pixels a known colour, far from the yellow that is looked
        // for.
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        return image;
    };

    QTextDocument doc;
    // The handler belongs to one document's layout, so each document that should draw emoji needs
    // its own call.
    ChatTextEdit::setupSvgTextObject(&doc);
    ChatTextEdit::setupSvgTextObject(&doc); // a second call changes nothing
    QVERIFY(doc.documentLayout()->handlerForObject(EmojiObjectType));
    build(doc, QSize(16, 16));
    const QImage image = render(doc);

    // Reading the line works only after layout, which drawing in render() has brought about.
    const QTextLine line = doc.begin().layout()->lineAt(0);
    const int left = int(line.cursorToX(1));
    // The advance must equal the width stored in the format, not one derived from the 30 pixel
    // font.
    QCOMPARE(int(line.cursorToX(2)) - left, 16);
    // The picture sits on the bottom of the line: its yellow face fills the lowest 16 pixels.
    const int bottom = int(line.y() + line.height());
    // With the line's bottom at 35, say, the picture covers rows 19 to 34. This samples row 31,
    // inside it, and the next check samples row 15, four rows above its top edge. The column is
    // the middle of the 16 pixel width.
    QVERIFY(sameColour(image.pixel(left + 8, bottom - 4), QColor("#F6C344"), 10));
    QVERIFY(!sameColour(image.pixel(left + 8, bottom - 20), QColor("#F6C344"), 60));

    // The size travels with the object.
    QTextDocument large;
    ChatTextEdit::setupSvgTextObject(&large);
    build(large, QSize(28, 28));
    large.size(); // lays the document out
    const QTextLine largeLine = large.begin().layout()->lineAt(0);
    QCOMPARE(int(largeLine.cursorToX(2) - largeLine.cursorToX(1)), 28);

    // Without the handler the object is not drawn.
    QTextDocument plain;
    build(plain, QSize(16, 16));
    const QImage bare = render(plain);
    const QTextLine bareLine = plain.begin().layout()->lineAt(0);
    // The same spot as in the first document, but with the wide tolerance of 60, so that even a
    // faint yellow would fail.
    QVERIFY(!sameColour(bare.pixel(int(bareLine.cursorToX(1)) + 8, int(bareLine.y() + bareLine.height()) - 4),
                        QColor("#F6C344"), 60));
}

void TestEmojiKit::stickerStoreAndDownload()
{
    EmotionManager *stickers = EmotionManager::instance();
    // The package id and time tag come as text and the id as a number; both forms must be read.
    // The "name_zh" value ends up under QLocale::Chinese, and a language without a name gets no
    // entry.
    const PEmotionItem parsed = EmotionItem::fromJsonObject(
        QJsonObject{{"id", 9}, {"pkgId", "4"}, {"timeTag", "1700000000"}, {"name_zh", "hi"}, {"version", "2"}});
    QVERIFY(parsed);
    QCOMPARE(parsed->pkgId(), 4);
    QCOMPARE(parsed->id(), 9);
    QCOMPARE(parsed->timeTag(), quint64(1700000000));
    QCOMPARE(parsed->names().value(QLocale::Chinese), QStringLiteral("hi"));
    QVERIFY(!parsed->names().contains(QLocale::English));

    // A second object with the same key as the parsed one. Shared pointers compare by address, so
    // the checks below can tell which of the two the store hands out.
    auto onServer = std::make_shared<EmotionItem>();
    onServer->setPkgId(4);
    onServer->setId(9);
    // Added with false, the item is not found by a query until it has been downloaded.
    stickers->addEmotionItem(onServer, false);
    PEmotionItem found;
    QVERIFY(!stickers->queryEmotionItem(4, 9, found));
    QVERIFY(!found);

    // The spy has to exist before the request, or the check that nothing is emitted during the
    // call would prove nothing.
    QSignalSpy finished(stickers, &EmotionManager::downloadEmotionItemFinished);
    stickers->downloadEmotionItem(parsed);
    QCOMPARE(finished.count(), 0); // answered on a later turn
    QVERIFY(finished.wait());
    // The request was made with the parsed item, but the answer is the server's object, matched by
    // package id and id.
    QCOMPARE(finished.takeFirst().at(0).value<PEmotionItem>(), onServer);
    QVERIFY(stickers->queryEmotionItem(4, 9, found));
    QCOMPARE(found, onServer);

    auto unknown = std::make_shared<EmotionItem>();
    unknown->setPkgId(4);
    unknown->setId(10);
    // Must be set before the message is logged. QtTest also fails the test if the expected warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sticker not on the server")));
    stickers->downloadEmotionItem(unknown);
    QVERIFY(finished.wait());
    // A failed download still emits the signal, with a null item, so a waiting caller gets an
    // answer.
    QVERIFY(!finished.takeFirst().at(0).value<PEmotionItem>());
    // Requests are counted whether or not they succeed: one for id 9 and one for id 10.
    QCOMPARE(stickers->recorder().count(QStringLiteral("downloadEmotionItem")), 2);
}

void TestEmojiKit::stickerKeyFromContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sticker");
    QTest::addColumn<int>("pkgId");
    QTest::addColumn<int>("id");
    QTest::addColumn<quint64>("timeTag");
    QTest::newRow("numbers") << QByteArray(R"({"pkgId":3,"id":17,"timeTag":1700000000})") << true << 3 << 17
                             << quint64(1700000000);
    // Numbers written as text are read too, and a negative id is valid. The absent time tag
    // becomes 0.
    QTest::newRow("texts") << QByteArray(R"({"pkgId":"3","id":"-17"})") << true << 3 << -17 << quint64(0);
    // The fraction is dropped, not rounded: 3.9 gives package 3.
    QTest::newRow("fraction cut") << QByteArray(R"({"pkgId":3.9,"id":1})") << true << 3 << 1 << quint64(0);
    QTest::newRow("id past 64 bits") << QByteArray(R"({"pkgId":1,"id":-1e300})") << false << 0 << 0 << quint64(0);
    // 1e19 is above the largest signed 64-bit value, about 9.22e18, so it cannot be converted
    // first and checked afterwards.
    QTest::newRow("package past 64 bits") << QByteArray(R"({"pkgId":1e19,"id":1})") << false << 0 << 0 << quint64(0);
    // 4294967313 is 2^32 + 17. Cutting it to 32 bits would give 17, the key of a different
    // sticker, so it has to be refused.
    QTest::newRow("id past int") << QByteArray(R"({"pkgId":1,"id":4294967313})") << false << 0 << 0 << quint64(0);
    // One below the smallest int, given as text: the range check must cover this form as well.
    QTest::newRow("text id past int") << QByteArray(R"({"pkgId":"-2147483649","id":1})") << false << 0 << 0
                                      << quint64(0);
    // The time tag is not part of the key used to find a sticker, so an unreadable one becomes 0
    // and the sticker is kept.
    QTest::newRow("time tag past 64 bits")
        << QByteArray(R"({"pkgId":1,"id":2,"timeTag":1e300})") << true << 1 << 2 << quint64(0);
    QTest::newRow("no id") << QByteArray(R"({"pkgId":1})") << false << 0 << 0 << quint64(0);
}

// Ids that do not fit the store's keys make no sticker; a number no integer holds is no id.
void TestEmojiKit::stickerKeyFromContent()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sticker);
    const PEmotionItem parsed = EmotionItem::fromJsonObject(QJsonDocument::fromJson(content).object());
    QCOMPARE(bool(parsed), sticker);
    // A refused row has no item to look at, so the zeros in its remaining columns are not read.
    if (!parsed)
        return;
    QFETCH(int, pkgId);
    QFETCH(int, id);
    QFETCH(quint64, timeTag);
    QCOMPARE(parsed->pkgId(), pkgId);
    QCOMPARE(parsed->id(), id);
    QCOMPARE(parsed->timeTag(), timeTag);
}

QTEST_MAIN(TestEmojiKit)
#include "tst_emojikit.moc"
