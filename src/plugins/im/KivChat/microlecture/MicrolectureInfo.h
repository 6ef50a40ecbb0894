#pragma once

#include "kivchat_export.h"

#include <QPixmap>
#include <QString>
#include <QtGlobal>

// One micro-lecture as the store keeps it: a draft, or a release being uploaded or whose
// upload failed. Always held as std::shared_ptr<MicrolectureInfo>.
struct KIVCHAT_EXPORT MicrolectureInfo
{
    // Upload states.
    enum UploadStatus : int {
        Uploading = 1,
        Uploaded = 2,
        UploadFailed = 3
    };

    int id = 0; // local row id
    int myAdmin = 1;
    quint64 microlectureId = 0; // the service's id
    quint64 collectionId = 0;   // 0: in no collection
    int duration = 0;
    int isPublic = 1;
    int isVideoPage = 0;
    int isEdit = 0;
    int uploadStatus = Uploading;
    int isNewRecord = 0; // still to be added to the upload list
    int isAgree = 1;
    double uploadProgress = 0.0; // percent
    quint64 createTime = 0;      // seconds
    QString name;
    QString brief;
    QString taskId;
    QString coverUrl;
    QString playUrl;
    QString failReason;
    QString kivdbFilePath;
    QString videoPath;
    QString collectionName;
    QPixmap cover;
};
