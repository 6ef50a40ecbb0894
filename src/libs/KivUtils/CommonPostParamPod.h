#pragma once

#include "kivutils_export.h"

#include <QObject>
#include <QPointer>

// The options of one request of the host's HTTP manager. The reply is handed to receiver's
// thread and dropped once receiver is gone.
class KIVUTILS_EXPORT CommonPostParamPod
{
public:
    CommonPostParamPod(quint64 id, QPointer<QObject> receiver, bool flag1, bool flag2)
        : id(id)
        , receiver(receiver)
        , flag1(flag1)
        , flag2(flag2)
    {
    }

    quint64 id = 0;
    QPointer<QObject> receiver;
    bool flag1 = false;
    bool flag2 = false;
};
