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

} // namespace KivEngine
