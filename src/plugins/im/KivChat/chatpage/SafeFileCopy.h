#pragma once

#include "kivchat_export.h"

#include <QObject>
#include <QString>

#include <functional>

// Copies a file over another through a temporary file beside the target, put in place only
// once it is whole: a copy that fails leaves the target as it was, and no reader meets half a
// file.
class KIVCHAT_EXPORT SafeFileCopy
{
public:
    // Blocking; any thread. Copying a file onto itself does nothing and succeeds.
    static bool copy(const QString &source, const QString &target);
    // The same on the thread pool, so that a large file does not hold up the GUI thread; done
    // gets the outcome on context's thread, and is not called once context is gone.
    static void start(const QString &source, const QString &target, QObject *context,
                      std::function<void(bool ok)> done);
};
