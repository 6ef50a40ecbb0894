// The file card: its kind and icon, its size, buttons, clicks, covers and copy.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KivCamera/KivAVPlayer.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChatEngine/ChatEngine.h>

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;
using ButtonType = ChatMessageFileItem::OperateButtonType;

// The button column of buttonsByState_data holds a QList<ButtonType>, and Qt builds the metatype
// of a list from that of its element.
Q_DECLARE_METATYPE(ChatMessageFileItem::OperateButtonType)

namespace {

// One flat colour for each cover picture, so a cover can be found again in a painted row by
// looking for exactly this colour.
const QColor CoverColour(40, 120, 200);
// Compared exactly with the recorded fills; a fill of this colour is what counts as the menu dots
// being painted.
const QColor Dots(QStringLiteral("#B2BBC5"));

// The text in more goes in raw behind the last field, so it has to begin with a comma, as in
// ,"isMicrolecture":true. The name is not escaped either: a quote or a backslash in it would break
// the JSON. The two-argument arg() fills both places in one pass, so a %2 inside a name stays as
// it is.
QString fileContent(const QString &name, const QString &more = QString())
{
    return QStringLiteral("{\"fileName\":\"%1\",\"fileSize\":\"2048\",\"shareId\":\"77\"%2}").arg(name, more);
}

// The state is a set of flags joined with |, kept in the message's extra data beside the local
// path. The path points under /nowhere, so a test that needs a real file overwrites localPath
// afterwards, before it builds the item.
ChatMsgPtr fileMessage(const QString &name, int state = 0, const QString &more = QString(), quint64 talker = Student)
{
    ChatMsgPtr msg = message(talker, ChatMsgType::File, fileContent(name, more));
    msg->encodeToExtra(QStringLiteral("transferState"), state);
    msg->encodeToExtra(QStringLiteral("localPath"), QStringLiteral("/nowhere/") + name);
    return msg;
}

// A name whose advance at 14 pixels is the first one at or past the width, or the last below it.
QString nameOfAdvance(int width, bool below)
{
    // Measured with the real font and not a fixed count of letters, because advances differ
    // between machines.
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    QString name = QStringLiteral("a.pdf");
    // Stops when one more x would reach the width, so name itself is still below it and x + name
    // is at or past it. For 217 that gives a name of at most 216 pixels, or the first one of 217
    // or more. The width must exceed the advance of a.pdf, or the name is not below it even
    // without a prefix.
    while (metrics.horizontalAdvance(QLatin1Char('x') + name) < width)
        name.prepend(QLatin1Char('x'));
    return below ? name : QLatin1Char('x') + name;
}

// A file at the path holding the bytes; false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing does not create folders, so the parent path is made first; mkpath also
    // succeeds when it already exists. An older file at the path is truncated. The bytes are
    // flushed when file is destroyed on return, so callers can read the file at once.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

QImage solidImage(const QSize &size, const QColor &colour)
{
    // A new QImage has undefined pixels until it is filled.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Drives a file card through its public calls and checks what it reports, paints and asks of the
// model. A test builds a message with fileMessage(), then either constructs the item directly,
// when no layout is needed, or calls make() for a laid-out row that can be painted and clicked.
// Clicks leave their requests in the model of m_rows, where actions() reads them; paints go to a
// PaintRecorder or an image. The model and the engine are prepared anew around each test and data
// row, while m_dir and its files last for the whole run.
class TestFileItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void kindAndIcon_data();
    void kindAndIcon();
    void nameWidthChoosesTheLines_data();
    void nameWidthChoosesTheLines();
    void buttonsByState_data();
    void buttonsByState();
    void cardClickPreviewsOnlyShared_data();
    void cardClickPreviewsOnlyShared();
    void dotsOnlyWithoutAButton();
    void pieOnlyWhileBusy_data();
    void pieOnlyWhileBusy();
    void rightClickTellsWhereItLanded();
    void quoteClickAsksForTheQuotedMessage();
    void cachedCoverSizesTheCard_data();
    void cachedCoverSizesTheCard();
    void receivedVideoGetsItsCoverAfterTheDownload();
    void unreadableVideoKeepsThePlainCard();
    void formatDuration_data();
    void formatDuration();
    void nameWithATagIsShownLiterally();
    void kivdocShowsItsAuthor();
    void copyCarriesTheFileAndItsPath();

private:
    // A row of the model with the card laid out at its size.
    struct Card
    {
        // Owning the item makes a Card movable but not copyable, so helpers take it by reference.
        std::unique_ptr<ChatMessageFileItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        // The card's area inside the row, in the same coordinates as option.rect; click points are
        // worked out from its corners.
        QRect card;
    };
    Card make(const ChatMsgPtr &msg);
    // Returns whether the item handled the event, which is separate from whether it sent a
    // request.
    bool click(Card &card, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    // The requests of the rows, without the selection bookkeeping every release sends.
    QList<int> actions() const;

    Rows m_rows;
    IdTexts m_texts;
    // Removed with its contents when the test object goes; until then a file written by one test
    // is still there for the next, so the tests use different file names or write the file
    // themselves.
    QTemporaryDir m_dir;
};

void TestFileItem::initTestCase()
{
    // In place before a card is made, since the paint tests look for text ids such as
    // ID_UploadFailed among the painted strings.
    QCoreApplication::installTranslator(&m_texts);
    QVERIFY(m_dir.isValid());
}

void TestFileItem::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestFileItem::init()
{
    m_rows.start();
    // The engine is a singleton, so its data folder is pointed into the temporary directory before
    // each test function and each data row, away from the user's own data.
    ChatEngine::instance()->setDataDir(m_dir.filePath(QStringLiteral("chat")));
}

void TestFileItem::cleanup()
{
    m_rows.stop();
}

// Lays a card out in two steps, as a view would: the height is asked for with a row of the full
// width and no height, then the card's rectangle is taken from a row of that height. The message
// must be complete before this call, because the size and the first paint are made here.
TestFileItem::Card TestFileItem::make(const ChatMsgPtr &msg)
{
    Card card;
    card.item = std::make_unique<ChatMessageFileItem>(msg, m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    card.card = card.item->getItemSize(card.option.rect, card.index);
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    // Drops whatever the layout and the first paint sent, and the requests of earlier cards too,
    // so a following actions() holds only what the test's own clicks caused.
    m_rows.model()->clearRequests();
    return card;
}

bool TestFileItem::click(Card &card, const QPoint &pos, Qt::MouseButton button)
{
    // Only the release is sent, with no press before it. The buttons argument is NoButton because
    // a released button is no longer held down.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), button, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

QList<int> TestFileItem::actions() const
{
    // Works on a copy, so the model's own list keeps the removed role. The order of the rest is
    // kept, which lets tests compare the whole list and so notice an extra request.
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    return roles;
}

void TestFileItem::kindAndIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("microlecture");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("kind");

    // The suffix is expected in lower case although fileName() must still return Report.PDF
    // unchanged.
    QTest::newRow("upper-case pdf") << "Report.PDF" << false << "pdf" << "file_pdf.svg" << 3;
    QTest::newRow("last suffix only") << "a.tar.gz" << false << "gz" << "file_default.svg" << 3;
    // Same name as the next row: the flag in the content changes the icon, while the kind stays 1.
    QTest::newRow("micro-lecture video") << "lesson.mp4" << true << "mp4" << "file_kivmp4.svg" << 1;
    QTest::newRow("video") << "lesson.mp4" << false << "mp4" << "file_video.svg" << 1;
    QTest::newRow("audio counts as video") << "song.m4a" << false << "m4a" << "file_audio.svg" << 1;
    QTest::newRow("picture") << "photo.jpeg" << false << "jpeg" << "file_image.svg" << 0;
    QTest::newRow("kivdoc") << "plan.kivdoc" << false << "kivdoc" << "file_kivdoc.svg" << 2;
    QTest::newRow("no suffix") << "README" << false << "" << "file_default.svg" << 3;
}

void TestFileItem::kindAndIcon()
{
    QFETCH(QString, name);
    QFETCH(bool, microlecture);
    QFETCH(QString, suffix);
    QFETCH(QString, icon);
    QFETCH(int, kind);

    const QString more = microlecture ? QStringLiteral(",\"isMicrolecture\":true") : QString();
    // Built without make(), as names, suffix and icon need no row or layout.
    ChatMessageFileItem item(fileMessage(name, 0, more), m_rows.model());
    QCOMPARE(item.fileSuffix(), suffix);
    // The kind is known from the first icon lookup (a paint or a copy) on.
    QCOMPARE(int(item.fileType()), 3);
    // This lookup is what moves the kind from its initial 3 to the expected value, so the
    // comparison below must come after it.
    QCOMPARE(item.suffixToImage(), ":/chat/images/chat/" + icon);
    QCOMPARE(int(item.fileType()), kind);
    QCOMPARE(item.fileName(), name);
    QCOMPARE(item.fileSize(), quint64(2048));
    QCOMPARE(item.fileId(), quint64(77));
}

void TestFileItem::nameWidthChoosesTheLines_data()
{
    QTest::addColumn<int>("advance");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QSize>("card");

    // The limit lies between 216 and 217 pixels. Passing it leaves the width at 272 and adds 17
    // pixels of height for the second line, 68 to 85.
    QTest::newRow("216 px: one line") << 217 << true << QSize(272, 68);
    QTest::newRow("217 px: two lines") << 217 << false << QSize(272, 85);
}

void TestFileItem::nameWidthChoosesTheLines()
{
    QFETCH(int, advance);
    QFETCH(bool, below);
    QFETCH(QSize, card);

    QFont font;
    font.setPixelSize(14);
    const QString name = nameOfAdvance(advance, below);
    // Checks the helper first: if the font gave a name on the wrong side of the limit, the test
    // fails here and not with a misleading card size.
    QCOMPARE(QFontMetrics(font).horizontalAdvance(name) < advance, below);
    ChatMessageFileItem item(fileMessage(name), m_rows.model());
    QCOMPARE(item.cardSize(), card);
}

void TestFileItem::buttonsByState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<ButtonType>>("buttons");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("role"); // sent by a click on the first button; 0: none

    const QList<ButtonType> none;
    // Flags combine, so this state is 0x5. The row expects the failure text to be painted and the
    // retry button to send the upload request.
    QTest::newRow("upload failed") << "a.pdf" << (0x1 | 0x4) << QList<ButtonType>{ButtonType::Upload}
                                   << "ID_UploadFailed" << int(ChatItemModelRole::FileUploadRole);
    // A failed share offers the same Upload button and request as a failed upload; only the
    // painted text differs.
    QTest::newRow("share failed") << "a.pdf" << (0x4000 | 0x10000) << QList<ButtonType>{ButtonType::Upload}
                                  << "ID_ChatMessageExam_ShareFailed" << int(ChatItemModelRole::FileUploadRole);
    QTest::newRow("download failed") << "a.pdf" << (0x80 | 0x200) << QList<ButtonType>{ButtonType::Redownload}
                                     << "ID_downloadfailed" << int(ChatItemModelRole::FileReDownloadRole);
    // Both failures are set: the text tells of the save, yet the button still downloads again.
    QTest::newRow("save failed after a failed download")
        << "a.pdf" << (0x200000 | 0x800000 | 0x200) << QList<ButtonType>{ButtonType::Redownload}
        << "ID_ChatMessageExam_SaveFailed" << int(ChatItemModelRole::FileReDownloadRole);
    // The failure is still told for this suffix, but without a button to act on it.
    QTest::newRow("kivdoc download failed: no button") << "plan.kivdoc" << (0x80 | 0x200) << none
                                                       << "ID_downloadfailed" << 0;
    // The same flags as a failed download plus 0x2: the running upload hides both the failure text
    // and the button.
    QTest::newRow("download failed while an upload runs") << "a.pdf" << (0x80 | 0x200 | 0x2) << none << QString()
                                                          << 0;
    QTest::newRow("uploaded") << "a.pdf" << (0x1 | 0x10) << none << QString() << 0;
}

void TestFileItem::buttonsByState()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(QList<ButtonType>, buttons);
    QFETCH(QString, failure);
    QFETCH(int, role);

    Card card = make(fileMessage(name, state));
    QCOMPARE(card.item->buttonTypes(), buttons);

    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    {
        // The inner block ends the painter before the recorder is read.
        QPainter painter(&recorder);
        card.item->paint(&painter, card.option, card.index);
    }
    const QStringList texts = recorder.textStrings();
    if (failure.isEmpty()) {
        QVERIFY(!texts.contains(QStringLiteral("ID_UploadFailed")));
        // A card without a failure shows its size in that place; 2048 bytes read as 2.0 KB.
        QVERIFY(texts.contains(QStringLiteral("2.0 KB")) || name.endsWith(QLatin1String("kivdoc")));
    } else {
        QVERIFY2(texts.contains(failure), qPrintable(texts.join(QLatin1Char('|'))));
    }
    // A button listed by buttonTypes() must also be painted with its caption, so the list and the
    // paint cannot drift apart.
    for (const ButtonType type : buttons)
        QVERIFY(texts.contains(ChatMessageFileItem::operateButtonTypeToString(type)));

    // The first button ends at the inner bottom-right corner.
    const QPoint corner = card.card.bottomRight() - QPoint(14, 14);
    QVERIFY(click(card, corner));
    // With no button the same point may lead to another request, so these rows only rule out an
    // upload. With a button, its request must be the only one.
    if (role != 0)
        QCOMPARE(actions(), QList<int>{role});
    else
        QVERIFY(!actions().contains(ChatItemModelRole::FileUploadRole));
}

void TestFileItem::cardClickPreviewsOnlyShared_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("roles");

    // Both rows click the same point, so the state alone decides whether a preview is asked for.
    QTest::newRow("shared") << (0x4000 | 0x40000) << QList<int>{ChatItemModelRole::FilePreviewRole};
    QTest::newRow("not shared") << (0x80 | 0x800) << QList<int>{};
}

void TestFileItem::cardClickPreviewsOnlyShared()
{
    QFETCH(int, state);
    QFETCH(QList<int>, roles);

    // The point clicked below, 20 pixels in from the top-left corner, falls on the icon, which
    // spans 8 to 40 across and 16 to 48 down, well away from the buttons and dots at the bottom
    // right.
    Card card = make(fileMessage(QStringLiteral("a.pdf"), state));
    // Handled either way: the card takes the click.
    QVERIFY(click(card, card.card.topLeft() + QPoint(20, 20)));
    QCOMPARE(actions(), roles);
}

void TestFileItem::dotsOnlyWithoutAButton()
{
    // Paints the row afresh and looks for one fill in the exact colour of the dots. The painter is
    // ended by hand so that the fills are complete when read.
    const auto dotsPainted = [this](Card &card) {
        PaintRecorder recorder(QSize(Width, card.option.rect.height()));
        QPainter painter(&recorder);
        card.item->paint(&painter, card.option, card.index);
        painter.end();
        for (const PaintRecorder::Fill &fill : recorder.fills()) {
            if (fill.colour == Dots)
                return true;
        }
        return false;
    };
    // The point is taken from a throwaway card and used for both cards below. That works because
    // they share the name, and with it the card size, and each row is laid out from (0, 0).
    const QPoint dots = make(fileMessage(QStringLiteral("a.pdf"))).card.bottomRight() - QPoint(18, 16);

    Card plain = make(fileMessage(QStringLiteral("a.pdf"), 0x80 | 0x800));
    QVERIFY(dotsPainted(plain));
    QVERIFY(click(plain, dots));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ShowMenuRole});
    // The menu request carries the click position as its value, so the page can open the menu
    // there.
    QCOMPARE(m_rows.model()->values.last().toPoint(), dots);

    m_rows.model()->clearRequests();
    Card failed = make(fileMessage(QStringLiteral("a.pdf"), 0x1 | 0x4));
    QVERIFY(!dotsPainted(failed));
    QVERIFY(click(failed, dots));
    // With a button present the dots are neither painted nor clickable; other requests from this
    // point are not checked here.
    QVERIFY(!actions().contains(ChatItemModelRole::ShowMenuRole));
}

void TestFileItem::pieOnlyWhileBusy_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pie");

    QTest::newRow("uploading") << (0x1 | 0x2) << true;
    QTest::newRow("downloading") << (0x80 | 0x100) << true;
    QTest::newRow("downloaded") << (0x80 | 0x800) << false;
    QTest::newRow("upload failed") << (0x1 | 0x4) << false;
}

void TestFileItem::pieOnlyWhileBusy()
{
    QFETCH(int, state);
    QFETCH(bool, pie);

    Card card = make(fileMessage(QStringLiteral("a.pdf"), state));
    // The same progress is given in each data row, even to finished and failed transfers, so only
    // the state can decide whether the pie is painted.
    card.item->updateFileTransfer(QString(), QString(), 90, 360);
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    {
        QPainter painter(&recorder);
        card.item->paint(&painter, card.option, card.index);
    }
    // Collects the bounds of the black fills; it stays empty when there are none, and uniting with
    // an empty rectangle just yields the other one.
    QRectF drawn;
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.colour == QColor(Qt::black))
            drawn |= fill.rect;
    }
    QCOMPARE(!drawn.isEmpty(), pie);
    if (pie) // over the icon, grown to cover its corners
        QVERIFY(drawn.intersects(QRectF(card.card.topLeft() + QPointF(8, 16), QSizeF(32, 32))));
}

void TestFileItem::rightClickTellsWhereItLanded()
{
    Card card = make(fileMessage(QStringLiteral("a.pdf"), 0x80 | 0x800));
    QVERIFY(click(card, card.card.center(), Qt::RightButton));
    // The base asks for the menu; the page reads then that the card was hit.
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ShowMenuRole});
    QVERIFY(card.item->mouseAtFileRect());
    QVERIFY(!card.item->mouseAtQuoteRect());

    // A point in the row but outside the card. The result is ignored: what matters is that a miss
    // clears the hit left by the click before it.
    click(card, QPoint(Width - 2, 1), Qt::RightButton);
    QVERIFY(!card.item->mouseAtFileRect());
}

void TestFileItem::quoteClickAsksForTheQuotedMessage()
{
    // Stored in the engine and not just built, since the file message refers to it by id alone.
    const ChatMsgPtr quoted = storedMessage(Teacher, QStringLiteral("Read chapter two"));
    ChatMsgPtr msg = fileMessage(QStringLiteral("a.pdf"), 0x80 | 0x800);
    // Set before make(), which fixes the row's height and the card's rectangle with the quote
    // block counted in.
    msg->setQuoteMsgID(quoted->msgID());
    Card card = make(msg);
    // The card sits under the quote block.
    QCOMPARE(card.item->cardSize(), QSize(272, 68));
    // cardSize() leaves the quote out and stays at 68, while the laid-out rectangle includes it
    // and must therefore be taller than 84.
    QVERIFY(card.card.height() > 68 + 16);
    // Only 12 pixels below the top edge, so the click lands in the quote block and not on the file
    // part under it.
    QVERIFY(click(card, card.card.topLeft() + QPoint(20, 12)));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::ViewQuoteMessageRole});
    QVERIFY(card.item->mouseAtQuoteRect());
}

void TestFileItem::cachedCoverSizesTheCard_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<bool>("paintsCover");

    // The card takes one of two fixed shapes and not the picture's own ratio: 300 x 500 scaled to
    // a height of 272 would be about 163 wide, yet 153 is expected. A wide picture gets the same
    // shape turned round.
    QTest::newRow("tall") << QSize(300, 500) << 0 << QSize(153, 272) << true;
    QTest::newRow("wide") << QSize(500, 300) << 0 << QSize(272, 153) << true;
    QTest::newRow("wide, cover from the service only") << QSize(500, 300) << 1 << QSize(272, 153) << true;
    // Sized by the cover, painted as a plain card.
    QTest::newRow("source type 2") << QSize(500, 300) << 2 << QSize(272, 153) << false;
}

void TestFileItem::cachedCoverSizesTheCard()
{
    QFETCH(QSize, picture);
    QFETCH(int, sourceType);
    QFETCH(QSize, card);
    QFETCH(bool, paintsCover);

    // The picture is cached and its id put into the message before the item is made, so the item
    // can take its size from the cover straight away.
    QVERIFY(ChatEngine::instance()->cacheImage(QStringLiteral("cover-1"), solidImage(picture, CoverColour)));
    ChatMsgPtr msg = fileMessage(QStringLiteral("trip.mp4"), 0x80 | 0x800,
                                 QStringLiteral(",\"videoLength\":75,\"sourceType\":%1").arg(sourceType));
    msg->encodeToExtra(QStringLiteral("coverImageId"), QStringLiteral("cover-1"));
    Card row = make(msg);
    QCOMPARE(row.item->cardSize(), card);
    QVERIFY(!row.item->isCoverMissing());
    // The item holds the cover already fitted to the card, not in the size of the cached picture.
    QCOMPARE(row.item->cover().size(), card);
    // A cached cover needs no player.
    QCOMPARE(KivAVPlayer::recorder().count(QStringLiteral("KivAVPlayer")), 0);

    // The search for the cover's colour is limited to the card's rectangle, so nothing painted
    // elsewhere in the row can count.
    const Painted painted = paintRow(row.item.get(), row.index);
    const QRect cover = colourBounds(painted.image, CoverColour, row.card);
    if (paintsCover) {
        // Inside the card's 1-pixel border.
        QVERIFY2(cover.width() >= card.width() - 4 && cover.width() <= card.width() - 2,
                 qPrintable(QString::number(cover.width())));
        QVERIFY(cover.top() <= row.card.top() + 6);
    } else {
        QVERIFY(cover.isEmpty());
    }
}

void TestFileItem::receivedVideoGetsItsCoverAfterTheDownload()
{
    ChatEngine *engine = ChatEngine::instance();
    // Copied out of the shared pointer because the engine is given a message by value here and
    // returns the stored one, which the rest of the test uses.
    ChatMsg received = *fileMessage(QStringLiteral("trip.mp4"), 0x80);
    received.encodeToExtra(QStringLiteral("localPath"), QString());
    const ChatMsgPtr stored = engine->addMessage(received);
    // Registers a frame and a length for the path before the file exists. The length is in
    // milliseconds: 90061000 becomes the 90061 seconds expected below. The frame of 640 x 360 is
    // wide, hence the card of 272 x 153.
    KivAVPlayer::addMedia(m_dir.filePath(QStringLiteral("trip.mp4")), 90061000,
                          {{0, solidImage(QSize(640, 360), CoverColour)}});

    // Not on this computer yet: nothing to extract, said once.
    ChatMessageFileItem item(stored, m_rows.model());
    QVERIFY(item.isCoverMissing());
    // Read with true as the default, so the check passes only if the item really stored false.
    QCOMPARE(stored->decodeFromExtra(QStringLiteral("isLoadCover"), true).toBool(), false);
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), 1);
    // Finishing again with still no local file must neither save the mark a second time nor start
    // a player.
    item.finishFileTransfer();
    QCOMPARE(engine->recorder().count(QStringLiteral("saveChatMsgExtra")), 1);
    QCOMPARE(KivAVPlayer::recorder().count(QStringLiteral("KivAVPlayer")), 0);

    // The download brings the file; the model hands the row the finished message.
    const QString path = m_dir.filePath(QStringLiteral("trip.mp4"));
    QVERIFY(writeFile(path, "video"));
    // A separate copy, so the item learns of the path and the new state only through
    // resetChatMsg(), which has to come before finishFileTransfer().
    ChatMsgPtr downloaded = std::make_shared<ChatMsg>(*stored);
    downloaded->encodeToExtra(QStringLiteral("localPath"), path);
    downloaded->encodeToExtra(QStringLiteral("transferState"), 0x80 | 0x800);
    item.resetChatMsg(downloaded);
    item.finishFileTransfer();
    QCOMPARE(KivAVPlayer::recorder().count(QStringLiteral("KivAVPlayer")), 1);

    // The frame and the length arrive later through the event loop and independently of each
    // other, so each is waited for.
    QTRY_VERIFY(!item.isCoverMissing());
    QCOMPARE(item.cardSize(), QSize(272, 153));
    QTRY_COMPARE(item.videoLength(), 90061u);
    // The item writes the cover id and the duration into the message it was handed last, which is
    // downloaded and not stored.
    const QString coverId = downloaded->decodeFromExtra(QStringLiteral("coverImageId"), QString()).toString();
    QVERIFY(!coverId.isEmpty());
    QCOMPARE(downloaded->decodeFromExtra(QStringLiteral("duration"), 0).toUInt(), 90061u);

    // Stored: a row made again finds the cover in the cache, with no player.
    ChatMsgPtr again;
    // Fetched from the engine by its ids, which shows that the results were saved and do not live
    // only in the item's message.
    QVERIFY(engine->getChatMsg(stored->clusterID(), stored->msgID(), again));
    QCOMPARE(again->decodeFromExtra(QStringLiteral("coverImageId"), QString()).toString(), coverId);
    ChatMessageFileItem reopened(again, m_rows.model());
    QVERIFY(!reopened.isCoverMissing());
    QCOMPARE(reopened.cardSize(), QSize(272, 153));
    // The cover is there by now, so another finish must leave the player count at 1.
    item.finishFileTransfer();
    QCOMPARE(KivAVPlayer::recorder().count(QStringLiteral("KivAVPlayer")), 1);
}

void TestFileItem::unreadableVideoKeepsThePlainCard()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.mov"));
    QVERIFY(writeFile(path, "not a video"));
    ChatMsgPtr msg = fileMessage(QStringLiteral("broken.mov"), 0x1 | 0x10);
    msg->encodeToExtra(QStringLiteral("localPath"), path);
    // A cover id whose picture is garbage counts as none.
    QVERIFY(writeFile(ChatEngine::instance()->thumbnailPath(QStringLiteral("bad-cover")), "\x89PNG garbage"));
    msg->encodeToExtra(QStringLiteral("coverImageId"), QStringLiteral("bad-cover"));

    ChatMessageFileItem item(msg, m_rows.model());
    // The request for a frame shows that the unusable cover picture was passed over and the video
    // itself was tried.
    QTRY_COMPARE(KivAVPlayer::recorder().count(QStringLiteral("getImageByPosition")), 1);
    // A cover that never comes cannot be waited for, so a late result gets 20 ms to arrive before
    // the checks.
    QTest::qWait(20);
    QVERIFY(item.isCoverMissing());
    QCOMPARE(item.cardSize(), QSize(272, 68));
}

void TestFileItem::formatDuration_data()
{
    QTest::addColumn<quint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("under a minute") << quint64(59) << "00:59";
    QTest::newRow("under an hour") << quint64(3599) << "59:59";
    QTest::newRow("one hour") << quint64(3600) << "01:00:00";
    // 90061 seconds are 86400 plus 3661; the whole day falls away and 3661 reads as 01:01:01.
    // Hours appear only from 3600 seconds on, as the rows above show.
    QTest::newRow("a day is dropped") << quint64(90061) << "01:01:01";
}

void TestFileItem::formatDuration()
{
    QFETCH(quint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ChatMessageFileItem::formatDuration(seconds), text);
}

void TestFileItem::nameWithATagIsShownLiterally()
{
    Card card = make(fileMessage(QStringLiteral("<b>bold</b>.txt"), 0x80 | 0x800));
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    {
        QPainter painter(&recorder);
        card.item->paint(&painter, card.option, card.index);
    }
    // Joined without a separator, because a name may be painted in several pieces and the tag
    // could be split between them.
    const QString painted = recorder.textStrings().join(QString());
    QVERIFY2(painted.contains(QStringLiteral("<b>bold</b>")), qPrintable(painted));
}

void TestFileItem::kivdocShowsItsAuthor()
{
    Card card = make(fileMessage(QStringLiteral("plan.kivdoc"), 0x80 | 0x800,
                                 QStringLiteral(",\"authorUid\":%1").arg(Teacher)));
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    {
        QPainter painter(&recorder);
        card.item->paint(&painter, card.option, card.index);
    }
    // For this suffix the author's name, found through the authorUid in the content, stands where
    // other files show their size.
    QVERIFY(recorder.textStrings().contains(TeacherName));
    QVERIFY(!recorder.textStrings().contains(QStringLiteral("2.0 KB")));
}

void TestFileItem::copyCarriesTheFileAndItsPath()
{
    const QString path = m_dir.filePath(QStringLiteral("Report.pdf"));
    QVERIFY(writeFile(path, "%PDF"));
    ChatMsgPtr msg = fileMessage(QStringLiteral("Report.pdf"), 0x1 | 0x2);
    msg->encodeToExtra(QStringLiteral("localPath"), path);
    ChatMessageFileItem item(msg, m_rows.model());

    // The caller owns the returned data, so it goes into a unique_ptr.
    std::unique_ptr<QMimeData> data(item.createMimeDataFromSelection());
    QVERIFY(data);
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QXmlStreamReader reader(data->data(QStringLiteral("Kiv_RichEdit_Format")));
    // The first call enters the root element and the second its first child, so the file element
    // has to come directly under the root.
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("KivRichEditFormat"));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("file"));
    const QXmlStreamAttributes attributes = reader.attributes();
    QCOMPARE(attributes.value(QStringLiteral("name")).toString(), QStringLiteral("Report.pdf"));
    QCOMPARE(attributes.value(QStringLiteral("msgType")).toString(), QStringLiteral("6"));
    QCOMPARE(attributes.value(QStringLiteral("size")).toString(), QStringLiteral("2048"));
    QCOMPARE(attributes.value(QStringLiteral("icon")).toString(), QStringLiteral(":/chat/images/chat/file_pdf.svg"));
    // The upload still runs: the copy goes on as a share.
    QCOMPARE(attributes.value(QStringLiteral("extra")).toString(), ChatMessageFileItem::makeShareExtra(msg));
    // 16384 is 0x4000, the flag that the shared and share-failed states of the other tests carry,
    // whereas this message itself has only upload flags.
    QVERIFY(attributes.value(QStringLiteral("extra")).contains(QStringLiteral("16384")));

    // Without a local file there is no URL.
    msg->encodeToExtra(QStringLiteral("localPath"), m_dir.filePath(QStringLiteral("gone.pdf")));
    // The item shares msg, so the changed path is visible to it; the call comes after the change,
    // as at the end of a transfer.
    item.finishFileTransfer();
    std::unique_ptr<QMimeData> noFile(item.createMimeDataFromSelection());
    QVERIFY(noFile->urls().isEmpty());
}

// Supplies main() with the application object that fonts and painting need. The moc file is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestFileItem)
#include "tst_fileitem.moc"
