// The bus module: shows a file selected in the desktop's file manager over D-Bus, loaded by
// the first request (KivUtils/FileExplorer).
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

namespace {

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

// org.freedesktop.FileManager1's ShowItems; without a session bus, or a file manager that
// answers on it, the folder is opened.
extern "C" Q_DECL_EXPORT void kivShowItemOverBus(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // A call on no bus never finishes: nothing would be shown.
        qInfo() << "no session bus, opening the folder:" << bus.lastError().name();
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: a file manager slow to start holds up nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path]() {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        qInfo() << "no file manager shows items, opening the folder:" << watcher->error().name();
        openFolderOf(path);
    });
}
