#pragma once

#include "kivchat_export.h"

#include "notices/ClusterNoticAttachData.h"

#include <KivUtils/ResponsePod.h>

#include <QImage>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class ClusterNoticAttachVideoCapter;
class FileDownloader;
class QPainter;
class QPropertyAnimation;

// The behaviour of one attachment of a class notice, under the two views (tile and card): it
// drives its record through its statuses. A local file uploads (a large image as its
// compressed copy, a video showing its first frame meanwhile) and then converts on the server
// or settles; a cloud pick converts; a record read from a notice asks for its file infos; a
// preview picture is downloaded into the record's square icon. A click on the body opens the
// attachment or says why it cannot; the file card's download icon saves the source file through
// the save dialog and the host's transfer list; a failed upload retries with a new task.
class KIVCHAT_EXPORT ClusterNoticAttachItemBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int transRotate READ getTransRotate WRITE setTransRotate)
public:
    using AttachData = QSharedPointer<ClusterNoticAttachData>;

    explicit ClusterNoticAttachItemBase(QWidget *parent = nullptr);
    ~ClusterNoticAttachItemBase() override;

    void setFileData(AttachData data);
    AttachData getFileData() const { return fileData; }
    void setPopupWidget(QWidget *widget) { popupWidget = widget; }
    // Moves the record on from its status; links and records from LoadingPreview on are left.
    void processItemData();

    int getTransRotate() const { return transRotate; }
    void setTransRotate(int angle);
    void startTransAnimation();
    void stopTransAnimation();
    bool isTransAnimating() const;

    // The upload percentage, 0 to 100.
    int uploadProgress() const { return progress; }
    QString uploadTask() const { return uploadTaskId; }

signals:
    void clickedCloseThis();
    void needLoopFileTransformStatus();
    void needGetFileInfos();
    void clickedItem(QSharedPointer<ClusterNoticAttachData> data);
    void previewItem(QSharedPointer<ClusterNoticAttachData> data);
    void previewItemError(QSharedPointer<ClusterNoticAttachData> data, QString text, bool isToast = true);
    void clickedDownloadFile();
    void clickedReupload();
    void signalUploadCosSuccessProcess(HandlerParam pod);

protected:
    // The views' shared drawing: the upload ring (a track 4 px wide with the green arc growing
    // clockwise from twelve o'clock).
    static void drawProgressRing(QPainter *painter, const QRect &ring, const QColor &track, int percent);
    // A view's fixed size, with the pointer followed and the arrow cursor.
    void setUpView(const QSize &size);
    // Statuses from Uploaded on: the file is in cloud storage.
    bool isInCloud() const;

    void uploadCosSuccessProcess(QSharedPointer<ResponsePod> pod);
    void startDownloadImage(const QString &url);
    void startGetVideoCapter();
    // The service's answer to a source-file request: the save dialog, then the download handed
    // to the host's transfer list. A failed answer, or one without the file's path, does nothing.
    void handleDownloadSourceFile(QSharedPointer<ResponsePod> pod);

    AttachData fileData;
    QString uploadTaskId;
    int progress = 0;
    int transRotate = 0;

private slots:
    void onUploadStatus(QString taskId, int status, QString errorMsg);
    void onUploadProgress(QString taskId, qlonglong bytesSent, qlonglong bytesTotal);
    void onDownloadFinished();
    void onDownloadError(int errorCode, QString errorString);
    void onRecvFrameImage(QImage image);
    void onClickedItem(QSharedPointer<ClusterNoticAttachData> pItem);
    void onClickedReupload();
    // Asks the service where the source file lies (handleDownloadSourceFile takes the answer).
    void onClickedDownloadFile();
    void onUploadCosSuccessProcess(HandlerParam pod);

private:
    void startUpload();
    // Settled, or the conversion started, after an upload or for a cloud pick.
    void convertOrSettle();
    // The preview at webBaseUrl + "/" + path, or Settled (with an alias's default icon) without one.
    void loadPreview(const QString &path, const QString &address);
    void openLink() const;

    FileDownloader *downloader = nullptr;
    ClusterNoticAttachVideoCapter *videoCapter = nullptr;
    QWidget *popupWidget = nullptr;
    QPropertyAnimation *transAnimation = nullptr;
};
