/*
 * Runs one screenshot capture at a time, from start() to the call of the receiver's slot. start()
 * checks the slot and remembers it; the picture then comes from finishCapture(), called from
 * outside or, when grabbing is on, by a timer with the grabbed screen. Cancelling takes the same
 * path with a null picture, whereas reset() ends a capture without calling the slot.
 */
#include "PrScrnHelper.h"

#include <KivCommonEngine/StandIn.h>

#include <QApplication>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

namespace {

// Where the platform keeps no picture of its screen (offscreen): the windows on it, each
// where it stands, over the desktop's colour.
QPixmap composeWindows(const QScreen *screen)
{
    QPixmap picture(screen->geometry().size());
    picture.fill(QColor(0x3C, 0x4A, 0x5A));
    QPainter painter(&picture);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Window positions are global, so the screen's origin is taken off: on a screen starting
        // at x 1920, a window at 2000 is drawn at 80.
        if (window->isVisible() && window->screen() == screen && window->windowType() != Qt::ToolTip)
            painter.drawPixmap(window->geometry().topLeft() - screen->geometry().topLeft(), window->grab());
    }
    return picture;
}

bool &grabsScreen()
{
    static bool grabs = false;
    return grabs;
}

} // namespace

void PrScrnHelper::setGrabsScreen(bool grabs)
{
    grabsScreen() = grabs;
}

bool PrScrnHelper::isGrabbingScreen()
{
    return grabsScreen();
}

PrScrnHelper *PrScrnHelper::instance()
{
    static PrScrnHelper *helper = new PrScrnHelper;
    return helper;
}

PrScrnHelper::PrScrnHelper(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void PrScrnHelper::start(const QSize &maxSize, bool flag1, bool flag2, QObject *receiver, const char *slot, bool flag3)
{
    QByteArray signature(slot ? slot : "");
    // SLOT() puts its code, '1', in front of the signature.
    if (signature.startsWith('1'))
        signature.remove(0, 1);
    // Recorded before the checks, so refused calls show up in the recorder too.
    m_recorder.record(QStringLiteral("start"), {maxSize, flag1, flag2, QString::fromLatin1(signature), flag3});
    if (m_capturing)
        return;
    // The slot is looked up now, in normalised form, so a misspelt one is reported at the start
    // and leaves no capture running.
    if (!receiver || receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) < 0) {
        qWarning() << "no slot to hand the screenshot to:" << signature;
        return;
    }
    m_capturing = true;
    m_receiver = receiver;
    m_slot = QMetaObject::normalizedSignature(signature);
    m_maxSize = maxSize;
    // Numbers the capture for the timer below. If capture 1 is cancelled and 2 started before the
    // timer fires, 1 no longer equals m_capture and the late timer does nothing.
    const int capture = ++m_capture;
    if (!grabsScreen())
        return;
    // The user's marking takes a while: the picture comes on a later turn, unless the capture
    // ended otherwise meanwhile.
    QTimer::singleShot(0, this, [this, capture]() {
        if (m_capturing && capture == m_capture)
            finishCapture(grabScreen());
    });
}

QPixmap PrScrnHelper::grabScreen() const
{
    QScreen *screen = QApplication::primaryScreen();
    if (!screen) {
        qWarning() << "screenshot: no screen to grab";
        return QPixmap();
    }
    QPixmap picture = screen->grabWindow(0);
    if (picture.isNull())
        picture = composeWindows(screen);
    // Shrinks but does not enlarge: 1920 x 1080 within 1280 x 1280 becomes 1280 x 720. An invalid
    // maximum sets no limit.
    if (!picture.isNull() && m_maxSize.isValid() &&
        (picture.width() > m_maxSize.width() || picture.height() > m_maxSize.height()))
        picture = picture.scaled(m_maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    qInfo() << "screenshot: the screen grabbed," << picture.size();
    return picture;
}

bool PrScrnHelper::finishCapture(const QPixmap &picture)
{
    if (!m_capturing)
        return false;
    // The state is cleared before the slot is called, so the slot may start the next capture at
    // once.
    m_capturing = false;
    QPointer<QObject> receiver = m_receiver;
    m_receiver.clear();
    // The receiver was destroyed meanwhile; the capture still counts as finished.
    if (!receiver)
        return true;
    const QMetaMethod method = receiver->metaObject()->method(receiver->metaObject()->indexOfMethod(m_slot));
    method.invoke(receiver, Qt::DirectConnection, Q_ARG(QPixmap, picture));
    return true;
}

// m_capture keeps its value: starting again from 0 would let a timer from before the reset match a
// new capture.
void PrScrnHelper::reset()
{
    m_capturing = false;
    m_receiver.clear();
    m_slot.clear();
    m_recorder.clear();
}
