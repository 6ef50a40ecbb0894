#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>

// The host's screenshot tool: the user marks a part of the screen, and the tool hands the
// picture to the slot it was started with (a null picture when the user cancelled).
class KIVCOMMON_EXPORT PrScrnHelper : public QObject
{
    Q_OBJECT
public:
    static PrScrnHelper *instance();

    // Whether the tool takes the picture itself: a capture started grabs the primary screen
    // (QScreen::grabWindow) on the next turn, as if the user had marked all of it, and hands it
    // over within its maximum size. The demo host grabs, and a test that asks; elsewhere a
    // capture runs until finishCapture or cancelCapture. For the whole program; off until set.
    static void setGrabsScreen(bool grabs);
    static bool isGrabbingScreen();

    bool isCapturing() const { return m_capturing; }
    // Starts a capture of at most maxSize; receiver's slot (a SLOT() signature taking a
    // const QPixmap &) gets the picture. The flags are the tool's own. Ignored while a capture
    // runs.
    void start(const QSize &maxSize, bool flag1, bool flag2, QObject *receiver, const char *slot, bool flag3);

    // Feeding the stand-in: the user finished the running capture with this picture, or
    // cancelled it. False when no capture runs.
    bool finishCapture(const QPixmap &picture);
    bool cancelCapture() { return finishCapture(QPixmap()); }
    CallRecorder &recorder() { return m_recorder; }
    void reset();

private:
    explicit PrScrnHelper(QObject *parent = nullptr);

    // The screen, within the capture's size; null without a screen.
    QPixmap grabScreen() const;

    bool m_capturing = false;
    int m_capture = 0;
    QSize m_maxSize;
    QPointer<QObject> m_receiver;
    QByteArray m_slot; // normalised, without the SLOT() code
    CallRecorder m_recorder;
};
