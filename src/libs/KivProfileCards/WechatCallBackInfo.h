#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <QtGlobal>

// What a course card opened from an outside link (an LMS course link) hands back to the host
// once the user joined: the link's course, address and data.
struct WechatCallBackInfo
{
    bool isCallBack = false;
    quint64 courseId = 0;
    QString url;
    QSharedPointer<QVariant> data;
};
