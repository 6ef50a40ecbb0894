#include "EngineFixture.h"

#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivChat/messagelist/MessageQuote.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractTextDocumentLayout>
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

Q_DECLARE_METATYPE(ChatMsgType)

namespace {

const ClusterID Group(501, ClusterType::Group);
constexpr quint64 Sender = 2001;
const QString SenderName = QStringLiteral("Lin Wei");
const QString Ellipsis = QString(QChar(0x2026));

ChatMsgPtr quoted(ChatMsgType type, const QString &content, bool undone = false)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Group);
    msg->setMsgID(10001);
    msg->setLocalID(7);
    msg->setTalkerUID(Sender);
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

QFont quoteFont(int weight, double scale = 1.0)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(12 * scale));
    font.setWeight(weight);
    return font;
}

QFontMetrics contentMetrics(double scale = 1.0)
{
    return QFontMetrics(quoteFont(50, scale));
}

QFontMetrics nameMetrics(double scale = 1.0)
{
    return QFontMetrics(quoteFont(57, scale));
}

QString nameLine(const QString &name, int budget)
{
    const QFontMetrics fm = nameMetrics();
    return fm.elidedText(name, Qt::ElideRight, budget - fm.horizontalAdvance(QStringLiteral(" :")))
        + QStringLiteral(" :");
}

// The document as text, each emoji object written as <code>.
QString documentText(const QTextDocument *doc)
{
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == ChatTextEdit::EmojiObjectType) {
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
    QList<QTextCharFormat> formats;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().objectType() == ChatTextEdit::EmojiObjectType)
                formats.append(it.fragment().charFormat());
        }
    }
    return formats;
}

QImage solidPicture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool writePicture(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

QImage paintQuote(const ChatMsgPtr &msg, bool alignLeft, QSize *sizeOut = nullptr)
{
    const QSize size = MessageQuote::calcSize(msg, 336);
    if (sizeOut)
        *sizeOut = size;
    QImage image(size.width() + 20, size.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    MessageQuote::draw(msg, &painter, QRect(QPoint(10, 10), size), alignLeft, 336);
    painter.end();
    return image;
}

bool sameColour(QRgb pixel, const QColor &expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance
        && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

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

    void contentNotJson_data();
    void contentNotJson();

    void emoteLookup_data();
    void emoteLookup();
    void emoteTables();
    void svgTextObjectDrawsEmoji();
    void stickerStoreAndDownload();

private:
    QTemporaryDir m_files;
};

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
    QTest::addColumn<QSize>("content");
    QTest::addColumn<int>("spacing");

    const QFontMetrics fm = contentMetrics();
    const int line = fm.height();
    const int labelHeight = qMax(line, 16);
    // Labels are one line, elided to the 319 pixels beside the accent bar.
    const auto shown = [&](const QString &text) {
        return fm.horizontalAdvance(fm.elidedText(text, Qt::ElideRight, 319));
    };
    const auto label = [&](const QString &text) { return QSize(shown(text), labelHeight); };
    const auto state = [&](const QString &text) { return QSize(shown(text), line); };

    QTest::newRow("short text") << quoted(ChatMsgType::Text, QStringLiteral("See you at nine"))
                                << QSize(fm.horizontalAdvance(QStringLiteral("See you at nine")), line) << 4;
    QTest::newRow("text wider than a line")
        << quoted(ChatMsgType::Text, QString(80, QLatin1Char('w'))) << QSize(319, 2 * line + fm.leading()) << 4;
    QTest::newRow("empty text") << quoted(ChatMsgType::Text, QString()) << QSize(0, line) << 4;
    QTest::newRow("file") << quoted(ChatMsgType::File,
                                    json({{"fileId", "f1"}, {"fileName", "trip-consent-form.pdf"}, {"size", 183211}}))
                          << QSize(20 + fm.horizontalAdvance(QStringLiteral("trip-consent-form.pdf")), labelHeight)
                          << 4;
    QTest::newRow("image without thumbnail") << quoted(ChatMsgType::Image, json({{"fileId", "img_none"}}))
                                             << QSize(80, 60).scaled(336, 40, Qt::KeepAspectRatio) << 8;
    QTest::newRow("recalled image") << quoted(ChatMsgType::Image, json({{"fileId", "img_none"}}), true)
                                    << state(QStringLiteral("[ID_MsgReply_MsgRecalled]")) << 8;
    QTest::newRow("recalled file") << quoted(ChatMsgType::File, json({{"fileName", "a.pdf"}}), true)
                                   << state(QStringLiteral("[ID_MsgReply_MsgRecalled]")) << 4;
    QTest::newRow("shielded") << quoted(ChatMsgType::Shielded, QStringLiteral("{}"))
                              << state(QStringLiteral("[ID_MsgReply_MsgBlocked]")) << 4;
    QTest::newRow("audio") << quoted(ChatMsgType::Audio, QStringLiteral("{}"))
                           << label(QStringLiteral("ID_MeetingChatList_Voice")) << 4;
    QTest::newRow("homework") << quoted(ChatMsgType::Homework, json({{"fileName", "Week 3 homework"}}))
                              << label(QStringLiteral("Week 3 homework")) << 4;
    QTest::newRow("micro-lecture invitation") << quoted(ChatMsgType::MicrolectureInvite, QStringLiteral("{}"))
                                              << label(QStringLiteral("ID_MeetingChatList_Microlecture")) << 4;
    QTest::newRow("class notice") << quoted(ChatMsgType::ClusterNotice, json({{"noticeContent", "Bring\nboots"}}))
                                  << label(QStringLiteral("[ID_Cluster_Notice_Title_Notice] Bring boots")) << 4;
    QTest::newRow("notice without text") << quoted(ChatMsgType::ClusterNotice, QStringLiteral("{}"))
                                         << label(QStringLiteral("[ID_Cluster_Notice_Title_Notice] ")) << 4;
    QTest::newRow("LMS activity card") << quoted(ChatMsgType::LmsActivityCard,
                                                 json({{"linkName", "Quiz"}, {"title", "Fractions\nweek 3"}}))
                                       << label(QStringLiteral("[Quiz] Fractions week 3")) << 4;
    QTest::newRow("cluster homepage") << quoted(ChatMsgType::ClusterHomepage, json({{"title", "Our class"}}))
                                      << label(QStringLiteral("[ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our class")) << 4;
    QTest::newRow("long label elided") << quoted(ChatMsgType::Exam,
                                                 json({{"fileName", QString(120, QLatin1Char('e'))}}))
                                       << label(fm.elidedText(QString(120, QLatin1Char('e')), Qt::ElideRight, 319))
                                       << 4;
    QTest::newRow("type without a quote text")
        << quoted(ChatMsgType(5), QStringLiteral("{}")) << label(ChatMessageUnsupportedItem::unsupportedText()) << 4;
    QTest::newRow("assistant message") << quoted(ChatMsgType::Assistant, QStringLiteral("{}"))
                                       << label(ChatMessageUnsupportedItem::unsupportedText()) << 4;
    auto unknownWithoutIds = quoted(ChatMsgType(5), QStringLiteral("{}"));
    unknownWithoutIds->setMsgID(0);
    unknownWithoutIds->setLocalID(0);
    QTest::newRow("unknown type without ids: name line only") << unknownWithoutIds << QSize(0, 0) << 4;
}

void TestMessageQuote::quoteSize()
{
    QFETCH(ChatMsgPtr, msg);
    QFETCH(QSize, content);
    QFETCH(int, spacing);

    const QFontMetrics names = nameMetrics();
    const bool file = msg->type() == ChatMsgType::File && !msg->isUndone();
    const int nameAdvance = names.horizontalAdvance(nameLine(SenderName, 319 - (file ? 20 : 0)));
    const QSize expected(17 + qMax(nameAdvance, content.width()), spacing + names.height() + content.height());

    const QSize size = MessageQuote::calcSize(msg, 336);
    QCOMPARE(size, expected);
    QVERIFY(size.width() <= 336);
}

void TestMessageQuote::composerImage_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("device pixel ratio 2") << 2.0;
    QTest::newRow("device pixel ratio 1.5") << 1.5;
    QTest::newRow("device pixel ratio 1") << 1.0;
}

void TestMessageQuote::composerImage()
{
    QFETCH(double, scale);
    const int width = 390;
    const ChatMsgPtr msg = quoted(ChatMsgType::Text, QStringLiteral("ok"));

    const QImage image = MessageQuote::createImage(msg, width, scale);
    QCOMPARE(image.width(), int(width * scale));
    const int nameHeight = nameMetrics(scale).height();
    const int lineHeight = contentMetrics(scale).height();
    QCOMPARE(image.height(), int((4 + 8) * scale + nameHeight + lineHeight));

    // White block, grey accent bar at the left edge, nothing painted into the bottom margin.
    QVERIFY(sameColour(image.pixel(image.width() - 2, 2), QColor("#FFFFFF"), 0));
    QVERIFY(sameColour(image.pixel(int(1.5 * scale), image.height() / 2), QColor("#CCCCCC"), 4));
    for (int y = image.height() - int(8 * scale) + 1; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // The name is written in the composer's darker grey: its darkest pixel is about #4D4D4D.
    int darkest = 255;
    for (int y = 0; y < int(4 * scale) + nameHeight; ++y) {
        for (int x = int(11 * scale); x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    QVERIFY2(darkest >= 0x4D - 6 && darkest <= 0x4D + 30, qPrintable(QString::number(darkest)));
}

void TestMessageQuote::longSenderNameElided()
{
    const QString longName = QStringLiteral("Alexandra-Konstantina ") + QString(60, QLatin1Char('M'));
    KivEngine::UserInfo user;
    user.uid = Sender;
    user.displayName = longName;
    KivEngine::ContactsEngine::instance()->addUser(user);

    const QString line = nameLine(longName, 319);
    QVERIFY(line.endsWith(Ellipsis + QStringLiteral(" :")));
    const QSize size = MessageQuote::calcSize(quoted(ChatMsgType::Text, QStringLiteral("hi")), 336);
    QCOMPARE(size.width(), 17 + nameMetrics().horizontalAdvance(line));
    QVERIFY(size.width() <= 336);
}

void TestMessageQuote::senderNameFallback_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("memberName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("member name") << true << QStringLiteral("Zhou Min, class teacher")
                                 << QStringLiteral("Zhou Min, class teacher");
    QTest::newRow("no member") << false << QString() << QStringLiteral("talker-name");
    QTest::newRow("empty member name") << true << QString() << QStringLiteral("talker-name");
}

void TestMessageQuote::senderNameFallback()
{
    QFETCH(bool, known);
    QFETCH(QString, memberName);
    QFETCH(QString, shown);
    KivEngine::ContactsEngine::instance()->reset();
    if (known) {
        KivEngine::UserInfo user;
        user.uid = Sender;
        user.displayName = memberName;
        KivEngine::ContactsEngine::instance()->addUser(user);
    }
    const QSize size = MessageQuote::calcSize(quoted(ChatMsgType::Text, QStringLiteral("x")), 336);
    QCOMPARE(size.width(), 17 + nameMetrics().horizontalAdvance(nameLine(shown, 319)));
}

void TestMessageQuote::drawColoursAndPainterState_data()
{
    QTest::addColumn<bool>("alignLeft");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("accent");
    QTest::newRow("other party") << true << QColor("#FFFFFF") << QColor("#CCCCCC");
    // The own accent is green at 40 % over the own bubble colour.
    const QColor bubble("#D2F0E7");
    const double a = 102 / 255.0;
    QTest::newRow("own message") << false << bubble
                                 << QColor(int(bubble.red() * (1 - a)), int(146 * a + bubble.green() * (1 - a)),
                                           int(101 * a + bubble.blue() * (1 - a)));
}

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
    const QPen pen(QColor("#123456"));
    painter.setPen(pen);
    MessageQuote::draw(msg, &painter, QRect(QPoint(10, 10), size), alignLeft, 336);
    // The painter comes back as it was given.
    QCOMPARE(painter.font(), font);
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.transform(), QTransform());
    QVERIFY(!painter.hasClipping());
    painter.end();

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
    QTest::newRow("short text") << quoted(ChatMsgType::Text, QStringLiteral("ok [smile]")) << 1 << false;
    QTest::newRow("a little over one line") << quoted(ChatMsgType::Text, QString(50, QLatin1Char('w'))) << 2 << false;
    QTest::newRow("far over two lines") << quoted(ChatMsgType::Text, QString(200, QLatin1Char('w'))) << 2 << true;
    QTest::newRow("long label stays on one line")
        << quoted(ChatMsgType::TestPaper, json({{"fileName", QString(200, QLatin1Char('w'))}})) << 1 << true;
}

void TestMessageQuote::longTextPaintsTwoLines()
{
    QFETCH(ChatMsgPtr, msg);
    QFETCH(int, lines);
    QFETCH(bool, elided);

    MessageQuote quote(msg, 336, 1.0);
    quote.setMargins(QMargins(0, 0, 6, 0));
    const QSize size = quote.sizeHint();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    quote.paint(&painter, QRect(QPoint(0, 0), size));
    painter.end();

    const QTextDocument *doc = quote.document();
    QCOMPARE(doc->blockCount(), 1);
    QCOMPARE(doc->begin().layout()->lineCount(), lines);
    QCOMPARE(doc->toPlainText().endsWith(Ellipsis), elided);
    // What is painted fits in the measured block.
    QVERIFY(qCeil(doc->size().height()) <= size.height() - 4 - nameMetrics().height() + 1);
}

// ---- Preview text ----

void TestMessageQuote::previewWalk_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("shown");

    const QFontMetrics fm = contentMetrics();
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
    QTest::newRow("line break becomes a space")
        << QStringLiteral("bring\nboots") << wide << QStringLiteral("bring boots");
    QTest::newRow("line separator disappears")
        << QString::fromUtf8("bring\u2028boots") << wide << QStringLiteral("bringboots");
    QTest::newRow("no-break space becomes a space")
        << QString::fromUtf8("bring\u00A0boots") << wide << QStringLiteral("bring boots");

    const QString longText = QStringLiteral("The trip leaves from the school gate at eight sharp");
    QTest::newRow("budget ends in elision") << longText << 120 << fm.elidedText(longText, Qt::ElideRight, 120);
    const int before = fm.horizontalAdvance(QStringLiteral("abc "));
    QTest::newRow("budget reached by an emoji")
        << QStringLiteral("abc [smile] def") << before + 10 << QStringLiteral("abc <[smile]>...");
    const int emoji = EmoteManager::emojiSize(EmoteManager::Small).width();
    QTest::newRow("budget reached after an emoji")
        << QStringLiteral("[smile] tomorrow morning") << emoji + 24
        << QStringLiteral("<[smile]>") + fm.elidedText(QStringLiteral(" tomorrow morning"), Qt::ElideRight, 24);
}

void TestMessageQuote::previewWalk()
{
    QFETCH(QString, content);
    QFETCH(int, budget);
    QFETCH(QString, shown);

    MessageQuote quote(quoted(ChatMsgType::Text, content), 336, 1.0);
    quote.fillContent(contentMetrics(), QColor("#808080"), budget);
    QCOMPARE(documentText(quote.document()), shown);
}

void TestMessageQuote::previewEmojiObject()
{
    MessageQuote quote(quoted(ChatMsgType::Text, QStringLiteral("go [thumbsup]")), 336, 1.0);
    quote.fillContent(contentMetrics(), QColor("#808080"), 2000);
    const QList<QTextCharFormat> emoji = emojiFormats(quote.document());
    QCOMPARE(emoji.size(), 1);
    const QTextCharFormat format = emoji.first();
    QCOMPARE(format.property(QTextFormat::UserProperty + 1).toInt(), 2);
    QCOMPARE(format.property(QTextFormat::UserProperty + 2).toString(), QStringLiteral("[thumbsup]"));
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

    const QFontMetrics fm = contentMetrics();
    const int line = fm.height();
    QTest::newRow("fits on one line") << QStringLiteral("Fine by me")
                                      << QSize(fm.horizontalAdvance("Fine by me"), line);
    QTest::newRow("emoji counts its width")
        << QStringLiteral("Yes [smile]")
        << QSize(fm.horizontalAdvance("Yes ") + EmoteManager::emojiSize(EmoteManager::Small).width(), line);
    QTest::newRow("unknown code counts as text")
        << QStringLiteral("[nosuch]") << QSize(fm.horizontalAdvance("[nosuch]"), line);
    QTest::newRow("empty") << QString() << QSize(0, line);
    QTest::newRow("too wide: two lines") << QString(60, QLatin1Char('m')) << QSize(319, 2 * line + fm.leading());
    QTest::newRow("emoji crossing the width: two lines")
        << QStringLiteral("[ok]").repeated(25) << QSize(319, 2 * line + fm.leading());
}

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
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
}

void TestMessageQuote::fileIconPainted()
{
    // The icon sits at the content origin, 16 x 16; the placeholder PDF icon is #D6336C.
    QSize size;
    const QImage image =
        paintQuote(quoted(ChatMsgType::File, json({{"fileName", "form.pdf"}, {"fileId", "f"}})), true, &size);
    const int x0 = 10 + 11;
    const int y0 = 10 + 4 + nameMetrics().height();
    QVERIFY(sameColour(image.pixel(x0 + 6, y0 + 10), QColor("#D6336C"), 8));
    // A recalled file has no icon.
    const QImage recalled = paintQuote(quoted(ChatMsgType::File, json({{"fileName", "form.pdf"}}), true), true);
    QVERIFY(!sameColour(recalled.pixel(x0 + 6, y0 + 10), QColor("#D6336C"), 40));
}

// ---- Thumbnails ----

void TestMessageQuote::imageThumbnail_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("alignLeft");
    QTest::addColumn<bool>("real");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("thumbnail on disk") << "img_trip_map" << true << true << QColor(200, 30, 40);
    QTest::newRow("missing, other party") << "img_missing" << true << false << QColor("#DDE2E8");
    QTest::newRow("missing, own message") << "img_missing" << false << false << QColor("#C4E5D9");
    // The id names a file outside the thumbnail folder: it is never read.
    QTest::newRow("id escaping the folder") << "../escaped.png" << true << false << QColor("#DDE2E8");
}

void TestMessageQuote::imageThumbnail()
{
    QFETCH(QString, fileId);
    QFETCH(bool, alignLeft);
    QFETCH(bool, real);
    QFETCH(QColor, colour);

    auto *chat = KivEngine::ChatEngine::instance();
    const QImage picture = solidPicture(QSize(200, 100), QColor(200, 30, 40));
    QVERIFY(writePicture(chat->thumbnailPath(QStringLiteral("img_trip_map")), picture));
    QVERIFY(writePicture(QDir(chat->dataDir()).filePath(QStringLiteral("escaped.png")), picture));

    const QSize thumb = real ? QSize(80, 40) : QSize(80, 60).scaled(336, 40, Qt::KeepAspectRatio);
    QSize size;
    const QImage image = paintQuote(quoted(ChatMsgType::Image, json({{"fileId", fileId}})), alignLeft, &size);
    QCOMPARE(size.height(), 8 + nameMetrics().height() + thumb.height());
    QCOMPARE(size.width(), 17 + qMax(nameMetrics().horizontalAdvance(nameLine(SenderName, 319)), thumb.width()));

    const int x0 = 10 + 11;
    const int y0 = 10 + 8 + nameMetrics().height();
    QVERIFY(sameColour(image.pixel(x0 + 3, y0 + 8), colour, 6));
    QVERIFY(sameColour(image.pixel(x0 + thumb.width() - 3, y0 + thumb.height() - 3), colour, 6) || !real);
}

void TestMessageQuote::stickerThumbnail_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("real");
    const QString stored = json({{"id", 3}, {"pkgId", 12}, {"name_en", "wave"}});
    QTest::newRow("stored sticker: first frame") << stored << true;
    QTest::newRow("sticker not stored") << json({{"id", 4}, {"pkgId", 12}}) << false;
    QTest::newRow("content without ids") << json({{"name_en", "wave"}}) << false;
    QTest::newRow("content not JSON") << QStringLiteral("[wave]") << false;
    QTest::newRow("content a JSON array") << QStringLiteral("[3, 12]") << false;
}

void TestMessageQuote::stickerThumbnail()
{
    QFETCH(QString, content);
    QFETCH(bool, real);

    QVERIFY(m_files.isValid());
    const QString file = m_files.filePath(QStringLiteral("sticker-12-3.png"));
    QVERIFY(writePicture(file, solidPicture(QSize(60, 60), QColor(20, 160, 220))));
    auto sticker = std::make_shared<EmotionItem>();
    sticker->setPkgId(12);
    sticker->setId(3);
    sticker->setFilePath(file);
    EmotionManager::instance()->addEmotionItem(sticker);

    QSize size;
    const QImage image = paintQuote(quoted(ChatMsgType::Emotion, content), true, &size);
    const QSize thumb = real ? QSize(40, 40) : QSize(80, 60).scaled(336, 40, Qt::KeepAspectRatio);
    QCOMPARE(size.height(), 4 + nameMetrics().height() + thumb.height());
    const int x0 = 10 + 11;
    const int y0 = 10 + 4 + nameMetrics().height();
    QVERIFY(sameColour(image.pixel(x0 + 3, y0 + 8), real ? QColor(20, 160, 220) : QColor("#DDE2E8"), 6));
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

void TestMessageQuote::contentNotJson()
{
    QFETCH(ChatMsgType, type);
    const ChatMsgPtr msg = quoted(type, QStringLiteral("{\"fileName\": broken"));
    QSize size;
    const QImage image = paintQuote(msg, true, &size);
    QVERIFY(size.width() >= 17);
    QVERIFY(size.height() >= 4 + nameMetrics().height());
    QVERIFY(size.width() <= 336);
    // The name line is painted whatever the content.
    bool inked = false;
    for (int x = 21; x < 10 + size.width() && !inked; ++x) {
        for (int y = 10; y < 10 + nameMetrics().height() && !inked; ++y)
            inked = qGray(image.pixel(x, y)) < 200;
    }
    QVERIFY(inked);
    QCOMPARE(MessageQuote::createImage(msg, 300, 2.0).width(), 600);
}

// ---- Emoji kit ----

void TestMessageQuote::emoteLookup_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << "[smile]" << QLocale(QLocale::English, QLocale::AnyCountry)
                             << ":/emoji/images/emoji/1.svg";
    QTest::newRow("English, other country")
        << "[heart]" << QLocale(QLocale::English, QLocale::UnitedKingdom) << ":/emoji/images/emoji/10.svg";
    QTest::newRow("simplified Chinese") << QString::fromUtf8("[微笑]") << QLocale(QLocale::Chinese, QLocale::China)
                                        << ":/emoji/images/emoji/1.svg";
    QTest::newRow("traditional Chinese") << QString::fromUtf8("[驚訝]") << QLocale(QLocale::Chinese, QLocale::Taiwan)
                                         << ":/emoji/images/emoji/7.svg";
    QTest::newRow("Chinese code in English") << QString::fromUtf8("[微笑]") << QLocale(QLocale::English) << "";
    QTest::newRow("unknown code") << "[nosuch]" << QLocale(QLocale::English) << "";
    QTest::newRow("without brackets") << "smile" << QLocale(QLocale::English) << "";
    QTest::newRow("other language uses English")
        << "[smile]" << QLocale(QLocale::German) << ":/emoji/images/emoji/1.svg";
}

void TestMessageQuote::emoteLookup()
{
    QFETCH(QString, code);
    QFETCH(QLocale, locale);
    QFETCH(QString, path);
    EmoteManager *emotes = EmoteManager::instance();
    QCOMPARE(emotes->getPathByShort(code, locale), path);
    if (!path.isEmpty())
        QCOMPARE(emotes->getShortByPath(path, locale), code);
}

void TestMessageQuote::emoteTables()
{
    EmoteManager *emotes = EmoteManager::instance();
    const QLocale english(QLocale::English, QLocale::AnyCountry);
    const QStringList paths = emotes->toPaths(english);
    QVERIFY(paths.size() >= 12);
    for (const QString &path : paths) {
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(!emotes->getShortByPath(path, english).isEmpty());
    }
    const QMap<QString, QString> table = emotes->getEmotes(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(table.size(), paths.size());
    QCOMPARE(table.value(QString::fromUtf8("[微笑]")), paths.first());
    QVERIFY(emotes->getShortByPath(QStringLiteral(":/emoji/none.svg"), english).isEmpty());
    QVERIFY(EmoteManager::emojiSize(EmoteManager::Small).isValid());
    QVERIFY(EmoteManager::emojiSize(EmoteManager::Normal).width()
            > EmoteManager::emojiSize(EmoteManager::Small).width());
}

void TestMessageQuote::svgTextObjectDrawsEmoji()
{
    const QString path = EmoteManager::instance()->getPathByShort(QStringLiteral("[smile]"), QLocale(QLocale::English));
    const auto build = [&](QTextDocument &doc, const QSize &emojiSize) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(30);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("A"));
        QTextCharFormat emoji;
        emoji.setObjectType(ChatTextEdit::EmojiObjectType);
        emoji.setProperty(QTextFormat::UserProperty + 1, 2);
        emoji.setProperty(QTextFormat::UserProperty + 2, QStringLiteral("[smile]"));
        emoji.setProperty(QTextFormat::UserProperty + 6, path);
        emoji.setProperty(QTextFormat::UserProperty + 7, emojiSize);
        emoji.setVerticalAlignment(QTextCharFormat::AlignBottom);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), emoji);
        cursor.insertText(QStringLiteral("B"));
    };
    const auto render = [](QTextDocument &doc) {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        return image;
    };

    QTextDocument doc;
    ChatTextEdit::setupSvgTextObject(&doc);
    ChatTextEdit::setupSvgTextObject(&doc); // a second call changes nothing
    QVERIFY(doc.documentLayout()->handlerForObject(ChatTextEdit::EmojiObjectType));
    build(doc, QSize(16, 16));
    const QImage image = render(doc);

    const QTextLine line = doc.begin().layout()->lineAt(0);
    const int left = int(line.cursorToX(1));
    QCOMPARE(int(line.cursorToX(2)) - left, 16);
    // The picture sits on the bottom of the line: its yellow face fills the lowest 16 pixels.
    const int bottom = int(line.y() + line.height());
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
    QVERIFY(!sameColour(bare.pixel(int(bareLine.cursorToX(1)) + 8, int(bareLine.y() + bareLine.height()) - 4),
                        QColor("#F6C344"), 60));
}

void TestMessageQuote::stickerStoreAndDownload()
{
    EmotionManager *stickers = EmotionManager::instance();
    const PEmotionItem parsed = EmotionItem::fromJsonObject(
        QJsonObject{{"id", 9}, {"pkgId", "4"}, {"timeTag", "1700000000"}, {"name_zh", "hi"}, {"version", "2"}});
    QVERIFY(parsed);
    QCOMPARE(parsed->pkgId(), 4);
    QCOMPARE(parsed->id(), 9);
    QCOMPARE(parsed->timeTag(), quint64(1700000000));
    QCOMPARE(parsed->names().value(QLocale::Chinese), QStringLiteral("hi"));
    QVERIFY(!parsed->names().contains(QLocale::English));

    auto onServer = std::make_shared<EmotionItem>();
    onServer->setPkgId(4);
    onServer->setId(9);
    stickers->addEmotionItem(onServer, false);
    PEmotionItem found;
    QVERIFY(!stickers->queryEmotionItem(4, 9, found));
    QVERIFY(!found);

    QSignalSpy finished(stickers, &EmotionManager::downloadEmotionItemFinished);
    stickers->downloadEmotionItem(parsed);
    QCOMPARE(finished.count(), 0); // answered on a later turn
    QVERIFY(finished.wait());
    QCOMPARE(finished.takeFirst().at(0).value<PEmotionItem>(), onServer);
    QVERIFY(stickers->queryEmotionItem(4, 9, found));
    QCOMPARE(found, onServer);

    auto unknown = std::make_shared<EmotionItem>();
    unknown->setPkgId(4);
    unknown->setId(10);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sticker not on the server")));
    stickers->downloadEmotionItem(unknown);
    QVERIFY(finished.wait());
    QVERIFY(!finished.takeFirst().at(0).value<PEmotionItem>());
    QCOMPARE(stickers->recorder().count(QStringLiteral("downloadEmotionItem")), 2);
}

QTEST_MAIN(TestMessageQuote)
#include "tst_messagequote.moc"
