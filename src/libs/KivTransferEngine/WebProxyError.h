#pragma once

#include "kivtransferengine_export.h"

#include <QString>

#include <KivUtils/ResponsePod.h>

namespace KivEngine {

// Texts for the errors of the service's web proxy (uploads, downloads, shares).
class KIVTRANSFERENGINE_EXPORT WebProxyError
{
public:
    // What the user is told about a failed transfer: the network error first, else the
    // service's error number.
    static QString convertGeneralError(int networkError, int errorNo);
    // What the user is told about a class-notice request the service refused.
    static QString convertClusterNoticeError(int networkError, int errorNo);
    // The same for a reply of the host's HTTP manager: its transfer error, else its errno (a
    // null reply counts as a failed transfer).
    static QString convertResponseError(const HandlerParam &reply);
};

} // namespace KivEngine
