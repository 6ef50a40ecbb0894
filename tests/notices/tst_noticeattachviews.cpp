// The tile and the card of a notice attachment: what each shows of its record's status and
// marks, the size texts, and which signal a click raises where.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "PaintRecorder.h"

#include <KivChat/notices/ClusterNoticAttachFileItem.h>
#include <KivChat/notices/ClusterNoticAttachImageItem.h>

#include <QSignalSpy>
#include <QtTest>

using Data = QSharedPointer<ClusterNoticAttachData>;
using Status = ClusterNoticAttachData::Status;

namespace {

// Paints the widget into an image that starts fully transparent, so a pixel the item leaves
// untouched stays transparent. Widget and image coordinates are the same here: point (12, 22) of
// the widget is pixel (12, 22).
QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the unpainted margins would compare
    // at random.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // without the window background
    return image;
}

// One flat colour, so scaling or cropping by the view can't change the colour found at a sampled
// point.
QPixmap picture(const QColor &colour)
{
    QPixmap pixmap(96, 96);
    pixmap.fill(colour);
    return pixmap;
}

// A settled cloud record of the kind.
Data settled(bool image, bool video = false)
{
    // The video flag counts only when image is false; with both false the record is a document.
    Data data = image ? ClusterNoticAttachData::createCloudImageData(4, QStringLiteral("Map.png"), 2)
        : video       ? ClusterNoticAttachData::createCloudVideoData(4, QStringLiteral("Trip.mp4"), 2)
                      : ClusterNoticAttachData::createCloudFileData(4, QStringLiteral("Plan.pdf"), 2, true);
    data->status = Status::Settled;
    return data;
}

// A point of the tile away from every mark (its upper left part).
const QPoint Background(12, 22);

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// _data. The rows fix the expected result, and the test function builds fresh views for each of
// them.
class TestNoticeAttachViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void tileBackground_data();
    void tileBackground();
    void tileStatusTexts_data();
    void tileStatusTexts();
    void closeIconUnlessReadOnly_data();
    void closeIconUnlessReadOnly();
    void tileClicks_data();
    void tileClicks();
    void sizeTexts_data();
    void sizeTexts();
    void cardShowsNameAndSize_data();
    void cardShowsNameAndSize();
    void cardClicks_data();
    void cardClicks();
    void cardAreas();

private:
    // Has to live as long as views ask for texts, since the application keeps only a pointer to an
    // installed translator.
    IdTexts m_texts;
};

void TestNoticeAttachViews::initTestCase()
{
    // Runs once before the first test, so it is in place before any view is built; the tables
    // expect text ids such as ID_UploadAgain rather than wording in some language.
    QCoreApplication::installTranslator(&m_texts);
}

// Qt Test calls this before every data row too, not just once for each test function.
void TestNoticeAttachViews::init()
{
    EngineFixture::reset();
}

void TestNoticeAttachViews::tileBackground_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("hasPicture");
    QTest::addColumn<bool>("moderated");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QColor>("colour");

    // The grey expected when an image has no picture to show; a video in that position is expected
    // to be black. Moderation hides the picture of both kinds, while deletion hides only that of a
    // video.
    const QColor plain(0xEF, 0xEF, 0xEF);
    QTest::newRow("image with picture") << true << true << false << false << QColor(Qt::red);
    QTest::newRow("image without picture") << true << false << false << false << plain;
    QTest::newRow("video without picture") << false << false << false << false << QColor(Qt::black);
    QTest::newRow("moderated image hides its picture") << true << true << true << false << plain;
    QTest::newRow("moderated video") << false << true << true << false << QColor(Qt::black);
    QTest::newRow("deleted image keeps its picture") << true << true << false << true << QColor(Qt::red);
    QTest::newRow("deleted video is black") << false << true << false << true << QColor(Qt::black);
}

void TestNoticeAttachViews::tileBackground()
{
    QFETCH(bool, image);
    QFETCH(bool, hasPicture);
    QFETCH(bool, moderated);
    QFETCH(bool, deleted);
    QFETCH(QColor, colour);
    // Passing the negation makes every row without an image a video, never a document.
    const Data data = settled(image, !image);
    data->icon = hasPicture ? picture(Qt::red) : QPixmap();
    data->moderationState = moderated;
    data->isDel = deleted;
    ClusterNoticAttachImageItem tile;
    tile.setFileData(data);
    QCOMPARE(tile.size(), QSize(103, 103));
    // The comparison includes alpha, so a half-transparent fill of the right colour would fail as
    // well.
    QCOMPARE(rendered(tile).pixelColor(Background), colour);
}

void TestNoticeAttachViews::tileStatusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The status is cast because a row value must have exactly the type of its column. The string
    // literal needs no cast, as Qt Test turns it into a QString.
    QTest::newRow("uploading") << int(Status::Uploading) << "0%";
    QTest::newRow("upload failed") << int(Status::UploadFailed) << "ID_UploadAgain";
    QTest::newRow("converting") << int(Status::Converting) << "ID_Online_Converting...";
    QTest::newRow("conversion failed") << int(Status::ConvertFailed) << "ID_kivconvertkivpptwidget_ConvertFail";
    QTest::newRow("settled") << int(Status::Settled) << QString();
}

void TestNoticeAttachViews::tileStatusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    const Data data = settled(true);
    data->icon = picture(Qt::red);
    ClusterNoticAttachImageItem tile;
    tile.setFileData(data);
    // Set after the tile has received the record: the tile must read the status from the shared
    // record when it paints, not keep a copy from setFileData.
    data->status = status;
    PaintRecorder recorder(tile.size());
    tile.render(&recorder);
    // The whole list is compared, so a settled tile must draw no text and the others exactly one.
    QCOMPARE(recorder.textStrings(), text.isEmpty() ? QStringList() : QStringList{text});
    // A status veil darkens the picture.
    const QColor background = rendered(tile).pixelColor(Background);
    // Checks both directions at once: the sampled point is pure red when no text is expected, and
    // must differ from red in each of the four states with a text.
    QCOMPARE(background == QColor(Qt::red), text.isEmpty());
}

void TestNoticeAttachViews::closeIconUnlessReadOnly_data()
{
    QTest::addColumn<int>("fetchMode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("editor") << 0 << true;
    QTest::newRow("details window") << 1 << false;
    QTest::newRow("reopened to edit") << 2 << true;
}

void TestNoticeAttachViews::closeIconUnlessReadOnly()
{
    QFETCH(int, fetchMode);
    QFETCH(bool, shown);
    const Data data = settled(false);
    data->fetchMode = fetchMode;
    ClusterNoticAttachImageItem tile;
    ClusterNoticAttachFileItem card(data);
    tile.setFileData(data);
    // The part of the close icon beyond the tile's corner (above the card's edge), against the
    // item's own background lower down the same margin.
    const auto drawnOver = [](const QImage &image, const QRect &area, const QPoint &background) {
        // QRect::bottom() and right() are the last row and column inside the area, hence the
        // inclusive bounds. One pixel that differs from the background is enough, so the shape of
        // the icon doesn't matter.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) != image.pixelColor(background))
                    return true;
            }
        }
        return false;
    };
    // The area covers x 96 to 102, the margin right of the picture, and the reference point (100,
    // 60) lies in that same margin below the icon.
    QCOMPARE(drawnOver(rendered(tile), QRect(96, 1, 7, 14), QPoint(100, 60)), shown);
    // With the card's top at 7 the height is 5, so rows 0 to 4 are searched and the two rows next
    // to the card's edge are left out. The reference x of 314 is right of the card, which ends at
    // 309.
    const QRect aboveCard(card.closeArea().left(), 0, card.closeArea().width(), card.cardArea().top() - 2);
    QCOMPARE(drawnOver(rendered(card), aboveCard, QPoint(314, 60)), shown);
}

// The close point wins over retry when an upload has failed. Retry and body use the same point
// (40, 60), so there the status alone decides the signal.
void TestNoticeAttachViews::tileClicks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("signal");
    QTest::newRow("close") << int(Status::Settled) << QPoint(95, 7) << "clickedCloseThis";
    QTest::newRow("close of a failed upload") << int(Status::UploadFailed) << QPoint(95, 7) << "clickedCloseThis";
    QTest::newRow("retry") << int(Status::UploadFailed) << QPoint(40, 60) << "clickedReupload";
    QTest::newRow("body") << int(Status::Settled) << QPoint(40, 60) << "clickedItem";
}

void TestNoticeAttachViews::tileClicks()
{
    QFETCH(int, status);
    QFETCH(QPoint, at);
    QFETCH(QString, signal);
    const Data data = settled(true);
    ClusterNoticAttachImageItem tile;
    tile.setFileData(data);
    data->status = status;
    // A spy counts only what is emitted after its construction, so all three must exist before the
    // click.
    QSignalSpy close(&tile, &ClusterNoticAttachItemBase::clickedCloseThis);
    QSignalSpy retry(&tile, &ClusterNoticAttachItemBase::clickedReupload);
    QSignalSpy body(&tile, &ClusterNoticAttachItemBase::clickedItem);
    // Only the release is sent, without a press, so the item has to act on the release alone.
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, at);
    // Together the three counts demand exactly one signal: a close click that also reached the
    // body would fail.
    QCOMPARE(close.count(), signal == "clickedCloseThis" ? 1 : 0);
    QCOMPARE(retry.count(), signal == "clickedReupload" ? 1 : 0);
    QCOMPARE(body.count(), signal == "clickedItem" ? 1 : 0);
}

void TestNoticeAttachViews::sizeTexts_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    // The unit is chosen from the raw byte count, before rounding: 1048575 / 1024 is 1023.999,
    // which stays in KB and rounds up to 1024.00. One byte more switches to MB.
    QTest::newRow("just below a MiB") << 1048575.0 << "1024.00KB";
    QTest::newRow("a MiB") << 1048576.0 << "1.00MB";
    QTest::newRow("nothing") << 0.0 << "0.00KB";
    QTest::newRow("large") << 5.5 * 1024 * 1024 << "5.50MB";
}

void TestNoticeAttachViews::sizeTexts()
{
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(ClusterNoticAttachFileItem::sizeText(bytes), text);
}

// The texts are listed in drawing order: name, size, then any status text. A link has its address
// in place of the size.
void TestNoticeAttachViews::cardShowsNameAndSize_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("document") << false << int(Status::Settled) << QStringList{"Plan.pdf", "2.00KB"};
    QTest::newRow("uploading") << false << int(Status::Uploading) << QStringList{"Plan.pdf", "2.00KB", "0%"};
    QTest::newRow("upload failed") << false << int(Status::UploadFailed)
                                   << QStringList{"Plan.pdf", "2.00KB", "ID_UploadAgain"};
    QTest::newRow("link") << true << 0 << QStringList{"Trip", "https://school.example/trip"};
}

void TestNoticeAttachViews::cardShowsNameAndSize()
{
    QFETCH(bool, link);
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    const Data data = link ? ClusterNoticAttachData::createLinkData(QStringLiteral("Trip"),
                                                                    QStringLiteral("https://school.example/trip"))
                           : settled(false);
    ClusterNoticAttachFileItem card(data);
    QCOMPARE(card.size(), QSize(317, 71));
    data->status = status;
    PaintRecorder recorder(card.size());
    card.render(&recorder);
    QCOMPARE(recorder.textStrings(), texts);
    // The name starts at x 50 for documents and links alike.
    QCOMPARE(recorder.find(texts.first()).rect.left(), 50.0);
}

// The point (287, 47) is the middle of the download area; it gives a download only for the settled
// record and counts as body during an upload. The close point (310, 6) lies just outside the
// card's right edge, but within the close area.
void TestNoticeAttachViews::cardClicks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("signal");
    QTest::newRow("close") << int(Status::Settled) << QPoint(310, 6) << "clickedCloseThis";
    QTest::newRow("retry anywhere on the body") << int(Status::UploadFailed) << QPoint(60, 30) << "clickedReupload";
    QTest::newRow("download in the cloud") << int(Status::Settled) << QPoint(287, 47) << "clickedDownloadFile";
    QTest::newRow("download place while uploading") << int(Status::Uploading) << QPoint(287, 47) << "clickedItem";
    QTest::newRow("body") << int(Status::Settled) << QPoint(60, 30) << "clickedItem";
}

void TestNoticeAttachViews::cardClicks()
{
    QFETCH(int, status);
    QFETCH(QPoint, at);
    QFETCH(QString, signal);
    const Data data = settled(false);
    ClusterNoticAttachFileItem card(data);
    // Changed after the card was built, so the click must be judged by the record's current
    // status.
    data->status = status;
    QSignalSpy close(&card, &ClusterNoticAttachItemBase::clickedCloseThis);
    QSignalSpy retry(&card, &ClusterNoticAttachItemBase::clickedReupload);
    QSignalSpy download(&card, &ClusterNoticAttachItemBase::clickedDownloadFile);
    QSignalSpy body(&card, &ClusterNoticAttachItemBase::clickedItem);
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(close.count(), signal == "clickedCloseThis" ? 1 : 0);
    QCOMPARE(retry.count(), signal == "clickedReupload" ? 1 : 0);
    QCOMPARE(download.count(), signal == "clickedDownloadFile" ? 1 : 0);
    QCOMPARE(body.count(), signal == "clickedItem" ? 1 : 0);
}

// The areas must be available from a card without a record. The close area ends at x 316, the last
// column of the 317 wide item, and so overhangs the card's upper right corner.
void TestNoticeAttachViews::cardAreas()
{
    ClusterNoticAttachFileItem card;
    QCOMPARE(card.cardArea(), QRect(1, 7, 309, 63));
    QCOMPARE(card.closeArea(), QRect(303, 0, 14, 14));
    QCOMPARE(card.downloadArea(), QRect(277, 37, 20, 20));
    // Only the vertical place of the retry area is fixed here; its left edge and width are left
    // open.
    QCOMPARE(card.reuploadArea().top(), 28);
    QCOMPARE(card.reuploadArea().height(), 20);
}

// Creates the application object before the test object, which widgets and pixmaps need.
QTEST_MAIN(TestNoticeAttachViews)
#include "tst_noticeattachviews.moc"
