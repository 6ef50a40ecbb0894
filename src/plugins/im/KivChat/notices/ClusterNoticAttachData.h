#pragma once

#include "kivchat_export.h"

#include "common/NembrixFileType.h"

#include <QMetaType>
#include <QPixmap>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <memory>

class QImage;
class QTemporaryDir;

// One attachment of a class notice, from the moment the user picks it (or it is read from a
// published notice) through upload, conversion on the server and preview, until it is written
// into the notice's "files" text. Records are shared (QSharedPointer), never copied in use: the
// manager's list and one attachment item hold each. A record owns the temporary folder of its
// compressed copy; a copy of the record never takes the folder over.
struct KIVCHAT_EXPORT ClusterNoticAttachData
{
    // The processing state in status; 2 is never used.
    enum Status : int {
        New = 0,
        InfoRequested = 1,
        InfoReceived = 3,
        Uploading = 4,
        UploadFailed = 5,
        Uploaded = 6,
        Converting = 7,
        Converted = 8,
        ConvertFailed = 9,
        LoadingPreview = 10,
        PreviewFailed = 11,
        Settled = 12 // nothing more happens to the record
    };

    ClusterNoticAttachData();
    ~ClusterNoticAttachData();
    ClusterNoticAttachData(const ClusterNoticAttachData &other);
    ClusterNoticAttachData(ClusterNoticAttachData &&other) noexcept;
    ClusterNoticAttachData &operator=(const ClusterNoticAttachData &other);
    ClusterNoticAttachData &operator=(ClusterNoticAttachData &&other) noexcept;

    // ---- Factories: a new record, its other fields at their defaults ----
    static QSharedPointer<ClusterNoticAttachData> createLinkData(const QString &title, const QString &address);
    static QSharedPointer<ClusterNoticAttachData> createLocalImageData(const QString &path, bool isVideo);
    static QSharedPointer<ClusterNoticAttachData> createLocalFileData(const QString &path);
    // Cloud files come with their size in KiB, stored in bytes.
    static QSharedPointer<ClusterNoticAttachData> createCloudImageData(quint64 originId, const QString &fileName,
                                                                       double sizeKiB);
    static QSharedPointer<ClusterNoticAttachData> createCloudVideoData(quint64 originId, const QString &fileName,
                                                                       double sizeKiB);
    static QSharedPointer<ClusterNoticAttachData> createCloudFileData(quint64 originId, const QString &fileName,
                                                                      double sizeKiB, bool supportTransform);

    // A size in KiB (from peers and the service) in whole bytes; what is not a size is 0.
    static double bytesOfKiB(double sizeKiB);

    // ---- Icons ----
    // The SVG resource rendered at size on transparency.
    static QPixmap converFromSvg(const QString &resource, const QSize &size);
    // The centred square of the picture; null when it cannot be read.
    static QPixmap converFromImage(const QString &path);
    static QPixmap converFromImage(const QImage &image);
    // Always null: a video's picture is its first frame, captured elsewhere.
    static QPixmap converFromVideo(const QString &path);
    // The icon resource of a suffix, compared exactly ("JPG" is not "jpg"), and its kind.
    static QString suffixToImage(const QString &suffix, KivChat::NembrixFileType &type);
    // Text and source-code suffixes, compared exactly.
    static bool isKivText(const QString &suffix);

    // ---- Compression ----
    // Whether a local image is uploaded as a smaller copy: when both sides pass 1920 pixels, or
    // one does and the sides' ratio lies strictly between 0.4 and 2.5. No for an unreadable file.
    static bool needCompressImage(const QString &path);
    // Writes the compressed copy of the local image into a new temporary folder and returns its
    // path; empty when no copy was made (unreadable, or a copy is held already).
    QString saveCompressImageDir();
    // Removes the folder of the compressed copy, if one is held.
    void destoruCompressImageDir();
    // The default icon of an alias without a preview.
    void fillAliasDefIcon();

    QString fileName; // with its suffix
    QString baseName; // the title without suffix
    double fileSize = 0; // bytes
    QString localPath; // the file to upload; for cloud files the server's path of it
    quint64 originId = 0; // the file's id in cloud storage; 0 until known
    QPixmap icon;
    int status = New;
    bool isLink = false;
    QString linkTitle;
    QString linkAddress;
    bool isImage = false;
    bool isVideo = false;
    bool isCloud = false; // in cloud storage already: nothing to upload
    QString previewUrl; // server-relative, from the file infos
    QString previewImgUrl; // server-relative, from a finished conversion
    int fetchMode = 0; // 0 added in this editor; 1 read from a notice to show; 2 to edit
    bool moderationState = false; // barred by content moderation
    bool alias = false;
    bool isDel = false; // the file no longer exists
    bool needCompress = false;
    std::unique_ptr<QTemporaryDir> compressDir; // the folder of the compressed copy
    bool supportTransform = true; // the server converts the file for preview
    KivChat::NembrixFileType fileType = KivChat::NembrixFileType::Document;

private:
    void copyFields(const ClusterNoticAttachData &other);
};

// The manager's signals carry the shared record, also queued.
Q_DECLARE_METATYPE(QSharedPointer<ClusterNoticAttachData>)
