#include "chatpage/SafeFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>
#include <QtDebug>

#include <memory>

namespace {

constexpr qint64 ChunkBytes = 4 * 1024 * 1024;

} // namespace

bool SafeFileCopy::copy(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty()) {
        qWarning() << "file copy without a source or a target";
        return false;
    }
    const QFileInfo from(source);
    const QFileInfo to(target);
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
    QByteArray chunk(int(ChunkBytes), Qt::Uninitialized);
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
    }
    if (!out.commit()) {
        qWarning() << "file copy: the copy could not be put in place," << out.errorString();
        return false;
    }
    return true;
}

void SafeFileCopy::start(const QString &source, const QString &target, QObject *context,
                         std::function<void(bool ok)> done)
{
    auto *watcher = new QFutureWatcher<bool>;
    const QPointer<QObject> guard(context);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, guard, done = std::move(done)]() {
        const bool ok = watcher->result();
        watcher->deleteLater();
        if (guard && done)
            done(ok);
    });
    watcher->setFuture(QtConcurrent::run([source, target]() { return SafeFileCopy::copy(source, target); }));
}
