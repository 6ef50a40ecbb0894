/*
 * Hands the view to GlobalWebBridge and keeps the origin and a replaceable course id.
 */
#include "CloudDiskBridge.h"

CloudDiskBridge::CloudDiskBridge(KivWebView *view, int fromType, QObject *parent)
    : GlobalWebBridge(view, parent)
    , m_fromType(fromType)
{
}

void CloudDiskBridge::resetCourseId(quint64 courseId)
{
    m_courseId = courseId;
}
