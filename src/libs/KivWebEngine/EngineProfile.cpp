#include "EngineProfile.h"

#include "EngineRequestBlocker.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QtDebug>

#include <unistd.h>

QWebEngineProfile *EngineProfile::profile()
{
    static QWebEngineProfile *made = []() {
        prepareEnvironment();
        // No storage name: off the record. Never deleted, so that no page outlives it.
        auto *profile = new QWebEngineProfile;
        profile->setUrlRequestInterceptor(blocker());
        return profile;
    }();
    return made;
}

void EngineProfile::setLoadsFail(bool fail)
{
    blocker()->setBlocking(fail);
}

EngineRequestBlocker *EngineProfile::blocker()
{
    static auto *made = new EngineRequestBlocker;
    return made;
}

void EngineProfile::prepareEnvironment()
{
    // The engine's sandbox refuses to run as root; elsewhere it stays on.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qInfo() << "web engine: running as root, its sandbox is off";
    }
    // Without a display there is no OpenGL: pages are drawn and composed in software.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--disable-gpu")) {
            flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
        qInfo() << "web engine: drawing in software on the platform" << platform;
    }
}
