#include "TmpClassroomModeInfo.h"

#include <QVariant>

TmpClassroomModeInfo TmpClassroomModeInfo::fromJson(int mode, const QJsonObject &object)
{
    TmpClassroomModeInfo info;
    info.mode = mode;
    info.onStageCount = readCount(object, QStringLiteral("onStageCount"));
    info.classroomTimeLength = readCount(object, QStringLiteral("classroomTimeLength"));
    return info;
}

quint64 TmpClassroomModeInfo::readCount(const QJsonObject &object, const QString &key)
{
    // A negative number or a fraction is no count.
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble() >= 0 && value.toDouble() < 1.8e19 ? quint64(value.toDouble()) : 0;
    return value.toVariant().toULongLong();
}
