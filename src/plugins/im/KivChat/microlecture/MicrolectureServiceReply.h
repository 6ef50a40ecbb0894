#pragma once

#include "kivchat_export.h"

#include <KivUtils/ResponsePod.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <vector>

// A reply of the micro-lecture service, read as outside input: it succeeded when the transfer
// did and "error_info"."errno" is 1. errorNo is -1 when the transfer failed and 0 when the body
// carries none; a body that is not a JSON object reads as one without keys.
class KIVCHAT_EXPORT MicrolectureServiceReply
{
public:
    explicit MicrolectureServiceReply(const HandlerParam &reply);

    bool succeeded() const { return m_networkError == 0 && m_errorNo == 1; }
    int networkError() const { return m_networkError; }
    int errorNo() const { return m_errorNo; }
    QString errorText() const { return m_errorText; }
    // "data"; empty when it is missing or not an object.
    QJsonObject data() const { return m_data; }
    // "networkError=%1, errorNo=%2, errorString=%3".
    void logFailure() const;

    // A number as a JSON number or a decimal text; 0 for anything else and beyond an int.
    static int toInt(const QJsonValue &value);
    // An id from 0 up (64-bit), as a JSON number or a decimal text; 0 for anything else.
    static quint64 toId(const QJsonValue &value);
    // The "UID"s of a list of objects, in order; entries without a valid one are skipped.
    static std::vector<quint64> uids(const QJsonValue &list);

private:
    int m_networkError = -1;
    int m_errorNo = -1;
    QString m_errorText;
    QJsonObject m_data;
};
