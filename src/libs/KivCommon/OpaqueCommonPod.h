#pragma once

#include "kivcommon_export.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QVariantMap>

// Options that a plug-in hands through the host bus to the host untouched (for example with a
// classroom start); the host reads them by key.
class KIVCOMMON_EXPORT OpaqueCommonPod
{
public:
    QVariantMap values;
};
using OpaqueCommonPodPtr = QSharedPointer<OpaqueCommonPod>;
Q_DECLARE_METATYPE(QSharedPointer<OpaqueCommonPod>)
