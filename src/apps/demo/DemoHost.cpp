// The demo host: does for the plug-in what the real host application does. The launcher
// (main.cpp) loads this library once the application and its translator exist.
#include "DemoSchool.h"
#include "DemoWindow.h"
#include "LoopbackHttpServer.h"

#include <KivResources/KivResources.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QtDebug>

extern "C" Q_DECL_EXPORT int kivDemoRun(QApplication *application)
{
    QApplication &app = *application;
    KivResources::load();
    // The product's name, as the host's titles show it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nembrix"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                   QStringLiteral("Save pictures of the windows into <folder> and quit."),
                                   QStringLiteral("folder"));
    parser.addOption(screenshots);
    parser.process(app);

    // The service the plug-in talks to, on this machine only.
    LoopbackHttpServer service;
    if (!service.isListening()) {
        qWarning() << "cannot start the loopback service";
        return 1;
    }

    DemoSchool school;
    if (!school.load(QStringLiteral(":/demo/sample-school.json")))
        return 1;
    school.fillEngines(service.baseUrl().toString());

    DemoWindow window;
    school.applyDrafts();
    window.show();

    if (parser.isSet(screenshots)) {
        const QString folder = parser.value(screenshots);
        // Give queued work (engine connections, first paints) a moment before the pictures.
        QTimer::singleShot(800, &window, [&window, folder]() {
            for (const QString &file : window.saveScreenshots(folder))
                qInfo().noquote() << "screenshot" << file;
            QApplication::quit();
        });
    }
    return app.exec();
}
