/*
 * Checks the sizes, colours and text that MessageQuote produces for a quoted chat message, down to
 * single pixels. The rows build messages with quoted() and json(). The geometry and thumbnail
 * tests then go through calcSize(), draw() or createImage(), while the preview tests call
 * fillContent() or contentSize() on a quote and read its text document. State is shared through
 * the engine and emotion singletons, so init() resets the fixture and registers the sender again
 * before each row. Expected widths and heights are tied to the test font and to the name "Lin
 * Wei", so changing either one shifts most of the numbers.
 */
#include "EngineFixture.h"
#include "LogCapture.h"

#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivChat/messagelist/MessageQuote.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using KivEngine::ChatMsg;
using KivEngine::ChatMsgPtr;
using KivEngine::ChatMsgType;
using KivEngine::ClusterID;
using KivEngine::ClusterType;

// Needed because contentNotJson_data() uses ChatMsgType as a column type: Qt Test stores and
// fetches row values through the meta-type system, which must know the enum.
Q_DECLARE_METATYPE(ChatMsgType)

namespace {

const ClusterID Group(501, ClusterType::Group);
// Ties the message to the contact: quoted() sets it as the talker and init() registers a user
// under the same number. If the two differed, the name line would fall back to the talker name
// carried by the message.
constexpr quint64 Sender = 2001;
// With " :" appended this gives the 51-pixel name line behind the smallest block width, 17 + 51 =
// 68.
const QString SenderName = QStringLiteral("Lin Wei");
const QString Ellipsis = QString(QChar(0x2026));

// Builds a message in memory without handing it to an engine, so data functions can call it before
// init() has run. The content is stored as given, which lets rows pass broken JSON. Both ids are
// non-zero on purpose: a type that has no quote text shows the unsupported text with them, and
// just the name line once both are zero.
ChatMsgPtr quoted(ChatMsgType type, const QString &content, bool undone = false)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Group);
    msg->setMsgID(10001);
    msg->setLocalID(7);
    msg->setTalkerUID(Sender);
    // Differs from SenderName so that a width reveals which name was used: 97 pixels for this one
    // in a block with short content, 68 for "Lin Wei".
    msg->setStrTalker(QStringLiteral("talker-name"));
    msg->setType(type);
    msg->setContent(content);
    msg->setIsUndone(undone);
    return msg;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The metrics the block's content is given: the application font at 12 px, normal weight.
QFontMetrics contentMetrics()
{
    QFont font = QGuiApplication::font();
    // A pixel size replaces the point size of the application font, so the expected widths do not
    // vary with the screen's DPI.
    font.setPixelSize(12);
    font.setWeight(50);
    return QFontMetrics(font);
}

// The document as text, each emoji object written as <code>.
QString documentText(const QTextDocument *doc)
{
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == EmojiObjectType) {
                // Neighbouring characters with equal formats share one fragment, so the same emoji
                // twice in a row is a single fragment of length 2. Writing the code once per
                // character keeps the count right.
                for (int i = 0; i < fragment.length(); ++i)
                    out +=
                        QLatin1Char('<') + format.property(QTextFormat::UserProperty + 2).toString() + QLatin1Char('>');
            } else {
                out += fragment.text();
            }
        }
    }
    return out;
}

// Every emoji object format of the document.
QList<QTextCharFormat> emojiFormats(const QTextDocument *doc)
{
    // Takes one entry per fragment, so a run of identical emoji yields one format. Use
    // documentText() where the number of emoji matters.
    QList<QTextCharFormat> formats;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().objectType() == EmojiObjectType)
                formats.append(it.fragment().charFormat());
        }
    }
    return formats;
}

// A single colour survives scaling unchanged, so a test can sample nearly any point inside the
// scaled thumbnail and still know what to expect.
QImage solidPicture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Creates the folder first, because saving an image does not. The format is named outright, so the
// path needs no suffix that Qt recognises. Returns false when the save fails, and callers wrap it
// in QVERIFY so that a failed setup is not mistaken for a missing thumbnail.
bool writePicture(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

// Measures the block, then draws it at (10, 10) on a black canvas that leaves 10 pixels free on
// each side. Pixel positions in the tests therefore include that offset: content starting 11
// pixels into the block is at x = 21. The maximum width of 336 must be the same in both calls, or
// the rectangle would not fit what is drawn.
QImage paintQuote(const ChatMsgPtr &msg, bool alignLeft, QSize *sizeOut = nullptr)
{
    const QSize size = MessageQuote::calcSize(msg, 336);
    if (sizeOut)
        *sizeOut = size;
    QImage image(size.width() + 20, size.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    MessageQuote::draw(msg, &painter, QRect(QPoint(10, 10), size), alignLeft, 336);
    // Ends painting before the image is handed back, so the caller reads finished pixels.
    painter.end();
    return image;
}

// Compares each channel separately and ignores alpha; the tolerance is inclusive. With 4, a grey
// of 0xCC (204) accepts 200 to 208 in red, green and blue alike, and 0 demands an exact match. The
// slack absorbs rounding from blending, scaling and antialiasing.
bool sameColour(QRgb pixel, const QColor &expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance
        && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows. A new test needs its slot declared here, and a renamed one needs
// its data slot renamed with it.
class TestMessageQuote : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void quoteSize_data();
    void quoteSize();
    void composerImage_data();
    void composerImage();
    void longSenderNameElided();
    void senderNameFallback_data();
    void senderNameFallback();
    void drawColoursAndPainterState_data();
    void drawColoursAndPainterState();
    void longTextPaintsTwoLines_data();
    void longTextPaintsTwoLines();

    void previewWalk_data();
    void previewWalk();
    void previewEmojiObject();
    void previewMeasure_data();
    void previewMeasure();
    void normalizeText_data();
    void normalizeText();

    void fileIcon_data();
    void fileIcon();
    void fileIconPainted();

    void imageThumbnail_data();
    void imageThumbnail();
    void stickerThumbnail_data();
    void stickerThumbnail();
    void thumbnailFollowsItsFile();

    void contentNotJson_data();
    void contentNotJson();

private:
    // Holds the sticker picture for stickerThumbnail(). The folder lives as long as the test
    // object and is removed with it, so the file stays readable across the rows.
    QTemporaryDir m_files;
};

// Qt Test calls this before each data row, not once per test function. A test may therefore
// replace or drop the sender, as the name tests do, without affecting the next row. The user has
// to be added after the reset.
void TestMessageQuote::init()
{
    EngineFixture::reset();
    KivEngine::UserInfo user;
    user.uid = Sender;
    user.displayName = SenderName;
    KivEngine::ContactsEngine::instance()->addUser(user);
}

// ---- Block geometry ----

void TestMessageQuote::quoteSize_data()
{
    QTest::addColumn<ChatMsgPtr>("msg");
    QTest::addColumn<QSize>("size");

    // Lines are 15 pixels (name and content at 12 px); the name line "Lin Wei :" is 51 wide.
    // Width: 17 + the wider of the name line and the content; height: the gap (4, or 8 under an
    // image), the name line, the content. Labels are at least 16 high, beside the file icon.
    QTest::newRow("short text") << quoted(ChatMsgType::Text, QStringLiteral("See you at nine")) << QSize(111, 34);
    // 336 is 17 + 319, the widest content allowed, and 48 is 4 + 15 + 29, where 29 is the height
    // of two content lines.
    QTest::newRow("text wider than a line: two lines")
        << quoted(ChatMsgType::Text, QString(80, QLatin1Char('w'))) << QSize(336, 48);
    // Empty content still takes a line of 15: 4 + 15 + 15 = 34. The width comes from the name
    // line, 17 + 51 = 68.
    QTest::newRow("empty text: the name line") << quoted(ChatMsgType::Text, QString()) << QSize(68, 34);
    QTest::newRow("file: 20 pixels of icon before the name")
        << quoted(ChatMsgType::File, json({{"fileId", "f1"}, {"fileName", "trip-consent-form.pdf"}, {"size", 183211}}))
        << QSize(165, 35);
    // The larger gap under an image shows in the height: 8 + 15 + 40 = 63. The width is 17 + 53 =
    // 70, as the placeholder is just wider than the name line.
    QTest::newRow("image without thumbnail: the placeholder, 53 x 40")
        << quoted(ChatMsgType::Image, json({{"fileId", "img_none"}})) << QSize(70, 63);
    // A recalled image is measured by its label instead of the picture but keeps the image gap: 8
    // + 15 + 15 = 38. The recalled file below has the same label width and the usual gap, hence
    // 34.
    QTest::newRow("recalled image: the label, still 8 below the name")
        << quoted(ChatMsgType::Image, json({{"fileId", "img_none"}}), true) << QSize(183, 38);
    QTest::newRow("recalled file: no icon")
        << quoted(ChatMsgType::File, json({{"fileName", "a.pdf"}}), true) << QSize(183, 34);
    QTest::newRow("shielded") << quoted(ChatMsgType::Shielded, QStringLiteral("{}")) << QSize(180, 34);
    QTest::newRow("audio") << quoted(ChatMsgType::Audio, QStringLiteral("{}")) << QSize(171, 35);
    QTest::newRow("homework") << quoted(ChatMsgType::Homework, json({{"fileName", "Week 3 homework"}}))
                              << QSize(128, 35);
    QTest::newRow("micro-lecture invitation")
        << quoted(ChatMsgType::MicrolectureInvite, QStringLiteral("{}")) << QSize(213, 35);
    // The line break in the notice adds no second line: the height stays 4 + 15 + 16 = 35, as for
    // a one-line label. The activity card checks the same for a break in its title.
    QTest::newRow("class notice") << quoted(ChatMsgType::ClusterNotice, json({{"noticeContent", "Bring\nboots"}}))
                                  << QSize(280, 35);
    QTest::newRow("notice without text") << quoted(ChatMsgType::ClusterNotice, QStringLiteral("{}")) << QSize(212, 35);
    QTest::newRow("LMS activity card") << quoted(ChatMsgType::LmsActivityCard,
                                                 json({{"linkName", "Quiz"}, {"title", "Fractions\nweek 3"}}))
                                       << QSize(158, 35);
    QTest::newRow("cluster homepage") << quoted(ChatMsgType::ClusterHomepage, json({{"title", "Our class"}}))
                                      << QSize(335, 35);
    // Elision stops at a whole character, so the label ends up 314 wide, a little under the limit:
    // 17 + 314 = 331.
    QTest::newRow("long label elided to 319")
        << quoted(ChatMsgType::Exam, json({{"fileName", QString(120, QLatin1Char('e'))}})) << QSize(331, 35);
    QTest::newRow("type without a quote text: the unsupported text")
        << quoted(ChatMsgType(5), QStringLiteral("{}")) << QSize(333, 35);
    QTest::newRow("assistant message") << quoted(ChatMsgType::Assistant, QStringLiteral("{}")) << QSize(333, 35);
    // Clearing both ids removes the content altogether, so no content line is counted: 4 + 15 =
    // 19, against 35 for the same type with ids.
    auto unknownWithoutIds = quoted(ChatMsgType(5), QStringLiteral("{}"));
    unknownWithoutIds->setMsgID(0);
    unknownWithoutIds->setLocalID(0);
    QTest::newRow("unknown type without ids: name line only") << unknownWithoutIds << QSize(68, 19);
}

void TestMessageQuote::quoteSize()
{
    QFETCH(ChatMsgPtr, msg);
    QFETCH(QSize, size);
    QCOMPARE(MessageQuote::calcSize(msg, 336), size);
}

// At ratio 2 the height is (4 + 8) x 2 = 24 plus two lines of 29, which makes 82; at 1.5 it is 18
// + 22 + 22 = 62. Line heights come from the font at the scaled pixel size, so they are given per
// row instead of being multiplied from 15.
void TestMessageQuote::composerImage_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("nameHeight");
    // As wide as the editor's 390 times the scale; high (4 + 8) times the scale, the name line
    // and one content line, both at 12 px times the scale.
    QTest::newRow("device pixel ratio 2") << 2.0 << QSize(780, 82) << 29;
    QTest::newRow("device pixel ratio 1.5") << 1.5 << QSize(585, 62) << 22;
    QTest::newRow("device pixel ratio 1") << 1.0 << QSize(390, 42) << 15;
}

// Covers createImage(), which returns a finished picture with no offset: unlike in the
// paintQuote() tests, coordinates start at the block's own corner and are multiplied by the scale.
void TestMessageQuote::composerImage()
{
    QFETCH(double, scale);
    QFETCH(QSize, size);
    QFETCH(int, nameHeight);
    const QImage image = MessageQuote::createImage(quoted(ChatMsgType::Text, QStringLiteral("ok")), 390, scale);
    QCOMPARE(image.size(), size);

    // White block, grey accent bar at the left edge, nothing painted into the bottom margin.
    QVERIFY(sameColour(image.pixel(image.width() - 2, 2), QColor("#FFFFFF"), 0));
    // Samples inside the bar at half height: x is 3 at ratio 2, 2 at ratio 1.5 and 1 at ratio 1.
    QVERIFY(sameColour(image.pixel(int(1.5 * scale), image.height() / 2), QColor("#CCCCCC"), 4));
    // Skips the first row of the scaled margin and checks the rest. At ratio 2 the image is 82
    // high and the margin 16, so rows 67 to 81 must be pure white.
    for (int y = image.height() - int(8 * scale) + 1; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // The name is written in the composer's darker grey: its darkest pixel is about #4D4D4D.
    int darkest = 255;
    // Searches just the rows of the gap and the name line, so the content text cannot supply the
    // darkest pixel. Starting at 11 times the scale leaves out the accent bar.
    for (int y = 0; y < int(4 * scale) + nameHeight; ++y) {
        for (int x = int(11 * scale); x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    // The range is uneven, 71 to 107 around 77: antialiased strokes may never reach the full text
    // colour, so lighter results get more room than darker ones.
    QVERIFY2(darkest >= 0x4D - 6 && darkest <= 0x4D + 30, qPrintable(QString::number(darkest)));
}

// Registers the long name under the uid that init() has already used, so the later record must
// win. With "Lin Wei" still in place the width would be 68 instead of 332.
void TestMessageQuote::longSenderNameElided()
{
    const QString longName = QStringLiteral("Alexandra-Konstantina ") + QString(60, QLatin1Char('M'));
    KivEngine::UserInfo user;
    user.uid = Sender;
    user.displayName = longName;
    KivEngine::ContactsEngine::instance()->addUser(user);

    // The name is cut to the 319 pixels less " :", the ellipsis right before " :".
    const QSize size = MessageQuote::calcSize(quoted(ChatMsgType::Text, QStringLiteral("hi")), 336);
    // The name line takes 332 - 17 = 315 of the 319 pixels, since whole characters are cut. The
    // height stays that of a single name line and a single content line.
    QCOMPARE(size, QSize(332, 34));
}

// An unknown sender and a member with an empty name must give the same result, the talker name
// from the message: 17 + 80 = 97.
void TestMessageQuote::senderNameFallback_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("memberName");
    QTest::addColumn<int>("width"); // 17 + the name line
    QTest::newRow("member name: \"Zhou Min, class teacher :\"")
        << true << QStringLiteral("Zhou Min, class teacher") << 168;
    QTest::newRow("no member: \"talker-name :\"") << false << QString() << 97;
    QTest::newRow("empty member name: \"talker-name :\"") << true << QString() << 97;
}

void TestMessageQuote::senderNameFallback()
{
    QFETCH(bool, known);
    QFETCH(QString, memberName);
    QFETCH(int, width);
    // Drops the user that init() added; without this the "no member" row would still find "Lin
    // Wei".
    KivEngine::ContactsEngine::instance()->reset();
    if (known) {
        KivEngine::UserInfo user;
        user.uid = Sender;
        user.displayName = memberName;
        KivEngine::ContactsEngine::instance()->addUser(user);
    }
    const QSize size = MessageQuote::calcSize(quoted(ChatMsgType::Text, QStringLiteral("x")), 336);
    QCOMPARE(size.width(), width);
}

void TestMessageQuote::drawColoursAndPainterState_data()
{
    QTest::addColumn<bool>("alignLeft");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("accent");
    // On the own side the accent is 40 % opaque (102 of 255). Over #D2F0E7, red is 210 x 0.6 = 126
    // (7E), green 240 x 0.6 + 146 x 0.4 = 202 (CA) and blue 231 x 0.6 + 101 x 0.4 = 179 (B3),
    // which gives #7ECAB3.
    QTest::newRow("other party") << true << QColor("#FFFFFF") << QColor("#CCCCCC");
    // The own accent, RGBA (0, 146, 101, 102), over the own bubble colour.
    QTest::newRow("own message") << false << QColor("#D2F0E7") << QColor("#7ECAB3");
}

// Sets up its own painter instead of using paintQuote(), because the painter's state has to be
// inspected after draw() and before end().
void TestMessageQuote::drawColoursAndPainterState()
{
    QFETCH(bool, alignLeft);
    QFETCH(QColor, background);
    QFETCH(QColor, accent);

    const ChatMsgPtr msg = quoted(ChatMsgType::Text, QStringLiteral("Are we meeting at the gate?"));
    const QSize size = MessageQuote::calcSize(msg, 336);
    QImage image(size.width() + 20, size.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QFont font = painter.font();
    // A colour that is not the painter's default, so that a pen reset to the default would be
    // noticed as well as one left changed.
    const QPen pen(QColor("#123456"));
    painter.setPen(pen);
    MessageQuote::draw(msg, &painter, QRect(QPoint(10, 10), size), alignLeft, 336);
    // The painter comes back as it was given.
    QCOMPARE(painter.font(), font);
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.transform(), QTransform());
    QVERIFY(!painter.hasClipping());
    painter.end();

    // The bottom right corner is clear of text and accent bar, so it shows the plain background.
    // The next sample, at x = 11, is one pixel inside the left edge, within the bar.
    QVERIFY(sameColour(image.pixel(10 + size.width() - 2, 10 + size.height() - 2), background, 2));
    QVERIFY(sameColour(image.pixel(11, 10 + size.height() / 2), accent, 4));
    // Nothing outside the rectangle (the background pen is one pixel wide).
    QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(10 + size.width() + 5, 10 + size.height() + 5), qRgb(0, 0, 0));
}

void TestMessageQuote::longTextPaintsTwoLines_data()
{
    QTest::addColumn<ChatMsgPtr>("msg");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<int>("height"); // of what is painted, within the block's 48 (4 + 15 + 29)
    QTest::newRow("short text") << quoted(ChatMsgType::Text, QStringLiteral("ok [smile]")) << 1 << false << 16;
    QTest::newRow("a little over one line")
        << quoted(ChatMsgType::Text, QString(50, QLatin1Char('w'))) << 2 << false << 29;
    QTest::newRow("far over two lines") << quoted(ChatMsgType::Text, QString(200, QLatin1Char('w'))) << 2 << true << 29;
    QTest::newRow("long label stays on one line")
        << quoted(ChatMsgType::TestPaper, json({{"fileName", QString(200, QLatin1Char('w'))}})) << 1 << true << 15;
}

// Compares the document after painting with what the measuring promised. Measured and painted line
// counts come about separately, so a text that was given two lines of room could still be laid out
// on one or three.
void TestMessageQuote::longTextPaintsTwoLines()
{
    QFETCH(ChatMsgPtr, msg);
    QFETCH(int, lines);
    QFETCH(bool, elided);
    QFETCH(int, height);

    MessageQuote quote(msg, 336, 1.0);
    // With the 11 pixels before the content, the right margin of 6 makes up the 17 that calcSize()
    // adds to the content width.
    quote.setMargins(QMargins(0, 0, 6, 0));
    const QSize size = quote.sizeHint();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    quote.paint(&painter, QRect(QPoint(0, 0), size));
    painter.end();

    const QTextDocument *doc = quote.document();
    // One block means the text contains no paragraph break; the two lines come from wrapping
    // alone, so the line count of the first block is the count for the whole text.
    QCOMPARE(doc->blockCount(), 1);
    QCOMPARE(doc->begin().layout()->lineCount(), lines);
    QCOMPARE(doc->toPlainText().endsWith(Ellipsis), elided);
    QCOMPARE(qCeil(doc->size().height()), height);
}

// ---- Preview text ----

void TestMessageQuote::previewWalk_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("shown");

    // Far wider than the texts of the following rows, so nothing is elided there and the rows show
    // just how codes and special characters are converted.
    const int wide = 2000;
    QTest::newRow("known emoji becomes an object")
        << QStringLiteral("Hi [smile] there") << wide << QStringLiteral("Hi <[smile]> there");
    QTest::newRow("two emoji side by side")
        << QStringLiteral("[ok][heart]") << wide << QStringLiteral("<[ok]><[heart]>");
    QTest::newRow("unknown code stays text")
        << QStringLiteral("Hi [nosuch] there") << wide << QStringLiteral("Hi [nosuch] there");
    QTest::newRow("codes are English whatever the language")
        << QString::fromUtf8("[微笑]") << wide << QString::fromUtf8("[微笑]");
    QTest::newRow("doubled brackets: only the inner pair")
        << QStringLiteral("[[smile]]") << wide << QStringLiteral("[<[smile]>]");
    // Here a line feed turns into a space, whereas normalizeText() on its own drops it. Keep the
    // two apart: "bring" and "boots" must not run together in a preview.
    QTest::newRow("line break becomes a space")
        << QStringLiteral("bring\nboots") << wide << QStringLiteral("bring boots");
    QTest::newRow("line separator disappears")
        << QString::fromUtf8("bring\u2028boots") << wide << QStringLiteral("bringboots");
    QTest::newRow("no-break space becomes a space")
        << QString::fromUtf8("bring\u00A0boots") << wide << QStringLiteral("bring boots");

    // The budget is in pixels and includes the ellipsis, so the cut may fall inside a word.
    QTest::newRow("budget ends in elision") << QStringLiteral("The trip leaves from the school gate at eight sharp")
                                            << 120 << QString::fromUtf8("The trip leaves fr\u2026");
    // "abc " is 25 pixels and an emoji 16: the emoji crosses a budget of 35.
    QTest::newRow("budget reached by an emoji")
        << QStringLiteral("abc [smile] def") << 35 << QStringLiteral("abc <[smile]>...");
    QTest::newRow("budget reached after an emoji: 24 pixels left for the text")
        << QStringLiteral("[smile] tomorrow morning") << 40 << QString::fromUtf8("<[smile]> t\u2026");
}

// Calls fillContent() directly, without measuring or painting first, so the result depends on the
// content, the metrics and the budget alone.
void TestMessageQuote::previewWalk()
{
    QFETCH(QString, content);
    QFETCH(int, budget);
    QFETCH(QString, shown);

    MessageQuote quote(quoted(ChatMsgType::Text, content), 336, 1.0);
    quote.fillContent(contentMetrics(), QColor("#808080"), budget);
    QCOMPARE(documentText(quote.document()), shown);
}

// Pins the custom properties an emoji object carries in the document. They are addressed by bare
// offsets from UserProperty, so moving one breaks any reader that uses the same offset, such as
// documentText() with offset 2.
void TestMessageQuote::previewEmojiObject()
{
    MessageQuote quote(quoted(ChatMsgType::Text, QStringLiteral("go [thumbsup]")), 336, 1.0);
    quote.fillContent(contentMetrics(), QColor("#808080"), 2000);
    const QList<QTextCharFormat> emoji = emojiFormats(quote.document());
    QCOMPARE(emoji.size(), 1);
    const QTextCharFormat format = emoji.first();
    QCOMPARE(format.property(QTextFormat::UserProperty + 1).toInt(), 2);
    QCOMPARE(format.property(QTextFormat::UserProperty + 2).toString(), QStringLiteral("[thumbsup]"));
    // The path is looked up with an English locale, in line with codes being recognised in English
    // whatever the interface language.
    QCOMPARE(format.property(QTextFormat::UserProperty + 6).toString(),
             EmoteManager::instance()->getPathByShort(QStringLiteral("[thumbsup]"), QLocale(QLocale::English)));
    QCOMPARE(format.property(QTextFormat::UserProperty + 7).toSize(), EmoteManager::emojiSize(EmoteManager::Small));
    QCOMPARE(format.verticalAlignment(), QTextCharFormat::AlignBottom);
    // The text around it carries the content colour.
    const QTextFragment first = quote.document()->begin().begin().fragment();
    QCOMPARE(first.text(), QStringLiteral("go "));
    QCOMPARE(first.charFormat().foreground().color(), QColor("#808080"));
}

void TestMessageQuote::previewMeasure_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("size");

    // One line is 15 high; two are 29 (twice the line and its leading, -1).
    QTest::newRow("fits on one line") << QStringLiteral("Fine by me") << QSize(66, 15);
    QTest::newRow("emoji counts its width: \"Yes \" and 16") << QStringLiteral("Yes [smile]") << QSize(39, 15);
    QTest::newRow("unknown code counts as text") << QStringLiteral("[nosuch]") << QSize(52, 15);
    QTest::newRow("empty") << QString() << QSize(0, 15);
    QTest::newRow("too wide: two lines") << QString(60, QLatin1Char('m')) << QSize(319, 29);
    // 25 emoji at 16 pixels each need 400, more than 319. Once content is too wide, the full 319
    // is reported as its width, not the length of the longer line.
    QTest::newRow("emoji crossing the width: two lines") << QStringLiteral("[ok]").repeated(25) << QSize(319, 29);
}

// Measuring must give the size without filling the document, so it has to be free of side effects
// on a quote that is filled later. The last check guards that.
void TestMessageQuote::previewMeasure()
{
    QFETCH(QString, content);
    QFETCH(QSize, size);
    MessageQuote quote(quoted(ChatMsgType::Text, content), 336, 1.0);
    QCOMPARE(quote.contentSize(contentMetrics(), 319), size);
    QVERIFY(quote.document()->isEmpty());
}

void TestMessageQuote::normalizeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("line feed removed") << QStringLiteral("a\nb") << QStringLiteral("ab");
    QTest::newRow("line separator removed") << QString::fromUtf8("a\u2028b") << QStringLiteral("ab");
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00A0b") << QStringLiteral("a b");
    QTest::newRow("plain") << QStringLiteral("a b") << QStringLiteral("a b");
}

void TestMessageQuote::normalizeText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    // Changes the string in place, so the fetched value itself is compared afterwards.
    MessageQuote::normalizeText(text);
    QCOMPARE(text, normalized);
}

// ---- File icons ----

void TestMessageQuote::fileIcon_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("icon");

    const QString dir = QStringLiteral(":/chat/images/chat/");
    QTest::newRow("pdf in capitals") << "REPORT.PDF" << dir + "file_pdf.svg";
    QTest::newRow("mp4 in capitals") << "trip.MP4" << dir + "file_video.svg";
    // The same picture as for mp4, although "opus" further down counts as audio; the two suffixes
    // are mapped separately.
    QTest::newRow("ogg is video") << "song.ogg" << dir + "file_video.svg";
    QTest::newRow("word") << "letter.docx" << dir + "file_word.svg";
    QTest::newRow("csv") << "marks.csv" << dir + "file_xls.svg";
    QTest::newRow("code is text") << "main.cpp" << dir + "file_txt.svg";
    QTest::newRow("single-letter r") << "stats.r" << dir + "file_txt.svg";
    QTest::newRow("audio") << "voice.opus" << dir + "file_audio.svg";
    QTest::newRow("slides") << "lesson.pptx" << dir + "file_ppt.svg";
    QTest::newRow("own slides") << "lesson.kivppt" << dir + "file_kivppt.svg";
    QTest::newRow("picture") << "photo.jpeg" << dir + "file_image.svg";
    QTest::newRow("own link") << "site.kivlink" << dir + "file_kiv.svg";
    QTest::newRow("kivdb") << "bank.kivdb" << dir + "file_kivdb.svg";
    QTest::newRow("go game") << "game.sgf" << dir + "file_sgf.svg";
    QTest::newRow("chess pgn") << "game.pgn" << dir + "file_fen.svg";
    QTest::newRow("epub") << "book.epub" << dir + "file_epub.svg";
    QTest::newRow("kivdoc") << "notes.kivdoc" << dir + "file_kivdoc.svg";
    QTest::newRow("kivmp4") << "lesson.kivmp4" << dir + "file_kivmp4.svg";
    QTest::newRow("last suffix counts: gz") << "photos.tar.gz" << dir + "file_default.svg";
    QTest::newRow("pdf before the last dot") << "scan.pdf.zip" << dir + "file_default.svg";
    QTest::newRow("no dot") << "README" << dir + "file_default.svg";
    QTest::newRow("dot at the end") << "draft." << dir + "file_default.svg";
    QTest::newRow("no name") << "" << dir + "file_default.svg";
}

void TestMessageQuote::fileIcon()
{
    QFETCH(QString, fileName);
    QFETCH(QString, icon);
    MessageQuote quote(quoted(ChatMsgType::File, json({{"fileName", fileName}})), 336, 1.0);
    QCOMPARE(quote.fileIconPath(), icon);
    // Also requires the picture to be in the compiled resources: a correct path to an absent file
    // would pass the comparison and paint nothing.
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
}

void TestMessageQuote::fileIconPainted()
{
    // The icon sits at the content origin, 16 x 16; the placeholder PDF icon is #D6336C.
    QSize size;
    const QImage image =
        paintQuote(quoted(ChatMsgType::File, json({{"fileName", "form.pdf"}, {"fileId", "f"}})), true, &size);
    // The content origin: 11 right of the block's edge (10), under the gap (4) and the name line (15).
    const int x0 = 21;
    const int y0 = 29;
    // The icon covers x 21 to 36 and y 29 to 44, so the sample at (27, 39) lies well inside it.
    QVERIFY(sameColour(image.pixel(x0 + 6, y0 + 10), QColor("#D6336C"), 8));
    // A recalled file has no icon.
    const QImage recalled = paintQuote(quoted(ChatMsgType::File, json({{"fileName", "form.pdf"}}), true), true);
    // The wide tolerance makes this negative check stricter: the pixel has to be clearly different
    // from the icon colour, not merely a shade off.
    QVERIFY(!sameColour(recalled.pixel(x0 + 6, y0 + 10), QColor("#D6336C"), 40));
}

// ---- Thumbnails ----

void TestMessageQuote::imageThumbnail_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("alignLeft");
    QTest::addColumn<QSize>("thumb");
    QTest::addColumn<QColor>("colour");
    // The 200 x 100 picture at most 40 high: 80 x 40; the 80 x 60 placeholder: 53 x 40.
    QTest::newRow("thumbnail on disk") << "img_trip_map" << true << QSize(80, 40) << QColor(200, 30, 40);
    QTest::newRow("missing, other party") << "img_missing" << true << QSize(53, 40) << QColor("#DDE2E8");
    QTest::newRow("missing, own message") << "img_missing" << false << QSize(53, 40) << QColor("#C4E5D9");
    // The id names a file outside the thumbnail folder: it is never read.
    QTest::newRow("id escaping the folder") << "../escaped.png" << true << QSize(53, 40) << QColor("#DDE2E8");
    // A file of 57 bytes whose header declares 60000 x 60000 pixels (14 GB) is never decoded.
    QTest::newRow("thumbnail declaring gigabytes") << "img_bomb" << true << QSize(53, 40) << QColor("#DDE2E8");
}

// Writes the same files for each row and varies just the id, so what is shown depends on how the
// id is resolved. The file outside the folder holds the red 200 x 100 picture: reading it by
// mistake would give both the wrong colour and a width of 97 instead of 70.
void TestMessageQuote::imageThumbnail()
{
    QFETCH(QString, fileId);
    QFETCH(bool, alignLeft);
    QFETCH(QSize, thumb);
    QFETCH(QColor, colour);

    auto *chat = KivEngine::ChatEngine::instance();
    const QImage picture = solidPicture(QSize(200, 100), QColor(200, 30, 40));
    QVERIFY(writePicture(chat->thumbnailPath(QStringLiteral("img_trip_map")), picture));
    QVERIFY(writePicture(QDir(chat->dataDir()).filePath(QStringLiteral("escaped.png")), picture));
    // Opening a file for writing creates no folders, so this relies on writePicture() having made
    // the thumbnail folder above. Closing it below puts the bytes on disk before the painting
    // looks for them.
    QFile bomb(chat->thumbnailPath(QStringLiteral("img_bomb")));
    QVERIFY(bomb.open(QIODevice::WriteOnly));
    bomb.write(QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000ea600000ea60080600000080d27542"
                                   "0000000349444154789c63aa6782be"));
    bomb.close();

    QSize size;
    // Starts after the files are prepared and must stay alive until the log check, so that it
    // holds the messages of the measuring and painting.
    const LogCapture log;
    const QImage image = paintQuote(quoted(ChatMsgType::Image, json({{"fileId", fileId}})), alignLeft, &size);
    // 17 + the thumbnail, wider than the name line; the gap of 8, the name line (15), the thumbnail.
    QCOMPARE(size, QSize(17 + thumb.width(), 63));
    // The oversized picture is turned down from its header alone.
    QCOMPARE(log.containing(QStringLiteral("picture not decoded, declared size 60000 x 60000")).isEmpty(),
             fileId != QLatin1String("img_bomb"));

    const int x0 = 21;
    const int y0 = 33;
    QVERIFY(sameColour(image.pixel(x0 + 3, y0 + 8), colour, 6));
    // Samples the opposite corner too, at (98, 70), which shows that the picture fills its 80 x 40
    // area instead of sitting small at the origin.
    if (fileId == QLatin1String("img_trip_map"))
        QVERIFY(sameColour(image.pixel(x0 + thumb.width() - 3, y0 + thumb.height() - 3), colour, 6));
}

void TestMessageQuote::stickerThumbnail_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    // The gap of 4, the name line (15) and a 40-pixel thumbnail: the 60 x 60 sticker at 40 x 40,
    // or the placeholder at 53 x 40.
    const QColor sticker(20, 160, 220);
    const QColor placeholder("#DDE2E8");
    const QString stored = json({{"id", 3}, {"pkgId", 12}, {"name_en", "wave"}});
    // The 40-pixel sticker is narrower than the name line, so the width is 17 + 51 = 68; with the
    // 53-pixel placeholder it is 70. The height is 4 + 15 + 40 = 59, as stickers use the small
    // gap, unlike images.
    QTest::newRow("stored sticker: first frame") << stored << QSize(68, 59) << sticker;
    QTest::newRow("sticker not stored") << json({{"id", 4}, {"pkgId", 12}}) << QSize(70, 59) << placeholder;
    QTest::newRow("content without ids") << json({{"name_en", "wave"}}) << QSize(70, 59) << placeholder;
    QTest::newRow("content not JSON") << QStringLiteral("[wave]") << QSize(70, 59) << placeholder;
    // Valid JSON, but not an object: the two numbers must not be taken for the sticker's ids.
    QTest::newRow("content a JSON array") << QStringLiteral("[3, 12]") << QSize(70, 59) << placeholder;
}

// Stores one sticker, package 12 and id 3, for each row, so the placeholder rows show that the
// content fails to name it and not that the store is empty.
void TestMessageQuote::stickerThumbnail()
{
    QFETCH(QString, content);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    QVERIFY(m_files.isValid());
    const QString file = m_files.filePath(QStringLiteral("sticker-12-3.png"));
    QVERIFY(writePicture(file, solidPicture(QSize(60, 60), QColor(20, 160, 220))));
    auto sticker = std::make_shared<EmotionItem>();
    sticker->setPkgId(12);
    sticker->setId(3);
    sticker->setFilePath(file);
    EmotionManager::instance()->addEmotionItem(sticker);

    QSize measured;
    const QImage image = paintQuote(quoted(ChatMsgType::Emotion, content), true, &measured);
    QCOMPARE(measured, size);
    // The content starts at (21, 29) here, 4 pixels higher than for an image because of the
    // smaller gap.
    QVERIFY(sameColour(image.pixel(21 + 3, 29 + 8), colour, 6));
}

// A row paints its quote again and again from what it kept; a thumbnail that arrives or changes
// on disk shows on the next paint.
void TestMessageQuote::thumbnailFollowsItsFile()
{
    auto *chat = KivEngine::ChatEngine::instance();
    const QString path = chat->thumbnailPath(QStringLiteral("img_arriving"));
    // Clears a leftover from an earlier run; the result is ignored because the file is normally
    // absent.
    QFile::remove(path);
    // The same message object is painted throughout, so anything kept for it from an earlier paint
    // would show up as a stale picture or size.
    const ChatMsgPtr msg = quoted(ChatMsgType::Image, json({{"fileId", "img_arriving"}}));
    const int x0 = 21;
    const int y0 = 33;

    QSize size;
    QVERIFY(sameColour(paintQuote(msg, true, &size).pixel(x0 + 3, y0 + 8), QColor("#DDE2E8"), 6));
    QCOMPARE(size, QSize(17 + 53, 63));

    // The download finishes: the picture shows, at its own shape.
    QVERIFY(writePicture(path, solidPicture(QSize(200, 100), QColor(200, 30, 40))));
    QVERIFY(sameColour(paintQuote(msg, true, &size).pixel(x0 + 3, y0 + 8), QColor(200, 30, 40), 6));
    QCOMPARE(size, QSize(17 + 80, 63));
    // Paints once more with the file unchanged, so that a repeated paint has to give the picture
    // as well as the first one after the change.
    QVERIFY(sameColour(paintQuote(msg, true).pixel(x0 + 3, y0 + 8), QColor(200, 30, 40), 6));

    // A new copy of another size and colour replaces it.
    QVERIFY(writePicture(path, solidPicture(QSize(100, 100), QColor(20, 160, 220))));
    QVERIFY(sameColour(paintQuote(msg, true, &size).pixel(x0 + 3, y0 + 8), QColor(20, 160, 220), 6));
    // x0 + 45 is 66. The new thumbnail ends at 61, while the former 80-pixel one would have
    // reached past 66, so this catches the new picture being stretched into the old width.
    QVERIFY(!sameColour(paintQuote(msg, true).pixel(x0 + 45, y0 + 8), QColor(20, 160, 220), 6));
    // A 40 x 40 thumbnail: the name line is the wider.
    QCOMPARE(size, QSize(68, 63));
}

// ---- Bad input ----

void TestMessageQuote::contentNotJson_data()
{
    QTest::addColumn<ChatMsgType>("type");
    QTest::newRow("image") << ChatMsgType::Image;
    QTest::newRow("file") << ChatMsgType::File;
    QTest::newRow("sticker") << ChatMsgType::Emotion;
    QTest::newRow("class notice") << ChatMsgType::ClusterNotice;
    QTest::newRow("LMS activity card") << ChatMsgType::LmsActivityCard;
    QTest::newRow("cluster homepage") << ChatMsgType::ClusterHomepage;
    QTest::newRow("unknown type") << ChatMsgType(77);
}

// Feeds each type an object that breaks off in the middle. The exact size is left open, and the
// test asks for sane bounds, a visible name and a working composer image.
void TestMessageQuote::contentNotJson()
{
    QFETCH(ChatMsgType, type);
    const ChatMsgPtr msg = quoted(type, QStringLiteral("{\"fileName\": broken"));
    QSize size;
    const QImage image = paintQuote(msg, true, &size);
    // At least the gap and the name line, "Lin Wei :" (17 + 51 by 4 + 15).
    QVERIFY(size.width() >= 68);
    QVERIFY(size.height() >= 19);
    QVERIFY(size.width() <= 336);
    // The name line is painted whatever the content.
    bool inked = false;
    // Starts at 21, past the accent bar, and looks for a pixel darker than 200 on the white
    // background. Rows 10 to 24 reach into the name line whether it begins at 14, under the gap of
    // 4, or at 18, under the image gap of 8.
    for (int x = 21; x < 10 + size.width() && !inked; ++x) {
        for (int y = 10; y < 25 && !inked; ++y)
            inked = qGray(image.pixel(x, y)) < 200;
    }
    QVERIFY(inked);
    // The composer path must cope with the same content: 300 x 2.0 = 600 wide.
    QCOMPARE(MessageQuote::createImage(msg, 300, 2.0).width(), 600);
}

// Creates the application object before the tests run, which fonts and their metrics depend on.
// The include after it brings in the generated meta-object code, required because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestMessageQuote)
#include "tst_messagequote.moc"
