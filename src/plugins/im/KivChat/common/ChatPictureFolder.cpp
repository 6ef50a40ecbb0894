#include "ChatPictureFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>

#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
// Qt reads owners and rights of NTFS files only while this is above 0; otherwise it reports
// every file as readable by everyone.
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

namespace {

const QString LockSuffix = QStringLiteral(".lock");

// This run's folder and the lock that tells other instances it is in use.
struct Run
{
    QString folder;
    std::unique_ptr<QLockFile> lock;

    // The folder goes with the run, then its lock; only a run that crashed leaves them, for
    // the next start to remove.
    void end()
    {
        if (!folder.isEmpty() && !QFileInfo(folder).isSymLink())
            QDir(folder).removeRecursively();
        folder.clear();
        lock.reset();
    }
    ~Run() { end(); }
};

Run &thisRun()
{
    static Run run;
    return run;
}

// While the application object is still whole, before the plug-in's own state goes.
void endThisRun()
{
    thisRun().end();
}

#ifdef Q_OS_UNIX

// A real folder (no link) of the user's, open to nobody else. The folder is opened once,
// without following a link, so that what is checked is what is changed.
bool makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07777) != S_IRWXU)
        ok = ::fchmod(fd, S_IRWXU) == 0 && ::fstat(fd, &st) == 0;
    ok = ok && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    ::close(fd);
    return ok;
}

#elif defined(Q_OS_WIN)

// Turns Qt's reading of NTFS owners and rights on while it lives.
struct NtfsPermissionLookup
{
    NtfsPermissionLookup() { ++qt_ntfs_permission_lookup; }
    ~NtfsPermissionLookup() { --qt_ntfs_permission_lookup; }
    NtfsPermissionLookup(const NtfsPermissionLookup &) = delete;
    NtfsPermissionLookup &operator=(const NtfsPermissionLookup &) = delete;
};

// A real folder (no link) in the user's own profile, whose rights the user holds and everyone
// else lacks. Rights are inherited from the profile, which is the user's alone; Qt cannot set
// them, so they are only checked.
bool makePrivate(const QString &path)
{
    const QFileInfo info(path);
    const QString profile = QDir::cleanPath(QDir::homePath()) + QLatin1Char('/');
    if (!info.isDir() || info.isSymLink()
        || !QDir::cleanPath(info.absoluteFilePath()).startsWith(profile, Qt::CaseInsensitive))
        return false;
    const NtfsPermissionLookup lookup;
    const QFileInfo checked(path);
    const QFile::Permissions mine = QFile::ReadUser | QFile::WriteUser;
    const QFile::Permissions everyone = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (checked.permissions() & mine) == mine && (checked.permissions() & everyone) == 0;
}

#else

// No system here has a way to make a folder private that this code knows.
bool makePrivate(const QString &)
{
    return false;
}

#endif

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
        // Checked on every use: a picture is only written where nobody else can read it.
        if (makePrivate(run.folder))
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
    if (QCoreApplication::instance())
        qAddPostRoutine(endThisRun);
    return run.folder;
}
