#pragma once

#include <QMainWindow>
#include <QStringList>

class QTabWidget;

// The demo host's main window: one page per part of the plug-in built so far.
class DemoWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DemoWindow(QWidget *parent = nullptr);

    // Saves a picture of every page into the folder; returns the files written.
    QStringList saveScreenshots(const QString &folder);

private:
    QTabWidget *m_tabs = nullptr;
};
