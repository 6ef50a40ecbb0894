#pragma once

#include "kivtransferengine_export.h"

#include <QMap>
#include <QString>

namespace KivEngine {

// Signatures and helpers of the service's web proxy.
class KIVTRANSFERENGINE_EXPORT WebProxyHelper
{
public:
    // The signature of a web page's parameters, as hex text: the pairs in key order, signed with
    // the key of the "Web/SignKey" setting.
    static QString getSignKey(const QMap<QString, QString> &params);
};

} // namespace KivEngine
