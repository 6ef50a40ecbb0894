#pragma once

#include "kivcommon_export.h"

#include <KivWebControl/GlobalWebBridge.h>

// The host's bridge "cloudDisk" of the cloud-disk pages. The stand-in keeps the course it was
// given and where it was made from.
class KIVCOMMON_EXPORT CloudDiskBridge : public GlobalWebBridge
{
    Q_OBJECT
public:
    CloudDiskBridge(KivWebView *view, int fromType, QObject *parent);

    void resetCourseId(quint64 courseId);
    quint64 courseId() const { return m_courseId; }
    int fromType() const { return m_fromType; }

private:
    int m_fromType;
    quint64 m_courseId = 0;
};
