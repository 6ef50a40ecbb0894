/*
 * Turns a transport code and the service's error number into translated text for the user. Most
 * converters follow one path: a nonzero networkError goes to convertGeneralError, and only with a
 * working transport is errorNo looked at, either put into a text of their own or matched against
 * known cases. Apart from these, a counter per source keeps the number of reported web errors for
 * the life of the process.
 */
#include "WebProxyError.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace KivEngine {

// The transport code outranks errorNo, which is used only when networkError is 0. The number
// replaces %1 in the translation; the ID itself has no such place, so each translation has to
// supply it.
QString WebProxyError::convertGeneralError(int networkError, int errorNo)
{
    // The service answered that it has no such address or item: the network is fine.
    if (networkError == HttpNotFound || networkError == HttpGone)
        return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_NotFound").arg(networkError);
    // Must come after the not-found test, since those codes are nonzero too and would get the
    // network text.
    if (networkError != 0)
        return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_Network").arg(networkError);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_General").arg(errorNo);
}

QString WebProxyError::convertClusterNoticeError(int networkError, int errorNo)
{
    // With a nonzero networkError the general text ignores errorNo, so a stale number passed along
    // does no harm.
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_ClusterNotice").arg(errorNo);
}

QString WebProxyError::convertAddClassStudentError(int networkError, int errorNo, const QString &errorText)
{
    // The service's own text is not shown; the user sees the translated sentence with the number.
    Q_UNUSED(errorText)
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_AddClassStudent").arg(errorNo);
}

QString WebProxyError::convertAddTemporaryClassStudentError(int networkError, int errorNo, const QString &errorText)
{
    Q_UNUSED(errorText)
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_AddTemporaryClassStudent").arg(errorNo);
}

QString WebProxyError::convertAddMeetingClassStudentError(const QJsonArray &data, int networkError, int errorNo,
                                                          const QString &errorText)
{
    // Success, networkError 0 with errorNo 1, gives an empty string, so a caller can pass
    // successful replies as well. A failed transport still gives its text even if errorNo is 1.
    Q_UNUSED(data)
    Q_UNUSED(errorText)
    if (networkError == 0 && errorNo == 1)
        return QString();
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_AddMeetingClassStudent").arg(errorNo);
}

QString WebProxyError::convertAddCourseStudentError(int networkError, int errorNo, const QString &errorJson)
{
    Q_UNUSED(errorJson)
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_AddCourseStudent").arg(errorNo);
}

namespace {
// Returned by reference so that the caller's increment reaches the stored count. There is no lock
// around it, so calls from several threads need their own ordering.
QHash<QString, int> &webErrors()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

void WebProxyError::updateWebErrorStatistic(QString source, const QString &message)
{
    // The message enters the log only as its length, which keeps its content out.
    qInfo() << "web error statistic, source" << source << "message length" << message.size();
    // operator[] inserts a new source with 0, so its first report makes the count 1.
    ++webErrors()[source];
}

int WebProxyError::webErrorCount(const QString &source)
{
    // value() gives 0 for an unknown source without adding an entry.
    return webErrors().value(source);
}

QString WebProxyError::convertResponseError(const HandlerParam &reply)
{
    // No reply at all is treated as a transport failure, with -1 as the code shown.
    if (!reply)
        return convertGeneralError(-1, 0);
    // Meant for failed replies: a successful one, with codes 0 and 1, would still get the general
    // error text.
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
    // An empty string tells the caller that the code is not one of these, leaving the fallback
    // text to it.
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
    // networkError is 0 by now, so this gives the general text with errorNo in it.
    default:
        return convertGeneralError(networkError, errorNo);
    }
}

// ---- Temporary classrooms and public classes started from a chat ----

QString WebProxyError::convertCreateTemporaryClassroomError(int networkError, int errorNo, const QString &errorString)
{
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    if (errorNo == TempClassroomRunning) {
        // For this error errorString is expected to hold JSON. Text that does not parse gives an
        // empty object, which leads to the message without a time.
        const QJsonObject data = QJsonDocument::fromJson(errorString.toUtf8()).object();
        bool known = false;
        // Going through QVariant accepts the time as a number or as a string: 90 and "90" both
        // give 90. known stays false when the field is missing or not numeric.
        const qulonglong seconds = data.value(QStringLiteral("remainingTime")).toVariant().toULongLong(&known);
        // Seconds are rounded up to whole minutes: 60 gives 119 / 60 = 1 and 61 gives 120 / 60 =
        // 2, so a running classroom never shows 0. A time of 0 falls through to the message
        // without one.
        if (known && seconds > 0)
            return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_TempClassroomRunningFor")
                .arg((seconds + 59) / 60);
        return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_TempClassroomRunning");
    }
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_CreateTemporaryClassroom").arg(errorNo);
}

QString WebProxyError::convertGetTemporaryClassroomSettingError(int networkError, int errorNo,
                                                                const QString &errorString)
{
    // Unlike the creation error above, no detail is read from errorString here.
    Q_UNUSED(errorString)
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_TemporaryClassroomSetting").arg(errorNo);
}

QString WebProxyError::convertCreatePublicClassError(int networkError, int errorNo)
{
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_CreatePublicClass").arg(errorNo);
}

// errorNo 1 is not treated as success here, so call this only once the edit is known to have
// failed.
QString WebProxyError::convertEditCourseError(int networkError, int errorNo)
{
    if (networkError != 0)
        return convertGeneralError(networkError, errorNo);
    return QCoreApplication::translate("WebProxyError", "ID_WebProxyError_EditCourse").arg(errorNo);
}

} // namespace KivEngine
