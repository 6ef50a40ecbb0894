#pragma once

#include "kivwidgets_export.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

// The host's manager of frameless windows (moving, resizing and snapping them by their own
// title bars). The stand-in keeps the windows registered with it while they live.
class KIVWIDGETS_EXPORT FramelessManager : public QObject
{
    Q_OBJECT
public:
    static FramelessManager *instance();

    // The window is moved by the strip of titleHeight pixels at its top.
    void addFramelessWidget(QWidget *window, int titleHeight);
    bool isRegistered(const QWidget *window) const;
    int titleHeight(const QWidget *window) const;

    // ---- Windows registered by their native handle ----
    struct Options
    {
        // A press in this many pixels at the window's top moves the window (-1: nowhere).
        int titleHeight = -1;
        // The window may be resized by its edges.
        bool resizable = false;
        // Answers, for a point in window coordinates, whether it lies on the window's own
        // buttons there: a press on them is the buttons', never a move.
        std::function<bool(const QPoint &)> isOnButtons;
    };
    // Makes the window frameless and gives it its native handle.
    static void createWindowHandle(QWidget *window);
    // Registers the window with its options, kept while it lives.
    void addWindow(QWindow *window, const Options &options);
    bool isWindowRegistered(const QWindow *window) const;
    Options windowOptions(const QWindow *window) const;
    // The seam of the system move a press starts (tests record it; by default
    // QWindow::startSystemMove).
    using MoveStarter = std::function<void(QWindow *)>;
    static void setMoveStarter(MoveStarter starter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FramelessManager(QObject *parent = nullptr);

    struct WindowEntry
    {
        QPointer<QWindow> window;
        Options options;
    };
    QList<WindowEntry> m_windows;

    struct Entry
    {
        QPointer<QWidget> window;
        int titleHeight = 0;
    };
    QList<Entry> m_entries;
};
