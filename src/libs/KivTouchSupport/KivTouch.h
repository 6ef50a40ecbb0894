#pragma once

#include "kivtouchsupport_export.h"

#include <QObject>
#include <QPoint>

#include <QWindow>

// The host's touch reports: every press on the desktop, with whether the system made it up from
// a touch. The stand-in reports what a test presses; GUI thread only.
class KIVTOUCHSUPPORT_EXPORT KivTouch : public QObject
{
    Q_OBJECT
public:
    // The host's number for a touch screen driving the pointer.
    static constexpr int TouchScreen = 2;

    static KivTouch *instance();

    int deviceType() const { return m_deviceType; }

    // ---- Feeding the stand-in ----
    void setDeviceType(int type) { m_deviceType = type; }
    // A press at a point of the screen, reported as the host reports one.
    void press(QWindow *window, const QPoint &globalPos, bool isSynthesized);

signals:
    void mousePressed(QWindow *window, QPoint globalPos, bool isSynthesized);

private:
    explicit KivTouch(QObject *parent = nullptr);

    int m_deviceType = 0;
};
