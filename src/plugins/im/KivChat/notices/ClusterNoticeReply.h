#pragma once

#include "kivchat_export.h"

#include <KivUtils/ResponsePod.h>

#include <QJsonObject>
#include <QString>

// What the notice editor reads of the service's replies, as outside input: a body that is not
// a JSON object, a missing member or a value of the wrong kind reads as nothing.
class KIVCHAT_EXPORT ClusterNoticeReply
{
public:
    // The common frame: errno -1 when the transfer failed or the body carries none.
    int networkError = -1;
    int errorNo = -1;
    QString error; // the body's "error", else the transfer's error text
    QJsonObject data;

    static ClusterNoticeReply read(const HandlerParam &reply);
    bool isSuccess() const { return networkError == 0 && errorNo == 1; }

    // A notice as the details reply describes it.
    struct Details
    {
        quint64 classId = 0;
        QString content;
        bool confirm = false; // "is_confim" 0
        bool top = false;     // "is_top" 0
        QString files;
    };
    // False when "group_id" is no class id.
    static bool readDetails(const QJsonObject &data, Details *details);
    // The content id the publish reply gives the class's new notice; 0 when it gives none.
    static quint64 createdNoticeId(const QJsonObject &data, quint64 classId);
    // A whole number from 1 up, as a JSON number or a decimal text; 0 for anything else.
    static quint64 readId(const QJsonValue &value);
};
