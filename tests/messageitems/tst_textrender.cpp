/*
 * Puts chat messages into a text row and checks the result from two sides: the rich text that a
 * double click selects, and the measured bubble with its painted pixels. The first side goes
 * through the list's real selection, so the helpers clear it again before they return.
 * Table-driven tests fetch their columns by name, and the list is started anew for each table row,
 * so the message under test sits at row 0. Expected sizes are exact pixels, so a change of font,
 * margin or line height moves many of them together.
 */
#include "TextRows.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommon/FraudComplaintTextManager.h>
#include <KivUtils/KivSettings.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace KivEngine;
using namespace MessageItemsFixture;
using namespace TextRows;

namespace {

// Messages from this talker count as the user's own: they get the green rule and no fraud warning,
// while Student's are received ones.
constexpr quint64 Me = 1000;
// Painted pixels are matched with these colours exactly, so a blended edge pixel does not count,
// and a changed palette has to be repeated here.
const QColor OtherBubbleColour(Qt::white);
const QColor BadgeColour(QStringLiteral("#ECECEC"));
const QColor StripTextColour(QStringLiteral("#51545A"));

// The row's whole text as the readers of the document see it.
QString shown(TextList &rows, int row)
{
    rows.doubleClick(row, rows.beforeChar(row, 0));
    // readable() spells out the objects so that plain strings can be compared: an emoji becomes
    // its code in angle brackets, as in <[smile]>, and the rule above a translation becomes {4}.
    const QString text = readable(rows.row(row)->selection());
    // Without this a later paint or selection in the same test would start from a row that is
    // still selected.
    rows.row(row)->clearSelection();
    return text;
}

// The character formats of the row's text, in order.
QList<QTextCharFormat> formatsOf(TextList &rows, int row)
{
    rows.doubleClick(row, rows.beforeChar(row, 0));
    QTextDocument document;
    // A QTextDocumentFragment gives no access to its formats, so its content goes into a scratch
    // document that can be walked. The copy is independent of the row, whose selection can then be
    // cleared.
    QTextCursor(&document).insertFragment(rows.row(row)->selection());
    rows.row(row)->clearSelection();
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats << it.fragment().charFormat();
    }
    return formats;
}

// The translation is stored and flagged whatever the status is. The status decides whether it
// shows: with 1 the row displays it under the text, with 0 the row looks like an untranslated one.
ChatMsgPtr translatedMessage(quint64 talker, const QString &text, const QString &translation, int status)
{
    ChatMsgPtr msg = message(talker, ChatMsgType::Text, text);
    msg->setTranslated(translation);
    msg->setIsTranslated(true);
    msg->encodeToExtra(QStringLiteral("translateStatus"), status);
    return msg;
}

int countColour(const QImage &image, const QColor &colour, const QRect &area)
{
    int n = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside it leaves an empty
    // rectangle, whose right and bottom come before its left and top, so neither loop runs and the
    // count is 0.
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return n;
}

} // namespace

// How a text row turns its message into rich text and how big it is: emoji objects, escaped
// markup, links, wrapping, the translation with its rule and badge, the fraud warning.
class TestTextRender : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests as private slots and calls init() and cleanup() around each of them,
    // once per table row. A slot ending in _data is no test but fills the table for the slot named
    // without that ending, so the two must be renamed together.
    void init();
    void cleanup();

    void messageText_data();
    void messageText();
    void emojiObjectCarriesItsCodePictureAndSize();
    void linksAreColouredAndFound_data();
    void linksAreColouredAndFound();
    void bubbleWidthFollowsTheText_data();
    void bubbleWidthFollowsTheText();
    void translationUnderItsRule_data();
    void translationUnderItsRule();
    void translationWidthsAreMeasuredOnce();
    void badgeOnlyWhileATranslationStateIsSet_data();
    void badgeOnlyWhileATranslationStateIsSet();
    void badgeSaysTheStateInTheUsersWords_data();
    void badgeSaysTheStateInTheUsersWords();
    void fraudStripOnlyUnderReceivedFlaggedMessages_data();
    void fraudStripOnlyUnderReceivedFlaggedMessages();
    void fraudTextInChineseComesFromTheService();

private:
    TextList m_rows;
};

void TestTextRender::init()
{
    m_rows.start();
}

void TestTextRender::cleanup()
{
    m_rows.stop();
}

void TestTextRender::messageText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("a known code is an emoji") << QStringLiteral("hi [smile]") << QStringLiteral("hi <[smile]>");
    QTest::newRow("an unknown code stays as typed")
        << QStringLiteral("[smile][nope]!") << QStringLiteral("<[smile]>[nope]!");
    QTest::newRow("codes next to each other") << QStringLiteral("[ok][ok][ok]") << QStringLiteral("<[ok]><[ok]><[ok]>");
    QTest::newRow("the inner bracket starts the code") << QStringLiteral("[[smile]") << QStringLiteral("[<[smile]>");
    QTest::newRow("a lone bracket is text") << QStringLiteral("a [ b ] c") << QStringLiteral("a [ b ] c");
    // If the content were taken as HTML, the tags would disappear from the text and &amp; would
    // read as a single &.
    QTest::newRow("markup is shown as typed") << QStringLiteral("<b>bold</b> &amp; <a href='x'>y</a>")
                                              << QStringLiteral("<b>bold</b> &amp; <a href='x'>y</a>");
    // HTML would fold the line feed and the three blanks into single blanks, so both have to
    // survive the way into the document.
    QTest::newRow("line feeds and runs of blanks")
        << QStringLiteral("one\ntwo   three") << QStringLiteral("one\ntwo   three");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextRender::messageText()
{
    QFETCH(QString, content);
    QFETCH(QString, text);
    m_rows.add(Student, content);
    QCOMPARE(shown(m_rows, 0), text);
}

void TestTextRender::emojiObjectCarriesItsCodePictureAndSize()
{
    m_rows.add(Student, QStringLiteral("[heart]"));
    const QList<QTextCharFormat> formats = formatsOf(m_rows, 0);
    // One run means that all seven typed characters became a single object, with no text left
    // beside it.
    QCOMPARE(formats.size(), 1);
    const QTextCharFormat &emoji = formats.first();
    // Types from QTextFormat::UserObject (4096) upwards belong to the application. The emoji is
    // thus an object with a drawing handler of its own and not a Qt image, as the next check
    // confirms.
    QCOMPARE(emoji.objectType(), 4097);
    QVERIFY(!emoji.isImageFormat());
    QCOMPARE(emoji.intProperty(ChatObjectProperty::KindProperty), 2);
    QCOMPARE(emoji.stringProperty(ChatObjectProperty::EmojiCodeProperty), QStringLiteral("[heart]"));
    QCOMPARE(emoji.stringProperty(ChatObjectProperty::EmojiPathProperty),
             QStringLiteral(":/emoji/images/emoji/10.svg"));
    // This size also sets the bubble of a lone emoji, which the width table expects to be 50 by
    // 36: 20 + 30 wide and 20 + 16 high.
    QCOMPARE(emoji.property(ChatObjectProperty::EmojiSizeProperty).toSize(), QSize(20, 20));
    QCOMPARE(emoji.verticalAlignment(), QTextCharFormat::AlignBottom);
}

void TestTextRender::linksAreColouredAndFound_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("https") << QStringLiteral("see https://kiv.cn/a/b now") << QStringList{"https://kiv.cn/a/b"};
    QTest::newRow("www without a scheme") << QStringLiteral("go to www.kiv.cn/x") << QStringList{"www.kiv.cn/x"};
    QTest::newRow("ftp and rtsp with a port")
        << QStringLiteral("ftp://files.kiv.cn/a.pdf or rtsp://cam.kiv.cn:554/live")
        << QStringList{"ftp://files.kiv.cn/a.pdf", "rtsp://cam.kiv.cn:554/live"};
    QTest::newRow("a query with & keeps its whole address")
        << QStringLiteral("https://kiv.cn/a?x=1&y=2 ok") << QStringList{"https://kiv.cn/a?x=1&amp;y=2"};
    QTest::newRow("a scheme in capitals is no link") << QStringLiteral("HTTP://kiv.cn") << QStringList();
    QTest::newRow("a host without a top-level part is no link")
        << QStringLiteral("http://localhost/x") << QStringList();
    // The last part has 17 letters, a to q. The link ends after the fifteenth, o, and "pq" stays
    // ordinary text in the ordinary colour.
    QTest::newRow("at most 15 letters of top-level part")
        << QStringLiteral("http://a.abcdefghijklmnopq") << QStringList{"http://a.abcdefghijklmno"};
}

void TestTextRender::linksAreColouredAndFound()
{
    QFETCH(QString, content);
    QFETCH(QStringList, links);
    ChatMessageTextItem *row = m_rows.add(Student, content);
    // The row's own text has to stay as typed: turning an address into an anchor must add no
    // markup to it.
    QCOMPARE(row->getTextString(), content);
    QCOMPARE(row->isContainLink(), !links.isEmpty());
    if (!links.isEmpty())
        QCOMPARE(row->getFirstLink(), links.first());

    // Each anchor run adds its address, so a link split into two runs would be listed twice and
    // fail the final comparison, as would links out of order.
    QStringList anchors;
    for (const QTextCharFormat &format : formatsOf(m_rows, 0)) {
        if (!format.isAnchor()) {
            QCOMPARE(format.foreground().color(), QColor(QStringLiteral("#232323")));
            continue;
        }
        anchors << format.anchorHref();
        QCOMPARE(format.foreground().color(), QColor(QStringLiteral("#417CE8")));
        QVERIFY(!format.fontUnderline());
    }
    QCOMPARE(anchors, links);
}

// A bubble is its text plus 30 across and plus 16 down. "Hi" is 15 + 30 by 17 + 16, three lines
// are 49 + 16 = 65 high, and text that wraps at 336 gives 336 + 30 = 366.
void TestTextRender::bubbleWidthFollowsTheText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("bubble");
    // One line at 14 px is 17 high (three are 49): 17 + 2 + 8 + 6.
    QTest::newRow("a short text: as wide as the text and its margins") << QStringLiteral("Hi") << QSize(45, 33);
    QTest::newRow("a long text wraps at 336") << QStringLiteral(
        "The field trip to the science museum leaves at eight sharp from the main gate, please be on time.")
                                              << QSize(366, 65);
    // With no blank to break at, the word has to be cut in mid-word; otherwise the bubble would
    // grow past 366.
    QTest::newRow("one long word wraps anywhere") << QString(60, QLatin1Char('w')) << QSize(366, 65);
    QTest::newRow("line feeds give lines") << QStringLiteral("one\ntwo\nthree") << QSize(67, 65);
    QTest::newRow("an emoji is 20 high") << QStringLiteral("[smile]") << QSize(50, 36);
}

void TestTextRender::bubbleWidthFollowsTheText()
{
    QFETCH(QString, content);
    QFETCH(QSize, bubble);
    m_rows.add(Student, content);
    QCOMPARE(m_rows.bubble(0).size(), bubble);
}

// The rule is as wide as the wider of the two texts: the translation in the first case (208), the
// message in the second (157), and the wrapping limit of 336 in the third. The talker picks its
// colour.
void TestTextRender::translationUnderItsRule_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<int>("ruleWidth");
    QTest::addColumn<QString>("rule");
    const QString grey = QStringLiteral(":/chat/images/chat/line_gray.png");
    const QString green = QStringLiteral(":/chat/images/chat/line_green.png");
    QTest::newRow("received, the translation wider than the text")
        << Student << QStringLiteral("Hola") << QStringLiteral("Hello to everyone in the class") << 208 << grey;
    QTest::newRow("own, the text wider than the translation")
        << Me << QStringLiteral("Bonjour tout le monde") << QStringLiteral("Hello everyone") << 157 << green;
    QTest::newRow("a long translation wraps at 336")
        << Student << QStringLiteral("Hola")
        << QStringLiteral("The field trip to the science museum leaves at eight sharp from the main gate.") << 336
        << grey;
}

void TestTextRender::translationUnderItsRule()
{
    QFETCH(quint64, talker);
    QFETCH(QString, content);
    QFETCH(QString, translation);
    QFETCH(int, ruleWidth);
    QFETCH(QString, rule);
    m_rows.add(translatedMessage(talker, content, translation, 1));

    // The text, a blank, the rule in place of the line break, the translation.
    QCOMPARE(shown(m_rows, 0), content + QStringLiteral(" {4}") + translation);
    // Emoji are no image formats, so an image found here is the rule. If there is none, the name
    // stays empty and the first comparison fails.
    QTextImageFormat line;
    for (const QTextCharFormat &format : formatsOf(m_rows, 0)) {
        if (format.isImageFormat())
            line = format.toImageFormat();
    }
    QCOMPARE(line.name(), rule);
    QCOMPARE(int(line.width()), ruleWidth);
    QCOMPARE(int(line.height()), 11);
    // The rule fills the bubble between its side margins, so 208 gives a bubble of 238.
    QCOMPARE(m_rows.bubble(0).width(), ruleWidth + 30);
}

// One row object goes through three messages here, so a width kept from an earlier message would
// show. Each resetChatMsg() is followed by analyzeMessage() before anything is measured or read.
void TestTextRender::translationWidthsAreMeasuredOnce()
{
    ChatMessageTextItem *row = m_rows.add(Student, QStringLiteral("Hola"));
    const int plain = m_rows.bubble(0).width();

    // The translation arrives and widens the bubble; taken back, the text keeps its own width.
    row->resetChatMsg(translatedMessage(Student, QStringLiteral("Hola"), QStringLiteral("Hello to everyone"), 1));
    row->analyzeMessage();
    // The translation is now the wider text, at 124 pixels, and 124 + 30 makes 154.
    QCOMPARE(m_rows.bubble(0).width(), 154);
    QCOMPARE(row->getTextString(),
             QStringLiteral("Hola ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("Hello to everyone"));
    // Same texts, but status 0: the translation is still stored in the message and must affect
    // neither the width nor the text.
    row->resetChatMsg(translatedMessage(Student, QStringLiteral("Hola"), QStringLiteral("Hello to everyone"), 0));
    row->analyzeMessage();
    QCOMPARE(m_rows.bubble(0).width(), plain);
    QCOMPARE(row->getTextString(), QStringLiteral("Hola"));
}

void TestTextRender::badgeOnlyWhileATranslationStateIsSet_data()
{
    QTest::addColumn<int>("status"); // the message's "translateStatus"
    QTest::addColumn<int>("state");  // then passed to updateTranslateStatus, -1 for none
    QTest::addColumn<bool>("badge");
    QTest::addColumn<bool>("translationShown");
    QTest::newRow("translated") << 1 << -1 << true << true;
    QTest::newRow("a stored translation not on display") << 0 << -1 << false << false;
    QTest::newRow("being translated") << 0 << int(TranslateState::Translating) << true << false;
    QTest::newRow("translation failed") << 0 << int(TranslateState::TranslateFailed) << true << false;
}

void TestTextRender::badgeOnlyWhileATranslationStateIsSet()
{
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(bool, badge);
    QFETCH(bool, translationShown);
    ChatMessageTextItem *row =
        m_rows.add(translatedMessage(Student, QStringLiteral("Hola"), QStringLiteral("Hi"), status));
    // A negative state means that no call is made, which leaves the badge to the message's own
    // status.
    if (state >= 0)
        row->updateTranslateStatus(TranslateState(state));

    const Painted painted = m_rows.paint(0);
    const QRect bubble = m_rows.bubble(0);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 starts the search just
    // below the bubble, where the badge belongs.
    const QRect under(bubble.left(), bubble.bottom() + 1, 200, 20);
    QCOMPARE(countColour(painted.image, BadgeColour, under) > 0, badge);
    // "Hola" does not contain "Hi", so a match can come from the translation alone.
    QCOMPARE(row->getTextString().contains(QStringLiteral("Hi")), translationShown);
    // The foot is 20 high with a badge; the base's foot takes a pixel away. The rule and the
    // translation's line add 26 to the text's 33.
    const int textHeight = translationShown ? 59 : 33;
    // The three outcomes are 10 + 19 + 59 + 20 + 10 = 118 with translation and badge, 92 with the
    // badge alone, and 10 + 19 + 33 - 1 + 10 = 71 with neither.
    QCOMPARE(painted.image.height(), 10 + 19 + textHeight + (badge ? 20 : -1) + 10);
}

void TestTextRender::badgeSaysTheStateInTheUsersWords_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("label");
    QTest::newRow("being translated") << int(TranslateState::Translating) << "ID_TranslateState_Translating";
    QTest::newRow("translated") << int(TranslateState::Translated) << "ID_TranslateState_Translated";
    QTest::newRow("failed") << int(TranslateState::TranslateFailed) << "ID_TranslateState_Failed";
}

void TestTextRender::badgeSaysTheStateInTheUsersWords()
{
    QFETCH(int, state);
    QFETCH(QString, label);
    ChatMessageTextItem *row = m_rows.add(Student, QStringLiteral("Hola"));
    row->updateTranslateStatus(TranslateState(state));
    // The row is painted into a recording, which lists the texts in drawing order. The badge is
    // drawn last, so its label is the last entry.
    const QStringList texts = record(row, m_rows.index(0))->textStrings();
    // A text id of the host's, never the state's name in the code.
    QCOMPARE(texts.last(), label);
    // Each expected label contains "Translat" itself, so exactly one match means that no second
    // text naming the state was drawn.
    QCOMPARE(texts.filter(QStringLiteral("Translat")).size(), 1);
}

void TestTextRender::fraudStripOnlyUnderReceivedFlaggedMessages_data()
{
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<QSize>("bubble");
    QTest::addColumn<bool>("strip");
    // The warning stretches the bubble to the full 366 and adds 4 + 16 - 1 = 19 for one line, so
    // 33 becomes 52. Without it "Pay" takes 25 + 30 = 55.
    QTest::newRow("received, flagged: the warning under a white text bubble")
        << Student << true << QSize(366, 52) << true;
    QTest::newRow("received, not flagged") << Student << false << QSize(55, 33) << false;
    QTest::newRow("own, flagged: no warning") << Me << true << QSize(55, 33) << false;
}

void TestTextRender::fraudStripOnlyUnderReceivedFlaggedMessages()
{
    QFETCH(quint64, talker);
    QFETCH(bool, flagged);
    QFETCH(QSize, bubble);
    QFETCH(bool, strip);
    ChatMsgPtr msg = message(talker, ChatMsgType::Text, QStringLiteral("Pay"));
    // An unflagged message lacks the key altogether, which the row must treat like false.
    if (flagged)
        msg->encodeToExtra(QStringLiteral("IsSensitiveMsg"), true);
    m_rows.add(msg);
    const QRect b = m_rows.bubble(0);
    QCOMPARE(b.size(), bubble);

    const Painted painted = m_rows.paint(0);
    QCOMPARE(countColour(painted.image, StripTextColour, b) > 0, strip);
    if (strip) {
        // The text's own bubble is white and only as wide as the text; the warning has none.
        QCOMPARE(colourBounds(painted.image, OtherBubbleColour, b), QRect(b.topLeft(), QSize(55, 33)));
    }
}

void TestTextRender::fraudTextInChineseComesFromTheService()
{
    // The language and the service's text are both set before the row is added, so that its first
    // measurement already uses them.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::Chinese, QLocale::China));
    FraudComplaintTextManager::instance()->setFraudComplaintText(QString(60, QChar(0x8BC8)));
    ChatMsgPtr msg = message(Student, ChatMsgType::Text, QStringLiteral("Pay"));
    msg->encodeToExtra(QStringLiteral("IsSensitiveMsg"), true);
    m_rows.add(msg);
    // Sixty wide characters at 12 px take two lines of the 366-pixel strip, 16 pixels each but
    // the last.
    QCOMPARE(m_rows.bubble(0).height(), 33 + 4 + 2 * 16 - 1);
}

// The class with Q_OBJECT is declared in a .cpp, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestTextRender)
#include "tst_textrender.moc"
