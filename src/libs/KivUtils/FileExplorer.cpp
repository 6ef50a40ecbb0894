/*
 * Passes local paths to the desktop, unless a hook is set, in which case the hook alone handles
 * the call. Showing an item tries the file manager's bus module first and falls back to opening
 * the folder.
 */
#include "FileExplorer.h"

#include <KivCommonEngine/SideModule.h>
#include <KivCommonEngine/StandIn.h>

#include <QDesktopServices>
#include <QFileInfo>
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
    // Made on first use and never deleted; a reset empties both hooks in place, so the reference
    // returned stays valid.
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
    // Over the desktop's bus, through a module: Qt D-Bus loads only for the first request.
    using ShowOverBus = void (*)(const QString &path);
    // Resolved once per process: a null result is kept too, so later calls go straight to the
    // folder without another try.
    static const auto showOverBus = reinterpret_cast<ShowOverBus>(SideModule::resolve(
        reinterpret_cast<const void *>(&FileExplorer::showItem), QStringLiteral("libKivFileManagerBus.so"),
        "kivShowItemOverBus"));
    if (showOverBus) {
        showOverBus(path);
        return;
    }
#endif
    // For "/a/b.txt" this opens "/a", without selecting the file.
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
