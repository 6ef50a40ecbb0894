#include "common/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace KivChat {

namespace {

// The folder of that name inside the plug-in's folder, or empty when the name would lead
// anywhere else.
QString ownFolder(const QString &name)
{
    const QString base = dataFolder();
    if (base.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return QDir(base).filePath(name);
}

// True when the folder truly lies at "<data>/KivChat/<name>": no link between the application's
// data folder and it (a link above the data folder is the user's own move of it).
bool liesInPlace(const QString &folder, const QString &name)
{
    const QString base = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).canonicalFilePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    return !base.isEmpty() && !real.isEmpty()
        && real == QDir(base).filePath(QStringLiteral("KivChat/") + name);
}

} // namespace

QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return QString();
    return QDir(base).filePath(QStringLiteral("KivChat"));
}

QString dataFolder(const QString &name)
{
    const QString folder = ownFolder(name);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        qWarning() << "cannot make the folder" << folder;
    return folder;
}

void removeDataFolders(const QStringList &names)
{
    for (const QString &name : names) {
        const QString folder = ownFolder(name);
        const QFileInfo info(folder);
        if (folder.isEmpty() || !info.exists() || info.isSymLink() || !info.isDir())
            continue;
        if (!liesInPlace(folder, name)) {
            qWarning() << "not removing a data folder reached through a link:" << name;
            continue;
        }
        if (!QDir(folder).removeRecursively())
            qInfo() << "could not remove all of" << QDir::toNativeSeparators(folder);
    }
}

} // namespace KivChat
