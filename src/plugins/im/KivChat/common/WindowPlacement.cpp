/*
 * Places top-level windows by arithmetic on rects: centredWithin and keptWithin work out the
 * place, placeOverOpener and placeOnScreen find the screen and apply it. placeOverOpener also
 * leaves the opener on the window as a dynamic property, which openerOf reads back and toastArea
 * builds on; placeOnScreen does not set it.
 */
#include "common/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

namespace KivChat {

namespace {

const char OpenerProperty[] = "kivChatOpener";

// The available part of the screen that holds the point; of the primary screen off every screen.
QRect availableAt(const QPoint &point, const QWidget *hint)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    // A point between screens, or off them, first falls back to the screen of the hint widget.
    // Without any screen at all the result is an empty rect.
    if (!screen && hint)
        screen = hint->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Works on one axis: a length of 300 starting at 900 in an area from 0 to 1000 moves to 700. A
// length that fills the area or exceeds it starts at the area's edge, which also keeps qBound's
// upper limit from falling below its lower one.
int keptBetween(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return qBound(areaStart, start, areaStart + areaLength - length);
}

} // namespace

QRect keptWithin(const QRect &rect, const QRect &area)
{
    // With no usable area the rect is left alone, not cut to nothing.
    if (!area.isValid())
        return rect;
    const QSize size = rect.size().boundedTo(area.size());
    return QRect(QPoint(keptBetween(rect.left(), size.width(), area.left(), area.width()),
                        keptBetween(rect.top(), size.height(), area.top(), area.height())),
                 size);
}

QRect centredWithin(const QSize &size, const QRect &opener, const QRect &area)
{
    // The offset is negative for a window larger than its opener: 800 wide over an opener 600 wide
    // at 500 starts at 400, so it sticks out evenly before it is moved into the area.
    const QPoint topLeft(opener.left() + (opener.width() - size.width()) / 2,
                         opener.top() + (opener.height() - size.height()) / 2);
    return keptWithin(QRect(topLeft, size), area);
}

QWidget *openerWindow(QWidget *fallback)
{
    // A window of the user's own (a detached chat, a notice window), never a dialog or pop-up
    // that happens to be on top.
    QWidget *active = QApplication::activeWindow();
    // windowType() gives the exact type, so dialog, pop-up and tool types fail the comparison; the
    // cast catches a QDialog whose flags make it a plain window.
    if (active && active->isVisible() && active->windowType() == Qt::Window && !qobject_cast<QDialog *>(active))
        return active;
    return fallback ? fallback->window() : nullptr;
}

void placeOverOpener(QWidget *window, QWidget *opener)
{
    if (!window)
        return;
    QWidget *over = opener ? opener->window() : nullptr;
    // Set before the early return, so that a window placed again without an opener forgets the
    // earlier one. The QPointer turns null when the opener is deleted, so the property never holds
    // a dangling pointer.
    window->setProperty(OpenerProperty, QVariant::fromValue(QPointer<QWidget>(over)));
    if (!over || over == window)
        return;
    const QRect openerRect = over->frameGeometry();
    const QRect area = availableAt(openerRect.center(), over);
    // A window larger than the screen is cut to it, as far as its own minimum allows.
    window->resize(window->size().boundedTo(area.size()));
    // The frame is read after the resize, because the window's minimum may have kept it larger
    // than asked. Only the top-left of the result is used; the size stays as the resize left it.
    window->move(centredWithin(window->frameGeometry().size(), openerRect, area).topLeft());
    qInfo() << window->metaObject()->className() << "placed at" << window->frameGeometry() << "over"
            << over->metaObject()->className() << openerRect;
}

void placeOnScreen(QWidget *window, const QPoint &topLeft, const QPoint &anchor)
{
    if (!window)
        return;
    // The anchor picks the screen, not the top-left, which may lie on a neighbouring one.
    const QRect area = availableAt(anchor, window);
    window->resize(window->size().boundedTo(area.size()));
    window->move(keptWithin(QRect(topLeft, window->frameGeometry().size()), area).topLeft());
}

QWidget *openerOf(const QWidget *window)
{
    // A window without the property yields an empty QPointer, hence null, just like one whose
    // opener has been deleted.
    return window ? window->property(OpenerProperty).value<QPointer<QWidget>>().data() : nullptr;
}

QRect toastArea(const QWidget *window)
{
    if (!window)
        return QRect();
    const QWidget *opener = openerOf(window);
    return opener && opener->isVisible() ? opener->frameGeometry() : window->frameGeometry();
}

} // namespace KivChat
