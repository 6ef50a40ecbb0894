#include "WebProxyError.h"

#include <QCoreApplication>

namespace KivEngine {

QString WebProxyError::convertGeneralError(int networkError, int errorNo)
{
    if (networkError != 0)
        return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_Network").arg(networkError);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_General").arg(errorNo);
}

QString WebProxyError::convertClusterNoticeError(int networkError, int errorNo)
{
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_ClusterNotice").arg(errorNo);
}

QString WebProxyError::convertResponseError(const HandlerParam &reply)
{
    if (!reply)
        return convertGeneralError(-1, 0);
    return convertGeneralError(reply->networkError(), reply->pareseErrorNo());
}

QString WebProxyError::translateCloudError(int errorNo)
{
    switch (errorNo) {
    case CloudNetworkError:
        return QCoreApplication::translate("WebProxyError", "ID_CloudError_Network");
    case CloudSpaceFull:
        return QCoreApplication::translate("WebProxyError", "ID_CloudError_SpaceFull");
    case CloudFileTooLarge:
        return QCoreApplication::translate("WebProxyError", "ID_CloudError_FileTooLarge");
    case CloudFileMissing:
        return QCoreApplication::translate("WebProxyError", "ID_CloudError_FileMissing");
    case CloudNoPermission:
        return QCoreApplication::translate("WebProxyError", "ID_CloudError_NoPermission");
    default:
        return QString();
    }
}

QString WebProxyError::convertGetOpenCourseInfoError(int networkError, int errorNo)
{
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    switch (errorNo) {
    case OpenCourseNotOpen:
        return QCoreApplication::translate("WebProxyError", "ID_OpenCourseError_NotOpen");
    case OpenCourseDissolved:
        return QCoreApplication::translate("WebProxyError", "ID_OpenCourseError_Dissolved");
    case OpenCourseLinkOnly:
        return QCoreApplication::translate("WebProxyError", "ID_OpenCourseError_LinkOnly");
    case OpenCourseOtherSchool:
        return QCoreApplication::translate("WebProxyError", "ID_OpenCourseError_OtherSchool");
    default:
        return convertGeneralError(networkError, errorNo);
    }
}

} // namespace KivEngine
