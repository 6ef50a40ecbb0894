#pragma once

#include "kivchat_export.h"

#include <QJsonObject>

// One classroom mode of a temporary classroom as the service's settings give it: how many
// people are on stage and how long the classroom lasts.
struct KIVCHAT_EXPORT TmpClassroomModeInfo
{
    enum Mode : int { None = 0, Online = 1, Wisdom = 2 };

    int mode = None;
    quint64 onStageCount = 0;
    quint64 classroomTimeLength = 0; // seconds

    // The mode's record from its object of the reply: each count a JSON number or a decimal
    // text, anything else 0.
    static TmpClassroomModeInfo fromJson(int mode, const QJsonObject &object);
    // A count of the reply, read the same way.
    static quint64 readCount(const QJsonObject &object, const QString &key);
};
