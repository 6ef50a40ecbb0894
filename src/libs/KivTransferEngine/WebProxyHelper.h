#pragma once

#include "kivtransferengine_export.h"

#include <QMap>
#include <QString>
#include <QVector>

namespace KivEngine {

// A user to be added as a student of a class.
struct _tagCourseStudentInfo
{
    QString nickname;
    QString telephone;
    quint64 uid = 0;
};

// Signatures and helpers of the service's web proxy.
class KIVTRANSFERENGINE_EXPORT WebProxyHelper
{
public:
    // The signature of a web page's parameters, as hex text: the pairs in key order, signed with
    // the key of the "Web/SignKey" setting.
    static QString getSignKey(const QMap<QString, QString> &params);
    // The students as the service takes them: a compact JSON array of objects with "nickname",
    // "telephone" and "uid" (a decimal text, so that no digit of a 64-bit id is lost).
    static QString makeJson(const QVector<_tagCourseStudentInfo> &students);
};

} // namespace KivEngine
