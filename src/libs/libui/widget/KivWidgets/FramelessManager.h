#pragma once

#include "kivwidgets_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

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

private:
    explicit FramelessManager(QObject *parent = nullptr);

    struct Entry
    {
        QPointer<QWidget> window;
        int titleHeight = 0;
    };
    QList<Entry> m_entries;
};
