#pragma once

#include "kivutils_export.h"

#include <QObject>

// The host's instant-messaging module manager, found in the host's object pool.
class KIVUTILS_EXPORT IImMgr : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The messages module is the one the user has in front of them.
    virtual bool isImActive() const = 0;
};
