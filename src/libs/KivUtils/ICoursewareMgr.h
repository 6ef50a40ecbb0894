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

    // Closes the preview of a shared file, if one is open, telling the user why.
    virtual void closePreview(quint64 shareId, quint64 shareUid, const QString &tip) = 0;
};
