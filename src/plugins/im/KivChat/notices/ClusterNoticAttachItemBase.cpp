/*
 * Holds the behaviour the attachment cards share: it moves a record through upload, conversion and
 * preview loading, and handles opening, retrying and saving. processItemData looks at the record's
 * status and starts the next step; it runs when a record is set, after an upload reply and on a
 * retry. Replies arrive later through signals, and their handlers check the task id or the status
 * before touching the record. File information and conversion state are requested by signal and
 * not fetched here. The record is shared, so a status written here is seen by its other holders.
 */
#include "notices/ClusterNoticAttachItemBase.h"

#include "notices/ClusterNoticAttachVideoCapter.h"

#include "common/SaveAsPath.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/FileDownloader.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/ICoursewareMgr.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivUtils.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QUrl>
#include <QtDebug>

namespace {

using Status = ClusterNoticAttachData::Status;

constexpr int TurnMs = 1000;
const QString SourceFilePath = QStringLiteral("/cloudspace/api/appendix/downloadSourceFile");

QString webBase()
{
    return KivEngine::CoreEngine::instance()->webBaseUrl();
}

} // namespace

ClusterNoticAttachItemBase::ClusterNoticAttachItemBase(QWidget *parent)
    : QWidget(parent)
{
    // A queued connection has to copy its arguments, which Qt can do only for registered types;
    // the upload reply passes through a signal as HandlerParam.
    qRegisterMetaType<HandlerParam>("HandlerParam");
    FileUploadManager *uploads = FileUploadManager::instance();
    // The manager is one shared instance, so each item hears the reports of all uploads. The slots
    // pick out their own by task id.
    connect(uploads, &FileUploadManager::uploadStatus, this, &ClusterNoticAttachItemBase::onUploadStatus);
    connect(uploads, &FileUploadManager::uploadProgress, this, &ClusterNoticAttachItemBase::onUploadProgress);
    // The derived cards only emit the click signals; the work behind them is done here.
    connect(this, &ClusterNoticAttachItemBase::clickedItem, this, &ClusterNoticAttachItemBase::onClickedItem);
    connect(this, &ClusterNoticAttachItemBase::clickedReupload, this, &ClusterNoticAttachItemBase::onClickedReupload);
    connect(this, &ClusterNoticAttachItemBase::clickedDownloadFile, this,
            &ClusterNoticAttachItemBase::onClickedDownloadFile);
    // The upload's reply comes from the transfer library's thread: queued into this one.
    connect(this, &ClusterNoticAttachItemBase::signalUploadCosSuccessProcess, this,
            &ClusterNoticAttachItemBase::onUploadCosSuccessProcess);
    GlobalStyle::getInstance()->applyCurrentStyle(this, QStringLiteral("QWidget_NormalWhiteBg_NoneBorder2"), false);
    // Writes the angle through the named property, so setTransRotate runs at each step and
    // repaints the card.
    transAnimation = new QPropertyAnimation(this, "transRotate", this);
    transAnimation->setStartValue(0);
    transAnimation->setEndValue(360);
    transAnimation->setDuration(TurnMs);
    // A loop count of -1 repeats until stopped. As 0 and 360 degrees look the same, the turn has
    // no visible jump.
    transAnimation->setLoopCount(-1);
}

ClusterNoticAttachItemBase::~ClusterNoticAttachItemBase() = default;

// Stores the record and starts its next step at once, so signals can be emitted and an upload
// begun inside this call. A null record is accepted: the card then paints no content.
void ClusterNoticAttachItemBase::setFileData(AttachData data)
{
    fileData = std::move(data);
    if (fileData)
        setAccessibleName(fileData->isLink ? fileData->linkTitle : fileData->fileName);
    processItemData();
    update();
}

void ClusterNoticAttachItemBase::setTransRotate(int angle)
{
    transRotate = angle;
    update();
}

void ClusterNoticAttachItemBase::startTransAnimation()
{
    transAnimation->start();
}

void ClusterNoticAttachItemBase::stopTransAnimation()
{
    transAnimation->stop();
}

bool ClusterNoticAttachItemBase::isTransAnimating() const
{
    return transAnimation->state() == QAbstractAnimation::Running;
}

// Takes the step that belongs to the current status. A link has nothing to upload or convert, so
// it is left alone, as is a status outside New to ConvertFailed. The range check relies on the
// order of the Status values.
void ClusterNoticAttachItemBase::processItemData()
{
    if (!fileData || fileData->isLink || fileData->status < Status::New || fileData->status > Status::ConvertFailed)
        return;
    ClusterNoticAttachData &data = *fileData;
    switch (data.status) {
    case Status::New:
        // Only a record with fetchMode 0 is handled from here; another mode first needs its file
        // information. A file already in the cloud skips the upload and goes straight to the
        // conversion decision.
        if (data.fetchMode != 0) {
            emit needGetFileInfos();
        } else if (data.isCloud) {
            convertOrSettle();
        } else {
            startUpload();
        }
        break;
    case Status::InfoReceived:
        // Only an image or video that exists and is not moderated gets a preview; the rest is
        // finished here.
        if ((!data.isImage && !data.isVideo) || data.isDel || data.moderationState) {
            data.status = Status::Settled;
            break;
        }
        // A record read from a notice holds the server's path of the file in localPath.
        loadPreview(data.previewUrl, data.alias ? webBase() + QLatin1Char('/') + data.previewUrl
                                                : webBase() + QLatin1Char('/') + data.localPath + data.previewUrl);
        break;
    case Status::Uploaded:
        convertOrSettle();
        break;
    case Status::Converting:
        // Resumes the turning for a record that was already converting when it was set. The
        // request to follow the conversion comes from convertOrSettle, not from here.
        if (!isTransAnimating())
            startTransAnimation();
        break;
    case Status::Converted:
        stopTransAnimation();
        if (!data.isImage && !data.isVideo) {
            data.status = Status::Settled;
            break;
        }
        // After a conversion the picture is named by previewImgUrl, while a record read with its
        // information uses previewUrl.
        loadPreview(data.previewImgUrl, webBase() + QLatin1Char('/') + data.previewImgUrl);
        break;
    case Status::ConvertFailed:
        stopTransAnimation();
        break;
    default:
        break; // InfoRequested, Uploading, UploadFailed: the answer is awaited
    }
}

// Decides what follows once the file is in the cloud. A type that cannot be converted is finished;
// otherwise the record waits in Converting.
void ClusterNoticAttachItemBase::convertOrSettle()
{
    if (!fileData->supportTransform) {
        fileData->status = Status::Settled;
        return;
    }
    // Set before the signal, because a directly connected listener runs inside the emit and should
    // already find the new status.
    fileData->status = Status::Converting;
    startTransAnimation();
    emit needLoopFileTransformStatus();
}

// The path is passed beside the full address because the address is never empty: it starts with
// the web base even when there is no preview. Without a path the record settles at once, an alias
// with its default icon.
void ClusterNoticAttachItemBase::loadPreview(const QString &path, const QString &address)
{
    fileData->status = Status::LoadingPreview;
    if (path.isEmpty()) {
        if (fileData->alias)
            fileData->fillAliasDefIcon();
        fileData->status = Status::Settled;
        return;
    }
    startDownloadImage(address);
}

void ClusterNoticAttachItemBase::startUpload()
{
    ClusterNoticAttachData &data = *fileData;
    data.status = Status::Uploading;
    QString path = data.localPath;
    // Takes a frame from the local file as the picture, independently of the upload.
    if (data.isVideo)
        startGetVideoCapter();
    if (data.isImage && data.needCompress) {
        // Each attempt sends a copy of its own: one an earlier attempt left would make the
        // record refuse a new copy, and the large original would go instead.
        data.destoruCompressImageDir();
        const QString compressed = data.saveCompressImageDir();
        // If no compressed copy could be made, the original file is sent.
        if (!compressed.isEmpty())
            path = compressed;
    }
    const QPointer<ClusterNoticAttachItemBase> self(this);
    // The task's id, known once the request returns: a late reply of an upload that was
    // retried since belongs to no one.
    const auto task = QSharedPointer<QString>::create();
    // The manager's reply and its status reports are separate channels: this callback brings the
    // result, while onUploadStatus can report a failure first.
    const bool started = FileUploadManager::instance()->requestUploadNoticAttachFile(
        uploadTaskId, path, QSharedPointer<MessengerIdPod>(),
        [self, task](QSharedPointer<ResponsePod> reply) {
            // Called on the transfer library's thread: the item is only looked at on the GUI
            // thread, and a reply for an item gone is dropped.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, task, reply]() {
                // This runs queued on the GUI thread, so startUpload has returned and filled in
                // the task id by then. If upload A failed and a retry became B, a late reply still
                // carries A, differs from uploadTaskId and is dropped.
                if (self && *task == self->uploadTaskId)
                    self->uploadCosSuccessProcess(reply);
            });
        },
        QSharedPointer<CosUploadPathPrefixPod>::create(QStringLiteral("01"), 6, false));
    if (!started) {
        // No task means no report ever: the notice would wait for ever.
        qWarning() << "notice attachment upload not started, path length" << path.size();
        // With an empty id, onUploadStatus and onUploadProgress ignore further reports.
        uploadTaskId.clear();
        data.status = Status::UploadFailed;
        if (data.needCompress)
            data.destoruCompressImageDir();
        return;
    }
    *task = uploadTaskId;
}

void ClusterNoticAttachItemBase::uploadCosSuccessProcess(QSharedPointer<ResponsePod> pod)
{
    emit signalUploadCosSuccessProcess(pod);
}

// Applies the upload's result to the record and continues with the next step. It counts as a
// success only if the request went through, the service's error number is 1 and the data is not
// empty.
void ClusterNoticAttachItemBase::onUploadCosSuccessProcess(HandlerParam pod)
{
    if (!fileData || !pod)
        return;
    ClusterNoticAttachData &data = *fileData;
    // A failure reported earlier by onUploadStatus has already ended this upload, so a later reply
    // must not change the record again.
    if (data.status != Status::Uploading) {
        qInfo() << "notice attachment: an upload reply for a record no longer uploading, status" << data.status;
        return;
    }
    const QJsonObject result = pod->getDataJsonObject();
    if (!pod->isOk() || pod->pareseErrorNo() != 1 || result.isEmpty()) {
        // A success without the file's id would leave the notice waiting for ever.
        qWarning() << "notice attachment upload failed, network" << pod->networkError() << "errno"
                   << pod->pareseErrorNo() << "data keys" << result.size();
        data.status = Status::UploadFailed;
    } else {
        data.status = Status::Uploaded;
        // Going through QVariant accepts the id both as a JSON number and as a string.
        data.originId = result.value(QStringLiteral("originId")).toVariant().toULongLong();
        // A missing field reads as false, so the record settles without a conversion.
        data.supportTransform = result.value(QStringLiteral("supportTransform")).toBool();
    }
    // The temporary copy is of no use after either result; a retry makes a new one.
    if (data.needCompress)
        data.destoruCompressImageDir();
    // Uploaded leads on to conversion or to the finished state; after UploadFailed this does
    // nothing, and the card waits for a retry.
    processItemData();
    update();
}

void ClusterNoticAttachItemBase::onUploadStatus(QString taskId, int status, QString errorMsg)
{
    if (taskId.isEmpty() || taskId != uploadTaskId || !fileData)
        return;
    qInfo() << "notice attachment upload" << taskId << "status" << status << "reason length" << errorMsg.size();
    // Only a running upload can fail, so a late report cannot undo a record that has moved on.
    if (status == FileUploadManager::Failed && fileData->status == Status::Uploading) {
        fileData->status = Status::UploadFailed;
        if (fileData->needCompress)
            fileData->destoruCompressImageDir();
    }
    update();
}

void ClusterNoticAttachItemBase::onUploadProgress(QString taskId, qlonglong bytesSent, qlonglong bytesTotal)
{
    if (taskId.isEmpty() || taskId != uploadTaskId)
        return;
    // No total yet gives 0; a report past its total gives the whole.
    progress = bytesTotal <= 0 ? 0 : qBound(0, int(bytesSent * 1.0 / bytesTotal * 100.0), 100);
    update();
}

void ClusterNoticAttachItemBase::startDownloadImage(const QString &url)
{
    // One downloader is kept and given a new address each time. Connecting only when it is created
    // keeps the slots from running twice for one download.
    if (!downloader) {
        downloader = new FileDownloader(QUrl(url), this);
        connect(downloader, &FileDownloader::finished, this, &ClusterNoticAttachItemBase::onDownloadFinished);
        connect(downloader, &FileDownloader::error, this, &ClusterNoticAttachItemBase::onDownloadError);
    }
    downloader->setTargetUrl(QUrl(url));
    downloader->download(QNetworkRequest::PreferNetwork);
}

void ClusterNoticAttachItemBase::onDownloadFinished()
{
    if (!fileData || !downloader)
        return;
    ClusterNoticAttachData &data = *fileData;
    // Set even when the data turns out not to be an image; the icon is then empty and the tile
    // paints a plain background.
    data.status = Status::Settled;
    // Mirrors the two callers of loadPreview: previewUrl if there is one, otherwise previewImgUrl.
    // The suffix serves as the format hint, so a name ending in .png gives png.
    const QString named = data.previewUrl.isEmpty() ? data.previewImgUrl : data.previewUrl;
    const QByteArray format = QFileInfo(named).suffix().toLatin1();
    const QByteArray bytes = downloader->downloadedData();
    QImage image = QImage::fromData(bytes, format.isEmpty() ? nullptr : format.constData());
    // The suffix is only a hint, so a failed decoding is tried again without it.
    if (image.isNull())
        image = QImage::fromData(bytes);
    data.icon = image.isNull() ? QPixmap() : ClusterNoticAttachData::converFromImage(image);
    update();
}

void ClusterNoticAttachItemBase::onDownloadError(int errorCode, QString errorString)
{
    if (!fileData)
        return;
    qInfo() << "notice attachment preview failed, error" << errorCode << "text length" << errorString.size()
            << "origin" << fileData->originId;
    fileData->status = Status::PreviewFailed;
    // An alias falls back to its default icon and counts as finished. Clearing both paths is what
    // makes the image tile draw that icon centred at its own size instead of stretched. A record
    // that is no alias stays in PreviewFailed.
    if (fileData->alias) {
        fileData->fillAliasDefIcon();
        fileData->previewUrl.clear();
        fileData->previewImgUrl.clear();
        fileData->status = Status::Settled;
    }
    update();
}

void ClusterNoticAttachItemBase::startGetVideoCapter()
{
    // Created on first use and kept, so a retry reuses it without connecting the slot again.
    if (!videoCapter) {
        videoCapter = new ClusterNoticAttachVideoCapter(this);
        connect(videoCapter, &ClusterNoticAttachVideoCapter::sendFrameImage, this,
                &ClusterNoticAttachItemBase::onRecvFrameImage);
    }
    videoCapter->setFile(fileData->localPath);
    videoCapter->play();
}

void ClusterNoticAttachItemBase::onRecvFrameImage(QImage image)
{
    if (image.isNull() || !videoCapter)
        return;
    // One usable frame is enough, so playing ends here. Empty frames were skipped above, which
    // lets the video run on until a real one arrives.
    videoCapter->stop();
    if (fileData)
        fileData->icon = ClusterNoticAttachData::converFromImage(image);
    update();
}

// Either explains why the item cannot be opened or opens it. The first matching reason wins, and a
// text that stays empty means there is none. UploadFailed is absent because the cards turn a click
// in that state into a retry.
void ClusterNoticAttachItemBase::onClickedItem(QSharedPointer<ClusterNoticAttachData> pItem)
{
    if (!pItem)
        return;
    const ClusterNoticAttachData &data = *pItem;
    QString text;
    bool isToast = true;
    if (data.status == Status::Uploading)
        text = tr("ID_Cluster_Notice_FileUploadingPleaseWait");
    else if (data.status == Status::Converting)
        text = tr("ID_Cluster_Notice_FileTransitionPleaseWait");
    else if (data.status == Status::ConvertFailed)
        text = tr("ID_WebProxyError_FileConversionFailed");
    else if (data.moderationState) {
        text = tr("ID_WebProxyError_ProhibitDisseminationAndDownload");
        // The only message not meant as a toast; the receiver of previewItemError gets this as its
        // last argument.
        isToast = false;
    } else if (data.isDel)
        text = tr("ID_File_NotExist");
    else if (data.fileType == KivChat::NembrixFileType::Unknown)
        text = tr("ID_datamgr_FileFormatNotSupport");
    // Links and images pass these checks too, so a link whose fileType is Unknown is refused
    // before openLink is reached.
    if (!text.isEmpty()) {
        emit previewItemError(pItem, text, isToast);
        return;
    }
    if (data.isLink) {
        openLink();
        return;
    }
    // Images are handed on by signal; other files, videos included, go to the courseware viewer by
    // their cloud id.
    if (data.isImage) {
        emit previewItem(pItem);
        return;
    }
    if (ICoursewareMgr *courseware = findPoolObject<ICoursewareMgr>())
        courseware->previewNoticeAttachment(data.originId, data.fileName, window());
    else
        qInfo() << "notice attachment: no courseware viewer to open origin" << data.originId;
}

void ClusterNoticAttachItemBase::openLink() const
{
    // fromUserInput completes an address typed without a scheme, so a bare host name becomes an
    // http address and passes the check below.
    const QUrl url = QUrl::fromUserInput(fileData->linkAddress.simplified());
    // A bare path or a file: address would run something on this machine.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning() << "notice link not opened, scheme" << scheme << "address length" << fileData->linkAddress.size();
        return;
    }
    QDesktopServices::openUrl(url);
}

// Asks the service where the source file lies; handleDownloadSourceFile continues with the answer,
// and nothing is saved before that.
void ClusterNoticAttachItemBase::onClickedDownloadFile()
{
    if (!fileData)
        return;
    const QMap<QString, QVariant> fields{
        {QStringLiteral("UID"), QString::number(KivEngine::CoreEngine::instance()->myUid())},
        {QStringLiteral("originId"), QString::number(fileData->originId)}};
    // The reply is dropped once the item is gone.
    KivHttpManager::noSetHeaderCommonPost(
        fields, [this](HandlerParam pod) { handleDownloadSourceFile(pod); }, SourceFilePath,
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false), {});
}

void ClusterNoticAttachItemBase::handleDownloadSourceFile(QSharedPointer<ResponsePod> pod)
{
    if (!pod || !fileData)
        return;
    // Both levels have to succeed: the request itself and the service's error number, which is 1
    // for success.
    if (!pod->isOk() || pod->pareseErrorNo() != 1) {
        qInfo() << "notice attachment source file refused, network" << pod->networkError() << "errno"
                << pod->pareseErrorNo() << "origin" << fileData->originId;
        return;
    }
    const QString filePath = pod->getDataJsonObject().value(QStringLiteral("filePath")).toString();
    if (filePath.isEmpty()) {
        // The service's base page is no file to save.
        qWarning() << "notice attachment source file: no path in the answer, origin" << fileData->originId;
        return;
    }
    const QString url = KivUtils::urlSplicing(webBase(), filePath);
    const QString uuid = KivUtils::createUuid();
    // The name comes from the service: never a path of its own.
    const QString path = KivChat::chooseSaveAsPath(parentWidget(), KivUtils::toPathEscaped(fileData->fileName));
    qInfo() << "Cluster Notic Attach File Save: path length" << path.size() << ", uuid" << uuid;
    // Without a chosen path no download is started.
    if (path.isEmpty())
        return;
    // The transfer is not done here: it is handed over through the shared state object's signal,
    // under the new uuid.
    emit FileTransferState::instance()->signalAddDownloadFile(url, path, uuid, 0, QString(), QString());
}

void ClusterNoticAttachItemBase::onClickedReupload()
{
    if (!fileData)
        return;
    // Going back to New sends the record through the same choice as at the start. A local file
    // gets a new upload with a new task id, which shuts out late replies of the old one.
    fileData->status = Status::New;
    processItemData();
    update();
}

// Paints a ring 4 pixels thick whose green part grows clockwise from the top. The painter's state
// is restored at the end.
void ClusterNoticAttachItemBase::drawProgressRing(QPainter *painter, const QRect &ring, const QColor &track,
                                                  int percent)
{
    painter->save();
    QPainterPath band;
    // The path's default odd-even rule leaves out the inner ellipse, so only the band between it
    // and the outer edge is painted.
    band.addRect(QRectF(ring));
    band.addEllipse(QRectF(ring.adjusted(4, 4, -4, -4)));
    // Intersecting keeps a clip the caller has set, such as the image tile's rounded corners.
    painter->setClipPath(band, Qt::IntersectClip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(track);
    painter->drawEllipse(ring);
    const int span = int(qBound(0, percent, 100) * 360 / 100.0);
    painter->setBrush(QColor(0x00, 0x92, 0x65));
    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. At 25 percent the
    // span is 90 and the start (450 - 90) % 360 = 0, so the pie runs from three o'clock up to
    // twelve. The end always stays at the top while the start moves back.
    painter->drawPie(ring, ((450 - span) % 360) * 16, span * 16);
    painter->restore();
}

bool ClusterNoticAttachItemBase::isInCloud() const
{
    // Relies on the order of the Status values: Uploaded and whatever follows it count as in the
    // cloud. A new value must be placed with that in mind.
    return fileData && fileData->status >= Status::Uploaded;
}

void ClusterNoticAttachItemBase::setUpView(const QSize &size)
{
    setFixedSize(size);
    // Without tracking, move events come only while a button is held, and the cards could not
    // change the cursor on hovering.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}
