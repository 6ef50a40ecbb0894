#pragma once

#include "kivutils_export.h"

#include <QObject>
#include <QString>

// The host's courseware manager (file previews), found in the host's object pool.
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
};
