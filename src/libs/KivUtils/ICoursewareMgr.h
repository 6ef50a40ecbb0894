#pragma once

#include "kivutils_export.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// The host's courseware manager (file previews), found in the host's object pool.
class QWidget;

class KIVUTILS_EXPORT ICoursewareMgr : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the preview of a file on the server: its share id and sharer, its name, its local
    // copy (may be empty), and the content and extra texts of its message.
    virtual void previewFile(quint64 shareId, quint64 shareUid, const QString &fileName, const QString &localPath,
                             const QString &content, const QString &extra) = 0;
    // Closes the preview of a shared file, if one is open, telling the user why.
    virtual void closePreview(quint64 shareId, quint64 shareUid, const QString &tip) = 0;
    // Opens the viewer of a cloud file (a notice's video, document or audio file) over window.
    virtual void previewNoticeAttachment(quint64 originId, const QString &fileName, QWidget *window) = 0;
    // Opens the image viewer on the cloud images (id, name) at index, over window.
    virtual void previewNoticeImages(const QList<QPair<quint64, QString>> &images, int index, QWidget *window) = 0;
};
