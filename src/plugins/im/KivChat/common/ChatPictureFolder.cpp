#include "ChatPictureFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString LockSuffix = QStringLiteral(".lock");

// This run's folder and the lock that tells other instances it is in use.
struct Run
{
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

Run &thisRun()
{
    static Run run;
    return run;
}

// A real folder (no link) of the user's, open to nobody else.
bool makePrivate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    const QFileInfo now(path);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (now.permissions() & others) == 0;
}

// What runs that have ended left behind; a folder whose lock another instance holds stays.
void removeEndedRuns(const QString &root, const QString &mine)
{
    const QDir dir(root);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name == mine || name == mine + LockSuffix)
            continue;
        const bool isLock = name.endsWith(LockSuffix);
        // A lock goes with its folder, unless the folder is gone already.
        if (isLock && dir.exists(name.left(name.size() - LockSuffix.size())))
            continue;
        QLockFile other(dir.filePath(isLock ? name : name + LockSuffix));
        if (!other.tryLock(0))
            continue; // an instance that still runs
        if (isLock)
            continue; // taken over, and removed when other goes
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace

QString ChatPictureFolder::root()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("chat-pictures"));
}

QString ChatPictureFolder::path()
{
    Run &run = thisRun();
    if (!run.folder.isEmpty()) {
        const QFileInfo info(run.folder);
        if (info.isDir() && !info.isSymLink())
            return run.folder;
        // Gone since: made again under the lock this run holds.
        const QString base = QFileInfo(run.folder).absolutePath();
        if (makePrivate(base) && QDir().mkdir(run.folder) && makePrivate(run.folder))
            return run.folder;
        qWarning() << "the folder of the chat pictures is not a private folder:" << run.folder;
        return QString();
    }

    const QString base = root();
    if (base.isEmpty() || !QDir().mkpath(base) || !makePrivate(base)) {
        qWarning() << "no private folder for the chat pictures:" << base;
        return QString();
    }
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    // The lock first: another instance starting now never takes the new folder for a left-over.
    auto lock = std::make_unique<QLockFile>(QDir(base).filePath(name + LockSuffix));
    const QString folder = QDir(base).filePath(name);
    if (!lock->tryLock(0) || !QDir(base).mkdir(name) || !makePrivate(folder)) {
        qWarning() << "cannot make the folder of the chat pictures:" << folder;
        return QString();
    }
    removeEndedRuns(base, name);
    run.folder = folder;
    run.lock = std::move(lock);
    return run.folder;
}
