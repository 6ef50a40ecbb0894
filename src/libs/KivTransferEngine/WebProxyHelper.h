#pragma once

#include "kivtransferengine_export.h"

#include "WebProxyEngine.h"

#include <QMap>
#include <QString>
#include <QVector>

namespace KivEngine {

// Signatures and helpers of the service's web proxy.
class KIVTRANSFERENGINE_EXPORT WebProxyHelper
{
public:
    // The signature of a web page's parameters, as hex text: the pairs in key order, signed with
    // the key of the "Web/SignKey" setting.
    static QString getSignKey(const QMap<QString, QString> &params);

    // What the service's requests carry to say where the user started them: the client and
    // its version, as compact JSON.
    static QString getTrackJson();
    // A list of students as the service reads it: a compact JSON array of objects with
    // "nickname", "telephone" and "uid" (decimal text), in order; "[]" for none.
    static QString makeJson(const QVector<WebProxyEngine::_tagCourseStudentInfo> &students);
};

} // namespace KivEngine
