// The record of a class notice's attachment: kinds and icons by suffix, the factories, square
// crops, the compression rule and the compressed copy, whose folder goes with its record.
#include "EngineFixture.h"

#include <KivChat/notices/ClusterNoticAttachData.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using KivChat::NembrixFileType;

// Lets the enum travel through the QVariant-based test tables, in addColumn and QFETCH. The macro
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(NembrixFileType)

namespace {

// A path into the Qt resources, put before the bare icon names of the table.
const QString IconFolder = QStringLiteral(":/chat/images/chat/");

// The format follows the suffix of the path. A failed save returns false, which callers check so
// that a missing picture is not mistaken for a fault of the record.
bool writeImage(const QString &path, const QSize &size, const QColor &colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

} // namespace

// The tests follow a record from its factory to its compressed copy. saveCompressImageDir makes a
// folder that compressDir holds until destoruCompressImageDir, an assignment over the record or
// its destruction removes it. All tests share one temporary folder, so each must use file names of
// its own.
class TestNoticeAttachData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void suffixToImage_data();
    void suffixToImage();
    void needCompressImage_data();
    void needCompressImage();
    void compressedCopyOncePerRecord();
    void compressedCopyGoesWithItsRecord();
    void compressedCopyOfAnUnreadableImage();
    void copiesNeverTakeTheFolder();
    void localImageAndVideo();
    void localFile();
    void cloudFiles_data();
    void cloudFiles();
    void linkAndAliasIcons();
    void squareCrop_data();
    void squareCrop();

private:
    // Deleted with all its files when the test object goes, so no test removes its pictures
    // itself.
    QTemporaryDir m_dir;
};

void TestNoticeAttachData::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the remaining tests, which could not write
    // their files anyway.
    QVERIFY(m_dir.isValid());
}

void TestNoticeAttachData::init()
{
    EngineFixture::reset();
}

void TestNoticeAttachData::suffixToImage_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<NembrixFileType>("type");

    // Suffixes are matched as given, without lowering their case: JPG is unknown while jpg is an
    // image.
    QTest::newRow("JPG: case counts") << "JPG" << "file_default.svg" << NembrixFileType::Unknown;
    QTest::newRow("jpg") << "jpg" << "file_image.svg" << NembrixFileType::Image;
    QTest::newRow("empty") << "" << "file_default.svg" << NembrixFileType::Unknown;
    QTest::newRow("mp3: audio is a video kind") << "mp3" << "file_audio.svg" << NembrixFileType::Video;
    QTest::newRow("ogg: a video") << "ogg" << "file_video.svg" << NembrixFileType::Video;
    // Despite the ending of its name this suffix counts as a document, not as a video like ogg.
    QTest::newRow("kivmp4: its own icon") << "kivmp4" << "file_kivmp4.svg" << NembrixFileType::Document;
    QTest::newRow("docx") << "docx" << "file_word.svg" << NembrixFileType::Document;
    QTest::newRow("source code") << "py" << "file_txt.svg" << NembrixFileType::Document;
    QTest::newRow("unknown") << "xyz" << "file_default.svg" << NembrixFileType::Unknown;
}

void TestNoticeAttachData::suffixToImage()
{
    QFETCH(QString, suffix);
    QFETCH(QString, icon);
    QFETCH(NembrixFileType, type);
    // Starts with a value that every row but jpg must change, which shows that the function writes
    // the type even for an unknown or empty suffix.
    NembrixFileType found = NembrixFileType::Image;
    QCOMPARE(ClusterNoticAttachData::suffixToImage(suffix, found), IconFolder + icon);
    QCOMPARE(found, type);
    // isKivText must agree with the icon choice: true for py, which has the text icon, and false
    // for docx, which has the Word one.
    QCOMPARE(ClusterNoticAttachData::isKivText(suffix), icon == QLatin1String("file_txt.svg"));
}

// The rows mark two bounds: a picture must exceed 1920 pixels, and its width divided by its height
// must lie strictly between 0.4 and 2.5. So 900 x 2000 (0.45) is compressed, while 800 x 2000
// (0.4) and 3000 x 1000 (3) are not.
void TestNoticeAttachData::needCompressImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("compress");

    QTest::newRow("1920 square") << QSize(1920, 1920) << false;
    QTest::newRow("1921 square") << QSize(1921, 1921) << true;
    QTest::newRow("1921 x 1000, ratio 1.921") << QSize(1921, 1000) << true;
    QTest::newRow("3000 x 1000, ratio 3") << QSize(3000, 1000) << false;
    QTest::newRow("4000 x 1600, exactly 2.5") << QSize(4000, 1600) << false;
    QTest::newRow("800 x 2000, exactly 0.4") << QSize(800, 2000) << false;
    QTest::newRow("900 x 2000, 0.45") << QSize(900, 2000) << true;
    QTest::newRow("small") << QSize(640, 480) << false;
    // A default QSize is -1 by -1 and not valid, which tells the test to write a file that is no
    // picture.
    QTest::newRow("unreadable") << QSize() << false;
}

void TestNoticeAttachData::needCompressImage()
{
    QFETCH(QSize, size);
    QFETCH(bool, compress);
    const QString path = m_dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
    if (size.isValid()) {
        QVERIFY(writeImage(path, size));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this block, so the bytes are on disk before the file is
        // examined.
        file.write("not a picture");
    }
    QCOMPARE(ClusterNoticAttachData::needCompressImage(path), compress);
    // The factory must store the same answer in the record that the static check gives for the
    // path.
    QCOMPARE(ClusterNoticAttachData::createLocalImageData(path, false)->needCompress, compress);
}

void TestNoticeAttachData::compressedCopyOncePerRecord()
{
    const QString path = m_dir.filePath(QStringLiteral("board.png"));
    // Above 1920 and square, so the rule asks for compression, and the copy's expected size of
    // 1920 x 1920 differs from the source.
    QVERIFY(writeImage(path, QSize(2400, 2400)));
    const auto data = ClusterNoticAttachData::createLocalImageData(path, false);
    QVERIFY(data->needCompress);

    const QString copy = data->saveCompressImageDir();
    QVERIFY(!copy.isEmpty());
    // The copy keeps the source's file name, so it has to lie in another folder to leave the
    // source alone.
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("board.png"));
    QVERIFY(copy != path);
    QCOMPARE(QImage(copy).size(), QSize(1920, 1920)); // the picture as it is uploaded
    QVERIFY(data->compressDir);

    // A second call makes no copy and keeps the first folder.
    QCOMPARE(data->saveCompressImageDir(), QString());
    QVERIFY(QFileInfo::exists(copy));

    // Gives up the folder and the file in it together, and clears compressDir, which is what
    // allows a new copy afterwards.
    data->destoruCompressImageDir();
    QVERIFY(!data->compressDir);
    QVERIFY(!QFileInfo::exists(copy));
    // Released, the record may make a new one.
    QVERIFY(!data->saveCompressImageDir().isEmpty());
}

void TestNoticeAttachData::compressedCopyGoesWithItsRecord()
{
    const QString path = m_dir.filePath(QStringLiteral("poster.png"));
    // 2000 x 1200 has a ratio of about 1.67 and a side above 1920, so it falls under the
    // compression rule.
    QVERIFY(writeImage(path, QSize(2000, 1200)));
    auto data = ClusterNoticAttachData::createLocalImageData(path, false);
    const QString copy = data->saveCompressImageDir();
    QVERIFY(QFileInfo::exists(copy));
    // The folder's path is worked out while the record lives; afterwards the test has only this
    // string to look for it.
    const QString folder = QFileInfo(copy).absolutePath();
    data.reset(); // the last holder lets go while the copy is held
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!QFileInfo::exists(folder));
    // Only the compressed copy belongs to the record. The user's own picture must survive it.
    QVERIFY(QFileInfo::exists(path));
}

void TestNoticeAttachData::compressedCopyOfAnUnreadableImage()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The name and the first four bytes look like a PNG, but the rest cannot be decoded, so
    // loading fails on the content and not on a missing file.
    file.write("\x89PNG but not really");
    // Closing flushes the bytes, so the record made next reads the finished file.
    file.close();
    const auto data = ClusterNoticAttachData::createLocalImageData(path, false);
    QVERIFY(data->icon.isNull());
    // On failure the path is empty and no folder stays behind in compressDir, so the record is as
    // it was before the call.
    QCOMPARE(data->saveCompressImageDir(), QString());
    QVERIFY(!data->compressDir);
}

void TestNoticeAttachData::copiesNeverTakeTheFolder()
{
    const QString path = m_dir.filePath(QStringLiteral("map.png"));
    QVERIFY(writeImage(path, QSize(2100, 2100)));
    // Copied out of the shared pointer into a plain object, so that copying, moving and assigning
    // can be tried on the record itself.
    ClusterNoticAttachData original = *ClusterNoticAttachData::createLocalImageData(path, false);
    // Values set by hand, to be recognised in the copy below.
    original.status = ClusterNoticAttachData::Uploading;
    original.originId = 77;
    const QString copyPath = original.saveCompressImageDir();
    QVERIFY(!copyPath.isEmpty());

    ClusterNoticAttachData copy(original);
    // A folder has one owner. If two records held the same one, the first to go would delete the
    // file the other still needs.
    QVERIFY(!copy.compressDir);
    QCOMPARE(copy.localPath, path);
    QCOMPARE(copy.status, int(ClusterNoticAttachData::Uploading));
    QCOMPARE(copy.originId, quint64(77));
    QCOMPARE(copy.icon.size(), original.icon.size());

    // A move, too, must carry the plain fields over and leave the new record without a folder.
    ClusterNoticAttachData moved(std::move(copy));
    QVERIFY(!moved.compressDir);
    QCOMPARE(moved.fileName, QStringLiteral("map.png"));

    // A record given another's fields lets its own copy go: it was of another file.
    ClusterNoticAttachData other;
    // A record filled in by hand with just a path and a file name is enough for a compressed copy.
    other.localPath = path;
    other.fileName = QStringLiteral("map.png");
    const QString otherCopy = other.saveCompressImageDir();
    QVERIFY(QFileInfo::exists(otherCopy));
    // The assignment runs while both records hold a folder: the target's must go, and the source's
    // must be neither taken nor shared.
    other = original;
    QVERIFY(!other.compressDir);
    QVERIFY(!QFileInfo::exists(otherCopy));
    QVERIFY(QFileInfo::exists(copyPath)); // the original's is untouched
    QVERIFY(original.compressDir);
}

void TestNoticeAttachData::localImageAndVideo()
{
    // Two dots in the name show where it is split: only the last suffix is cut, so baseName is
    // trip.photo and not trip.
    const QString picture = m_dir.filePath(QStringLiteral("trip.photo.png"));
    QVERIFY(writeImage(picture, QSize(300, 200)));
    const auto image = ClusterNoticAttachData::createLocalImageData(picture, false);
    QVERIFY(image->isImage);
    QVERIFY(!image->isVideo);
    QCOMPARE(image->fileType, NembrixFileType::Image);
    QCOMPARE(image->fileName, QStringLiteral("trip.photo.png"));
    QCOMPARE(image->baseName, QStringLiteral("trip.photo"));
    QCOMPARE(image->fileSize, double(QFileInfo(picture).size()));
    QCOMPARE(image->status, int(ClusterNoticAttachData::New));
    // A 300 x 200 picture gives a square icon with the side of its shorter edge.
    QCOMPARE(image->icon.size(), QSize(200, 200));
    QVERIFY(!image->isCloud);

    // A video's picture is its first frame, captured later.
    const auto video = ClusterNoticAttachData::createLocalImageData(m_dir.filePath(QStringLiteral("clip.mp4")), true);
    // clip.mp4 is never written to the folder: the record of a video is made from its path and the
    // flag alone, with an empty icon.
    QVERIFY(video->isVideo);
    QVERIFY(!video->isImage);
    QVERIFY(video->icon.isNull());
    QVERIFY(!video->needCompress);
    QCOMPARE(video->fileType, NembrixFileType::Video);
    // A still picture yields no video frame; the result is a null pixmap.
    QVERIFY(ClusterNoticAttachData::converFromVideo(picture).isNull());
}

void TestNoticeAttachData::localFile()
{
    const QString path = m_dir.filePath(QStringLiteral("Rules.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    // Closed before the record is made, or the buffered bytes might not yet count in the file's
    // size.
    file.close();
    const auto data = ClusterNoticAttachData::createLocalFileData(path);
    QCOMPARE(data->fileSize, 3000.0);
    QCOMPARE(data->baseName, QStringLiteral("Rules"));
    QCOMPARE(data->fileType, NembrixFileType::Document);
    QCOMPARE(data->icon.size(), QSize(50, 50));
    QVERIFY(!data->isImage && !data->isVideo && !data->isLink && !data->isCloud);
}

void TestNoticeAttachData::cloudFiles_data()
{
    QTest::addColumn<int>("factory"); // 0 image, 1 video, 2 file
    QTest::addColumn<double>("sizeKiB");
    QTest::addColumn<double>("bytes");

    QTest::newRow("image, 3 KiB") << 0 << 3.0 << 3072.0;
    // 12.06 x 1024 is 12349.44, and the record keeps whole bytes: 12349.
    QTest::newRow("video, 12.06 KiB") << 1 << 12.06 << 12349.0;
    QTest::newRow("file, 0") << 2 << 0.0 << 0.0;
    // Sizes that make no sense, negative or not a number, become 0 instead of reaching the record.
    QTest::newRow("file, negative") << 2 << -5.0 << 0.0;
    QTest::newRow("file, not a number") << 2 << qQNaN() << 0.0;
    // Capped at 2 to the power 53, the point up to which a double holds every whole number
    // exactly.
    QTest::newRow("file, huge") << 2 << 1e300 << 9007199254740992.0;
}

void TestNoticeAttachData::cloudFiles()
{
    QFETCH(int, factory);
    QFETCH(double, sizeKiB);
    QFETCH(double, bytes);
    QSharedPointer<ClusterNoticAttachData> data;
    if (factory == 0)
        data = ClusterNoticAttachData::createCloudImageData(41, QStringLiteral("a.png"), sizeKiB);
    else if (factory == 1)
        data = ClusterNoticAttachData::createCloudVideoData(41, QStringLiteral("a.mp4"), sizeKiB);
    else
        data = ClusterNoticAttachData::createCloudFileData(41, QStringLiteral("Plan.docx"), sizeKiB, false);
    // QCOMPARE lets doubles differ by a tiny relative amount, far less than the 0.44 dropped in
    // the video row, so a size left unrounded would fail.
    QCOMPARE(data->fileSize, bytes);
    QVERIFY(data->isCloud);
    QCOMPARE(data->originId, quint64(41));
    QCOMPARE(data->isImage, factory == 0);
    QCOMPARE(data->isVideo, factory == 1);
    QCOMPARE(data->fileType, factory == 0 ? NembrixFileType::Image
                             : factory == 1 ? NembrixFileType::Video
                                            : NembrixFileType::Document);
    // Only plain files get an icon, a title and their own conversion flag.
    QCOMPARE(data->icon.isNull(), factory != 2);
    QCOMPARE(data->baseName, factory == 2 ? QStringLiteral("Plan") : QString());
    // Only the file factory takes this flag, and false is passed to it here; images and videos
    // come out true.
    QCOMPARE(data->supportTransform, factory != 2);
}

void TestNoticeAttachData::linkAndAliasIcons()
{
    const auto link = ClusterNoticAttachData::createLinkData(QStringLiteral("Rules"), QStringLiteral("https://x.y/r"));
    QVERIFY(link->isLink);
    QCOMPARE(link->linkTitle, QStringLiteral("Rules"));
    QCOMPARE(link->linkAddress, QStringLiteral("https://x.y/r"));
    QCOMPARE(link->icon.size(), QSize(50, 50));
    // The size alone would also fit an empty pixmap, so the centre pixel must not be transparent.
    QVERIFY(link->icon.toImage().pixelColor(25, 25).alpha() > 0); // the picture was drawn

    auto alias = ClusterNoticAttachData::createCloudFileData(9, QStringLiteral("x.pdf"), 1, true);
    // Replaces the icon with one of 31 x 38 and leaves the type as it was.
    alias->fillAliasDefIcon();
    QCOMPARE(alias->icon.size(), QSize(31, 38));
    QCOMPARE(alias->fileType, NembrixFileType::Document);

    // A missing picture gives a pixmap of the requested size that is fully transparent, not a null
    // one, so a caller's layout keeps its measure.
    const QPixmap nothing = ClusterNoticAttachData::converFromSvg(QStringLiteral(":/no/such.svg"), QSize(8, 8));
    QCOMPARE(nothing.size(), QSize(8, 8));
    QCOMPARE(nothing.toImage().pixelColor(4, 4).alpha(), 0);
}

void TestNoticeAttachData::squareCrop_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("square");

    // The square is centred along the longer side: (300 - 100) / 2 = 100 from the left.
    QTest::newRow("wide") << QSize(300, 100) << QRect(100, 0, 100, 100);
    // (151 - 50) / 2 is 50.5, which is rounded down to 50, so the odd pixel is left at the bottom.
    QTest::newRow("tall") << QSize(50, 151) << QRect(0, 50, 50, 50);
    QTest::newRow("square") << QSize(64, 64) << QRect(0, 0, 64, 64);
}

void TestNoticeAttachData::squareCrop()
{
    QFETCH(QSize, size);
    QFETCH(QRect, square);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so the drawing is finished before the image
    // is cropped.
    QPainter(&image).fillRect(square, Qt::red);
    const QImage crop = ClusterNoticAttachData::converFromImage(image).toImage();
    QCOMPARE(crop.size(), square.size());
    // Only the expected square is red. With the size right and two opposite corners red, a crop
    // shifted by even one pixel would show white in the wide and tall rows.
    QCOMPARE(crop.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(crop.pixelColor(crop.width() - 1, crop.height() - 1), QColor(Qt::red));
    // Nothing to crop gives a null pixmap, both for an empty image and, through the overload
    // taking a path, for a file that does not exist.
    QVERIFY(ClusterNoticAttachData::converFromImage(QImage()).isNull());
    QVERIFY(ClusterNoticAttachData::converFromImage(m_dir.filePath(QStringLiteral("missing.png"))).isNull());
}

// Supplies main() with the application object that QPixmap needs before any icon can be made.
QTEST_MAIN(TestNoticeAttachData)
#include "tst_noticeattachdata.moc"
