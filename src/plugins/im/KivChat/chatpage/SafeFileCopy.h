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
    // What is copied so far, of total bytes.
    using Progress = std::function<void(qint64 copied, qint64 total)>;

    // Blocking; any thread. Copying a file onto itself does nothing and succeeds. progress, if
    // given, hears of each chunk on the copying thread.
    static bool copy(const QString &source, const QString &target, const Progress &progress = Progress());
    // The same on the thread pool, chunk by chunk, so that a large file does not hold up the GUI
    // thread: progress (queued, at most a few times a second, the last chunk always) and done get
    // the outcome on context's thread, and neither is called once context is gone.
    static void start(const QString &source, const QString &target, QObject *context,
                      std::function<void(bool ok)> done, Progress progress = Progress());
};
