#include "FileExplorer.h"

#include <KivCommonEngine/StandIn.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

namespace {

struct Hooks
{
    FileExplorer::OpenHook open;
    FileExplorer::ShowHook show;
};

Hooks &hooks()
{
    static Hooks *made = [] {
        auto *h = new Hooks;
        StandIn::onReset([h]() { *h = Hooks(); });
        return h;
    }();
    return *made;
}

} // namespace

bool FileExplorer::openFile(const QString &path)
{
    if (hooks().open)
        return hooks().open(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void FileExplorer::showItem(const QString &path)
{
    if (hooks().show) {
        hooks().show(path);
        return;
    }
#if defined(Q_OS_LINUX)
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: a file manager slow to start holds up nothing.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path]() {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        qInfo() << "no file manager shows items, opening the folder:" << watcher->error().name();
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
    return;
#endif
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void FileExplorer::setOpenHook(OpenHook hook)
{
    hooks().open = std::move(hook);
}

void FileExplorer::setShowHook(ShowHook hook)
{
    hooks().show = std::move(hook);
}
