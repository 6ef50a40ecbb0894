/*
 * Builds the records of notice attachments and makes their icons and compressed copies. Each
 * factory starts an empty record, directly for links and through localData or cloudData for files,
 * and then sets its kind. For a local image it also sets needCompress, which writes nothing by
 * itself: saveCompressImageDir makes the copy in a temporary folder owned by the record. Copying
 * or moving a record carries the other fields but never that folder, so the returned path is good
 * only while the record lives, is not assigned to and has not dropped the folder.
 */
#include "ClusterNoticAttachData.h"

#include "common/FileGroups.h"
#include "common/SvgPicture.h"

#include <KivHomework/HomeworkUtils.h>
#include <KivUtils/KivUtils.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtDebug>
#include <QtMath>

using KivChat::FileGroup;
using KivChat::NembrixFileType;

namespace {

constexpr int IconSide = 50;
constexpr int CompressSide = 1920;
constexpr double MinRatio = 0.4;
constexpr double MaxRatio = 2.5;
const QString LinkIcon = QStringLiteral(":/chat/images/chat/cluster_notic_link.svg");
const QString AliasIconSuffix = QStringLiteral("kivmp4");
constexpr QSize AliasIconSize(31, 38);

// The picture of a local image as it is uploaded.
QPixmap readLocalImage(const QString &path)
{
    // The icon and the compressed copy are both made from this adjusted picture; callers take a
    // null result as unreadable.
    QImageReader reader(path);
    return HomeworkUtils::adjustHomworkImage(reader, QFileInfo(path).suffix());
}

// A file of this computer, to upload.
QSharedPointer<ClusterNoticAttachData> localData(const QString &path)
{
    auto data = QSharedPointer<ClusterNoticAttachData>::create();
    const QFileInfo info(path);
    data->localPath = path;
    data->fileName = info.fileName();
    // Everything before the last dot: "notes.v2.pdf" gives "notes.v2".
    data->baseName = info.completeBaseName();
    // QFileInfo reports 0 for a file that does not exist, so a missing file still gets a record.
    data->fileSize = double(info.size());
    data->status = ClusterNoticAttachData::New;
    return data;
}

// Leaves baseName, localPath and icon empty; createCloudFileData fills in the name and icon
// itself, the image and video factories do not.
QSharedPointer<ClusterNoticAttachData> cloudData(quint64 originId, const QString &fileName, double sizeKiB)
{
    auto data = QSharedPointer<ClusterNoticAttachData>::create();
    data->originId = originId;
    data->fileName = fileName;
    data->isCloud = true;
    data->fileSize = ClusterNoticAttachData::bytesOfKiB(sizeKiB);
    return data;
}

} // namespace

// Constructor and destructor are defined here because the header only declares QTemporaryDir, and
// unique_ptr needs the complete type to delete it.
ClusterNoticAttachData::ClusterNoticAttachData() = default;

// The folder of a compressed copy goes with its record, however the record ends.
ClusterNoticAttachData::~ClusterNoticAttachData() = default;

ClusterNoticAttachData::ClusterNoticAttachData(const ClusterNoticAttachData &other)
{
    copyFields(other);
}

// A move is a copy: the source keeps its fields and its folder, and the new record starts without
// one.
ClusterNoticAttachData::ClusterNoticAttachData(ClusterNoticAttachData &&other) noexcept
{
    copyFields(other);
}

ClusterNoticAttachData &ClusterNoticAttachData::operator=(const ClusterNoticAttachData &other)
{
    // Without this check, assigning a record to itself would delete its own compressed copy.
    if (this != &other) {
        destoruCompressImageDir(); // the copy it held was of another file
        copyFields(other);
    }
    return *this;
}

ClusterNoticAttachData &ClusterNoticAttachData::operator=(ClusterNoticAttachData &&other) noexcept
{
    // A named rvalue reference is an lvalue, so this calls the copy assignment and not itself.
    return *this = other;
}

// The fields are listed by hand: a field added to the struct must be added here too, or copies
// silently keep its default or old value.
void ClusterNoticAttachData::copyFields(const ClusterNoticAttachData &other)
{
    fileName = other.fileName;
    baseName = other.baseName;
    fileSize = other.fileSize;
    localPath = other.localPath;
    originId = other.originId;
    icon = other.icon;
    status = other.status;
    isLink = other.isLink;
    linkTitle = other.linkTitle;
    linkAddress = other.linkAddress;
    isImage = other.isImage;
    isVideo = other.isVideo;
    isCloud = other.isCloud;
    previewUrl = other.previewUrl;
    previewImgUrl = other.previewImgUrl;
    fetchMode = other.fetchMode;
    moderationState = other.moderationState;
    alias = other.alias;
    isDel = other.isDel;
    needCompress = other.needCompress;
    // compressDir stays the other's: the folder is released exactly once.
    supportTransform = other.supportTransform;
    fileType = other.fileType;
}

// ---- Factories ----

double ClusterNoticAttachData::bytesOfKiB(double sizeKiB)
{
    constexpr double MaxBytes = 9007199254740992.0; // 2^53: whole bytes are exact up to here
    if (!qIsFinite(sizeKiB) || sizeKiB <= 0)
        return 0;
    // The cap comes before the rounding so that a huge size stays within what qRound64 can hold.
    // 1.5 KiB gives 1536 bytes; 0.3 KiB is 307.2 and gives 307.
    return double(qRound64(qMin(sizeKiB * 1024.0, MaxBytes)));
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createLinkData(const QString &title,
                                                                              const QString &address)
{
    auto data = QSharedPointer<ClusterNoticAttachData>::create();
    data->isLink = true;
    data->linkTitle = title;
    data->linkAddress = address;
    data->icon = converFromSvg(LinkIcon, QSize(IconSide, IconSide));
    return data;
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createLocalImageData(const QString &path,
                                                                                    bool isVideo)
{
    auto data = localData(path);
    // A video record keeps a null icon and is never marked for compression.
    if (isVideo) {
        data->isVideo = true;
        data->fileType = NembrixFileType::Video;
    } else {
        data->isImage = true;
        data->fileType = NembrixFileType::Image;
        data->needCompress = needCompressImage(path);
        data->icon = converFromImage(path);
    }
    return data;
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createLocalFileData(const QString &path)
{
    auto data = localData(path);
    // One call does two things: it returns the icon's resource and writes the file's kind into
    // data->fileType through the reference.
    data->icon = converFromSvg(suffixToImage(QFileInfo(path).suffix(), data->fileType), QSize(IconSide, IconSide));
    return data;
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createCloudImageData(quint64 originId,
                                                                                    const QString &fileName,
                                                                                    double sizeKiB)
{
    auto data = cloudData(originId, fileName, sizeKiB);
    data->isImage = true;
    data->fileType = NembrixFileType::Image;
    return data;
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createCloudVideoData(quint64 originId,
                                                                                    const QString &fileName,
                                                                                    double sizeKiB)
{
    auto data = cloudData(originId, fileName, sizeKiB);
    data->isVideo = true;
    data->fileType = NembrixFileType::Video;
    return data;
}

QSharedPointer<ClusterNoticAttachData> ClusterNoticAttachData::createCloudFileData(quint64 originId,
                                                                                   const QString &fileName,
                                                                                   double sizeKiB,
                                                                                   bool supportTransform)
{
    auto data = cloudData(originId, fileName, sizeKiB);
    // Only the text of the name is taken apart; no such file needs to exist on this computer.
    const QFileInfo info(fileName);
    data->icon = converFromSvg(suffixToImage(info.suffix(), data->fileType), QSize(IconSide, IconSide));
    data->baseName = info.completeBaseName();
    data->supportTransform = supportTransform;
    return data;
}

// ---- Icons ----

QPixmap ClusterNoticAttachData::converFromSvg(const QString &resource, const QSize &size)
{
    if (size.isEmpty())
        return QPixmap();
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted, so the drawing is
        // complete by then.
        QPainter painter(&image);
        KivChat::renderSvg(&painter, resource, QRectF(0, 0, size.width(), size.height()));
    }
    return QPixmap::fromImage(image);
}

QPixmap ClusterNoticAttachData::converFromImage(const QString &path)
{
    const QPixmap pixmap = readLocalImage(path);
    if (pixmap.isNull())
        return QPixmap();
    return converFromImage(pixmap.toImage());
}

QPixmap ClusterNoticAttachData::converFromImage(const QImage &image)
{
    if (image.isNull())
        return QPixmap();
    // A 400 x 300 picture gives side 300, x 50 and y 0: 50 pixels are cut off left and right. The
    // square is not scaled down to the icon size.
    const int side = qMin(image.width(), image.height());
    const int x = qMax(0, (image.width() - side) / 2);
    const int y = qMax(0, (image.height() - side) / 2);
    return QPixmap::fromImage(image.copy(x, y, side, side));
}

QPixmap ClusterNoticAttachData::converFromVideo(const QString &path)
{
    Q_UNUSED(path)
    return QPixmap();
}

QString ClusterNoticAttachData::suffixToImage(const QString &suffix, NembrixFileType &type)
{
    const FileGroup group = KivChat::fileGroup(suffix);
    switch (group) {
    case FileGroup::Video:
    // Audio shares the video kind but keeps the icon of its own group, as the icon is looked up by
    // group below.
    case FileGroup::Audio:
        type = NembrixFileType::Video;
        break;
    case FileGroup::Image:
        type = NembrixFileType::Image;
        break;
    case FileGroup::Other:
        type = NembrixFileType::Unknown;
        break;
    // Every group not named above, text included, counts as a document.
    default:
        type = NembrixFileType::Document;
        break;
    }
    return KivChat::fileGroupIcon(group);
}

bool ClusterNoticAttachData::isKivText(const QString &suffix)
{
    return KivChat::fileGroup(suffix) == FileGroup::Text;
}

// ---- Compression ----

bool ClusterNoticAttachData::needCompressImage(const QString &path)
{
    // The reader can usually tell the size without decoding the pixels; the whole picture is
    // loaded only when it cannot.
    QSize size = QImageReader(path).size();
    if (!size.isValid())
        size = KivUtils::loadFromPath(path).size();
    const int w = size.width();
    const int h = size.height();
    if (w < 1 || h < 1)
        return false;
    if (w <= CompressSide && h <= CompressSide)
        return false;
    if (w > CompressSide && h > CompressSide)
        return true;
    // Only one side is too long here. 3000 x 1500 has ratio 2 and is compressed; 4000 x 1000 has
    // ratio 4 and 1000 x 3000 about 0.33, so long strips are uploaded as they are.
    const double ratio = double(w) / double(h);
    return ratio > MinRatio && ratio < MaxRatio;
}

QString ClusterNoticAttachData::saveCompressImageDir()
{
    const QPixmap pixmap = readLocalImage(localPath);
    if (pixmap.isNull())
        return QString();
    // A second call returns an empty path, not the first one, so the caller must keep the path it
    // got. destoruCompressImageDir makes a new copy possible.
    if (compressDir)
        return QString(); // one copy per record
    compressDir = std::make_unique<QTemporaryDir>();
    if (!compressDir->isValid()) {
        qWarning() << "no temporary folder for a compressed notice picture:" << compressDir->errorString();
        // An unusable folder is dropped at once, otherwise the check above would block a later
        // attempt.
        compressDir.reset();
        return QString();
    }
    // Only the name's last part: a name from elsewhere must not lead out of the folder.
    const QString name = QFileInfo(fileName).fileName();
    const QString path = compressDir->path() + QLatin1Char('/') + name;
    // The picture format follows from the name's suffix, so a suffix Qt cannot write fails here.
    // The reset below then removes the folder with anything half written.
    if (name.isEmpty() || !pixmap.save(path)) {
        qWarning() << "the compressed notice picture cannot be written, name length" << name.size();
        compressDir.reset();
        return QString();
    }
    return path;
}

void ClusterNoticAttachData::destoruCompressImageDir()
{
    // Deleting the QTemporaryDir removes the folder and the copy in it, so the path handed out
    // earlier is dead afterwards.
    compressDir.reset();
}

void ClusterNoticAttachData::fillAliasDefIcon()
{
    // suffixToImage insists on writing a kind; a local takes it so that the record's own fileType
    // stays unchanged.
    NembrixFileType ignored = fileType;
    icon = converFromSvg(suffixToImage(AliasIconSuffix, ignored), AliasIconSize);
}
