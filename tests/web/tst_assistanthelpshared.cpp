// The help centre's share pop-up: how much larger it grows for its translated texts, the QR code
// of the page's address, and its share and copy rows with their usage events.
#include "EngineFixture.h"

#include <KivChat/web/AssistantHelpSharedIconWidget.h>
#include <KivChat/web/AssistantHelpSharedWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// These ids are the keys under which a test sets its texts in ChosenTexts.
const char *const Caption = "ID_kivdocumentsharewidget_ShareViaWechat";
const char *const ShareText = "ID_ShareToNembrix";
const char *const CopyText = "ID_kivdocumentsharewidget_CopyLink";

// The texts a test chooses for the pop-up's ids; any other id stays itself.
class ChosenTexts : public QTranslator
{
public:
    QHash<QString, QString> texts;
    // A translator without a loaded file calls itself empty by default, and installTranslator()
    // would then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
    // Ignores the context, so one entry serves whichever class asks. Returning the id instead of a
    // null string also keeps Qt from asking translators installed earlier.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return texts.value(QString::fromLatin1(source), QString::fromLatin1(source));
    }
};

int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The font the expected row widths are measured with: the application's default at 13 px. It has
// to match what the rows draw with, or the sizes in extraSizeFollowsTheTexts() no longer agree.
QFont rowFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}

} // namespace

// init() and cleanup() run around each test and each data row, so every row starts with no chosen
// texts and its own translator installation.
class TestAssistantHelpShared : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void extraSizeFollowsTheTexts_data();
    void extraSizeFollowsTheTexts();
    void theQrCodeReadsBackAsTheLink();
    void copyPutsTheLinkOnTheClipboard_data();
    void copyPutsTheLinkOnTheClipboard();
    void shareHandsTheLinkToTheConversationPicker();
    void aRowPaintsOnlyWithIconAndText();

private:
    // A member, so that it outlives the widgets and stays valid for as long as it is installed.
    ChosenTexts m_texts;
};

void TestAssistantHelpShared::init()
{
    // The tests below expect exactly one event or one share call, which holds only if nothing is
    // left from the test before.
    EngineFixture::reset();
    m_texts.texts.clear();
    QCoreApplication::installTranslator(&m_texts);
}

void TestAssistantHelpShared::cleanup()
{
    // Balances init(): each installation adds the translator to Qt's list once more.
    QCoreApplication::removeTranslator(&m_texts);
}

void TestAssistantHelpShared::extraSizeFollowsTheTexts_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<bool>("grows");
    QTest::newRow("short caption, short rows") << "Scan" << "Share" << "Copy" << false;
    QTest::newRow("caption up to 160 px") << "Scan it with your phone" << "Share" << "Copy" << true;
    QTest::newRow("caption wider than 160 px")
        << "Scan this code with the camera of your phone to read the page there" << "Share" << "Copy" << true;
    // The caption fits, so the growth comes from the row text alone.
    QTest::newRow("a long row text") << "Scan" << "Share into a conversation of yours" << "Copy" << true;
    // Both parts add up here: 80 px for the caption plus what the wider row text has beyond 87 px.
    QTest::newRow("long rows and caption")
        << "Scan this code with the camera of your phone to read the page there" << "Share"
        << "Copy the address of this page" << true;
}

void TestAssistantHelpShared::extraSizeFollowsTheTexts()
{
    QFETCH(QString, caption);
    QFETCH(QString, share);
    QFETCH(QString, copy);
    QFETCH(bool, grows);
    // Set before the pop-up is built, as its caption label is then searched for by this very text.
    m_texts.texts = {{Caption, caption}, {ShareText, share}, {CopyText, copy}};
    AssistantHelpSharedWidget widget;
    QLabel *label = nullptr;
    for (QLabel *found : widget.findChildren<QLabel *>()) {
        if (found->text() == caption)
            label = found;
    }
    QVERIFY(label);

    // What the caption asks: nothing while it fits the code's 80 px, its own width up to 160 px,
    // else 160 px and the lines it wraps to.
    const QFontMetrics metrics(label->font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int line = metrics.height();
    int expectedWidth = 0;
    int expectedHeight = 0;
    const int captionAdvance = metrics.horizontalAdvance(caption);
    // The caption is laid out in a column 80 px wide. More than one line's height means that it
    // wrapped; the 1000 px only leave room for the lines.
    if (metrics.boundingRect(QRect(0, 0, 80, 1000), flags, caption).height() > line) {
        if (captionAdvance <= 160) {
            // A caption 120 px wide asks for 120 - 75 = 45 px more, which makes the label at least
            // 45 + 80 = 125 px wide, 5 px more than its text.
            expectedWidth = captionAdvance - 75;
        } else {
            expectedWidth = 80;
            // Only the lines after the first add height: three lines of 16 px without leading give
            // 48 - 16 = 32.
            expectedHeight = metrics.boundingRect(QRect(0, 0, 160, 1000), flags, caption).height() - line;
            QVERIFY(expectedHeight > 0);
        }
        // Compared before the rows add their share to expectedWidth, since the label's width
        // depends on the caption alone.
        QCOMPARE(label->minimumWidth(), expectedWidth + 80);
    }
    // The rows: 139 x 44 while both texts fit 87 px at 13 px, else as wide as the wider.
    const int rowAdvance = qMax(advance(rowFont(), share), advance(rowFont(), copy));
    QSize rowSize(139, 44);
    // 139 is 87 + 52, so the size changes without a jump at the limit. A text 100 px wide gives a
    // row of 152 px and 13 px more for the pop-up.
    if (rowAdvance > 87) {
        expectedWidth += rowAdvance - 87;
        rowSize = QSize(rowAdvance + 52, 44);
    }
    // Starting at -1 shows that getExtraSize() writes both values even when nothing has to grow.
    int width = -1;
    int height = -1;
    widget.getExtraSize(width, height);
    QCOMPARE(width, expectedWidth);
    QCOMPARE(height, expectedHeight);
    const auto rows = widget.findChildren<AssistantHelpSharedIconWidget *>();
    QCOMPARE(rows.size(), 2);
    // Both rows take the width of the wider text, so they stay equal when only one text is long.
    for (auto *row : rows)
        QCOMPARE(row->size(), rowSize);
    // The expected sizes follow the machine's font. This ties each row to the case it is named
    // for, so a font that made a long text fit would not go unnoticed.
    QCOMPARE(width > 0, grows);
}

void TestAssistantHelpShared::theQrCodeReadsBackAsTheLink()
{
    AssistantHelpSharedWidget widget;
    // The query carries escapes, such as %26 for an ampersand. They must come back unchanged,
    // because decoding them would give another address.
    const QString link = QStringLiteral("http://127.0.0.1:1/web/client/basic/helper/pc/42?title=Start%20%26%20more");
    widget.setShareUrl(link);
    QCOMPARE(widget.shareUrl(), link);
    QVERIFY(widget.qrCodeView()->renderer()->isValid());
    QImage image(400, 400, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the code needs a light ground to be read.
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.qrCodeView()->renderer()->render(&painter);
    // The painter must let go of the image before it is saved.
    painter.end();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("code.png"));
    QVERIFY(image.save(path));
    QCOMPARE(KivUtils::getQRCode(path), link);
}

void TestAssistantHelpShared::copyPutsTheLinkOnTheClipboard_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("tip");
    QTest::newRow("a link") << "http://127.0.0.1:1/web/help/1" << "ID_kivdocumentsharewidget_copied";
    // Without a link the clipboard keeps its content, yet the tip signal still comes, with an
    // empty text, and the click is still counted as a usage event.
    QTest::newRow("no link") << QString() << QString();
}

void TestAssistantHelpShared::copyPutsTheLinkOnTheClipboard()
{
    QFETCH(QString, link);
    QFETCH(QString, tip);
    // A known text beforehand makes "left alone" distinguishable from "emptied".
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    AssistantHelpSharedWidget widget;
    widget.setShareUrl(link);
    QSignalSpy tips(&widget, &AssistantHelpSharedWidget::showTooptip);
    auto *copy = widget.findChild<AssistantHelpSharedIconWidget *>(QStringLiteral("copyRow"));
    QVERIFY(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), link.isEmpty() ? QStringLiteral("before") : link);
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().first().toString(), tip);
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClickShare"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value(QStringLiteral("button_name")).toString(), QStringLiteral("复制链接"));
    QCOMPARE(events.first().properties.value(QStringLiteral("forward_page")).toString(),
             QStringLiteral("助手号内容"));
}

void TestAssistantHelpShared::shareHandsTheLinkToTheConversationPicker()
{
    AssistantHelpSharedWidget widget;
    widget.setShareUrl(QStringLiteral("http://127.0.0.1:1/web/help/7"));
    // The row is found by its object name, so renaming it in the pop-up breaks this test.
    QTest::mouseClick(widget.findChild<AssistantHelpSharedIconWidget *>(QStringLiteral("shareRow")), Qt::LeftButton);
    const auto shares = ShareToChatTool::instance()->recorder().calls(QStringLiteral("shareText"));
    QCOMPARE(shares.size(), 1);
    QCOMPARE(shares.first().args.first().toString(), QStringLiteral("http://127.0.0.1:1/web/help/7"));
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClickShare"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().properties.value(QStringLiteral("button_name")).toString(), QStringLiteral("Nembrix"));
}

void TestAssistantHelpShared::aRowPaintsOnlyWithIconAndText()
{
    // A row without a text has the base size, the same that extraSizeFollowsTheTexts() expects for
    // short texts.
    AssistantHelpSharedIconWidget row;
    QCOMPARE(row.size(), QSize(139, 44));
    row.setText(QStringLiteral("Copy"));
    // grab() draws a widget that is not shown. Only the icon is set between the two pictures, so a
    // difference comes from it.
    const QImage bare = row.grab().toImage();
    row.setIcon(QStringLiteral(":/chat/images/chat/AssistantCopyShared.svg"));
    const QImage painted = row.grab().toImage();
    QVERIFY(bare != painted);
    // The ground is the row's light grey away from the mouse.
    QCOMPARE(painted.pixelColor(2, 2), QColor(0xF4, 0xF4, 0xF4));
}

QTEST_MAIN(TestAssistantHelpShared)
#include "tst_assistanthelpshared.moc"
