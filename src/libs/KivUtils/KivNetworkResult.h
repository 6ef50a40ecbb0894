#pragma once

#include "kivutils_export.h"

#include <QByteArray>
#include <QString>

// The outcome of one network task.
//
// Error numbers:
//   0                 success: a 2xx reply whose body is JSON and whose "error_info"/"errno",
//                     when there is one, is 1 (the service's "accepted") or 0;
//   the service's     a JSON reply whose "error_info" holds any other "errno" (any HTTP status);
//   errno             the text is its "error";
//   NetworkError -1   the request failed below HTTP (refused, reset, aborted, bad URL) or the
//                     HTTP status is not 2xx without a service errno; the text is Qt's;
//   NotJsonError -2   a 2xx reply whose body is not JSON;
//   TimeoutError -3   no complete reply within the task's time-out.
// The body and the HTTP status (0 when there was no HTTP answer) are kept in every case.
class KIVUTILS_EXPORT KivNetworkResult
{
public:
    enum ErrorNo {
        NoError = 0,
        NetworkError = -1,
        NotJsonError = -2,
        TimeoutError = -3
    };
    // The service's "errno" of an accepted request.
    static constexpr int ServiceSuccess = 1;

    KivNetworkResult(int errorNo, const QString &errorString, const QByteArray &data, int httpStatus);

    // Classifies a finished reply by the rules above.
    static KivNetworkResult fromReply(int httpStatus, bool transportFailed, const QString &transportError,
                                      const QByteArray &data);

    bool isSuccess() const { return m_errorNo == NoError; }
    int getErrorNo() const { return m_errorNo; }
    QString getErrorString() const { return m_errorString; }
    QByteArray getBytesData() const { return m_data; }
    int getHttpStatus() const { return m_httpStatus; }

private:
    int m_errorNo;
    QString m_errorString;
    QByteArray m_data;
    int m_httpStatus;
};
