#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QStringList>
#include <QTabWidget>

// The demo host's window: one page per part of the plug-in built so far.
class DemoWindow : public QTabWidget
{
    Q_OBJECT
public:
    // The one-to-one conversation the chat page opens first.
    static const KivEngine::ClusterID SampleChat;

    explicit DemoWindow(QWidget *parent = nullptr);

    // Saves a picture of every page into the folder; returns the files written.
    QStringList saveScreenshots(const QString &folder);
};
