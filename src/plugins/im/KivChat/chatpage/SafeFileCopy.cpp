/*
 * Copies a file chunk by chunk into a QSaveFile, which replaces the target only on commit. start()
 * runs the same copy() on the global thread pool and ties it to the calling thread through a
 * future: the worker reports chunk counts and one result, and a QFutureWatcher turns these into
 * the progress and done callbacks. The byte total travels beside the future in a shared atomic,
 * because the future's own progress is an int.
 */
#include "chatpage/SafeFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QPointer>
#include <QRunnable>
#include <QSaveFile>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Also the unit of the future's progress: 10 GiB are 2560 chunks, which fit an int, while the
// bytes would not.
constexpr qint64 ChunkBytes = 4 * 1024 * 1024;

// The folder's entry of a copy put in place goes to the disk too, here: the next small write
// of the GUI thread (the settings) would otherwise wait there for the file system's journal of
// the whole copy.
void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not an error for the caller: the copy is already in place, and only the early sync is
    // skipped.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path)
#endif
}

} // namespace

bool SafeFileCopy::copy(const QString &source, const QString &target, const Progress &progress)
{
    if (source.isEmpty() || target.isEmpty()) {
        qWarning() << "file copy without a source or a target";
        return false;
    }
    const QFileInfo from(source);
    const QFileInfo to(target);
    // Canonical paths resolve links, so a target that links to the source counts as the same file.
    // A missing source has an empty canonical path, which does not match an existing target, and
    // fails at the open below.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "file copy: the source cannot be read," << in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning() << "file copy: the target cannot be written," << out.errorString();
        return false;
    }
    const qint64 total = in.size();
    qint64 copied = 0;
    QByteArray chunk(int(ChunkBytes), Qt::Uninitialized);
    // An empty source ends the loop on its first read: progress is not called, and the commit puts
    // an empty file in place.
    for (;;) {
        const qint64 read = in.read(chunk.data(), ChunkBytes);
        if (read < 0) {
            qWarning() << "file copy: reading failed," << in.errorString();
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(chunk.constData(), read) != read) {
            qWarning() << "file copy: writing failed," << out.errorString();
            out.cancelWriting();
            return false;
        }
        copied += read;
        // A source that grows during the copy passes the size taken at the start; the maximum
        // keeps copied from exceeding the reported total.
        if (progress)
            progress(copied, std::max(total, copied));
    }
    if (!out.commit()) {
        qWarning() << "file copy: the copy could not be put in place," << out.errorString();
        return false;
    }
    return true;
}

void SafeFileCopy::start(const QString &source, const QString &target, QObject *context,
                         std::function<void(bool ok)> done, Progress progress)
{
    // The copy reports through a future: its progress and end reach the watcher, on this thread,
    // as queued events, whatever becomes of the copying thread.
    auto *watcher = new QFutureWatcher<bool>;
    const QPointer<QObject> guard(context);
    // The size is learnt by the copying thread: the GUI thread asks the disk nothing.
    const auto total = std::make_shared<std::atomic<qint64>>(0);
    if (progress) {
        QObject::connect(watcher, &QFutureWatcher<bool>::progressValueChanged, watcher,
                         [guard, total, progress](int chunks) {
                             // The last chunk is counted as a full one, so the product is cut to
                             // the total: 10 MiB are 3 chunks, which would read as 12 MiB.
                             if (guard)
                                 progress(std::min(qint64(chunks) * ChunkBytes, total->load()), total->load());
                         });
    }
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, guard, done = std::move(done)]() {
        // result() may only be asked for when a result exists, so the count is tested before it; a
        // cancelled future counts as a failed copy.
        const bool ok = !watcher->future().isCanceled() && watcher->future().resultCount() > 0 && watcher->result();
        watcher->deleteLater();
        if (guard && done)
            done(ok);
    });
    QFutureInterface<bool> promise;
    promise.reportStarted();
    // Set after the connections above, so that no signal of the future is missed.
    watcher->setFuture(promise.future());
    QThreadPool::globalInstance()->start(QRunnable::create([promise, source, target, total]() mutable {
        const bool ok = SafeFileCopy::copy(source, target, [&promise, total](qint64 copied, qint64 size) {
            // True for the first chunk of a non-empty file and again whenever the size grows. The
            // total is stored before the progress value is reported, since the progress handler
            // cuts its figure to it and would otherwise show 0.
            if (size != total->load()) {
                total->store(size);
                promise.setProgressRange(0, int((size + ChunkBytes - 1) / ChunkBytes));
            }
            promise.setProgressValue(int((copied + ChunkBytes - 1) / ChunkBytes));
        });
        // Done before the result is reported, so that on Unix done() follows the folder's sync;
        // the sync's own outcome does not change ok.
        if (ok)
            syncFolderOf(target);
        promise.reportResult(ok);
        promise.reportFinished();
    }));
}
