// The demo's launcher. As the real host does, it creates the application and installs its
// translator before it loads the plug-in: the plug-in's library translates a few texts as it
// loads. So the host part of the demo, linked with the plug-in, is a library loaded here.
#include "EnglishTexts.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

#include <chrono>

int main(int argc, char *argv[])
{
    // When main began, for the host's start-up figure (--first-paint).
    const qint64 started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    QApplication app(argc, argv);
    app.setProperty("kivDemoStartedNs", started);
    QApplication::setApplicationName(QStringLiteral("kivchat-demo"));
    EnglishTexts::install(&app);

    QLibrary host(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KIV_DEMO_HOST_LIBRARY)));
    using Run = int (*)(QApplication *);
    const auto run = reinterpret_cast<Run>(host.resolve("kivDemoRun"));
    if (!run) {
        qWarning() << "cannot load the demo host:" << host.errorString();
        return 1;
    }
    return run(&app);
}
