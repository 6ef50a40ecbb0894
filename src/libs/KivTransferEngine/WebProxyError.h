#pragma once

#include "kivtransferengine_export.h"

#include <QJsonArray>
#include <QString>

#include <KivUtils/ResponsePod.h>

namespace KivEngine {

// Texts for the errors of the service's web proxy (uploads, downloads, shares).
class KIVTRANSFERENGINE_EXPORT WebProxyError
{
public:
    // The error numbers of the cloud storage that the user is told about.
    enum CloudError : int {
        CloudNetworkError = 2,
        CloudSpaceFull = 20601,
        CloudFileTooLarge = 20602,
        CloudFileMissing = 20603,
        CloudNoPermission = 20604
    };

    // The HTTP statuses by which the service says that what was asked for is not there.
    static constexpr int HttpNotFound = 404;
    static constexpr int HttpGone = 410;

    // What the user is told about a failed transfer: the network error first (an address the
    // service does not have is told as such), else the service's error number.
    static QString convertGeneralError(int networkError, int errorNo);
    // What the user is told about a class-notice request the service refused.
    static QString convertClusterNoticeError(int networkError, int errorNo);
    // What the user is told when adding them to a lesson failed. The service's own error text
    // is not shown: it may hold anything, and the number says what went wrong.
    static QString convertAddClassStudentError(int networkError, int errorNo, const QString &errorText);
    // The same for joining a temporary classroom.
    static QString convertAddTemporaryClassStudentError(int networkError, int errorNo, const QString &errorText);
    // The same for joining a trial lesson; empty when the answer means success.
    static QString convertAddMeetingClassStudentError(const QJsonArray &data, int networkError, int errorNo,
                                                      const QString &errorText);
    // The same for adding students to a class; the error JSON text is not shown either.
    static QString convertAddCourseStudentError(int networkError, int errorNo, const QString &errorJson);
    // Counts a failed web request of a source for the transfer statistics; the message is
    // logged by its length only, as it may carry what the service echoed.
    static void updateWebErrorStatistic(QString source, const QString &message);
    // Failed web requests counted so far, by source.
    static int webErrorCount(const QString &source);
    // The same for a reply of the host's HTTP manager: its transfer error, else its errno (a
    // null reply counts as a failed transfer).
    static QString convertResponseError(const HandlerParam &reply);
    // What the user is told about a failed transfer to or from the cloud storage; empty for a
    // number that needs no word to the user (success, cancelled, unknown).
    static QString translateCloudError(int errorNo);

    // What the user is told when a course's public information could not be fetched: the
    // network error first, else the service's words for the numbers below, else the general
    // text.
    enum OpenCourseError : int {
        OpenCourseNotOpen = 130,
        OpenCourseDissolved = 304,
        OpenCourseLinkOnly = 829,
        OpenCourseOtherSchool = 1031
    };
    static QString convertGetOpenCourseInfoError(int networkError, int errorNo);

    // ---- Temporary classrooms and public classes started from a chat ----
    // The user's temporary classroom still runs: the error text is then the reply's "data" as
    // compact JSON, whose "remainingTime" (seconds) is told in minutes when it is readable.
    static constexpr int TempClassroomRunning = 370;
    // What the user is told when the settings or the creation of a temporary classroom failed.
    // The service's own error text is never shown.
    static QString convertCreateTemporaryClassroomError(int networkError, int errorNo, const QString &errorString);
    // The same for the older settings request of one-to-one conversations.
    static QString convertGetTemporaryClassroomSettingError(int networkError, int errorNo,
                                                            const QString &errorString);
    // What the user is told when a public class could not be created.
    static QString convertCreatePublicClassError(int networkError, int errorNo);
    // What the user is told when a change of a course's field (its head image) failed.
    static QString convertEditCourseError(int networkError, int errorNo);
};

} // namespace KivEngine
