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

} // namespace KivEngine
