#pragma once

#include "kivchat_export.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace KivChat {

// Where the plug-in's own top-level windows open (notice editors and details, the help centre,
// homepage pop-ups, detached chats): over the window the user opened them from and inside the
// screen that window is on, whatever the window manager would choose. GUI thread only.

// A window of size centred over opener, then moved (and cut to area where it is larger) into
// area, the available part of the opener's screen.
KIVCHAT_EXPORT QRect centredWithin(const QSize &size, const QRect &opener, const QRect &area);
// rect moved (and cut to area where it is larger) into area; a rect that fits keeps its place.
KIVCHAT_EXPORT QRect keptWithin(const QRect &rect, const QRect &area);

// The window a new one opens over: the application's active window when it is a window of its
// own that shows (not a dialog or a pop-up), else the window of fallback.
KIVCHAT_EXPORT QWidget *openerWindow(QWidget *fallback);
// Puts a top-level window about to show centred over opener's window, inside its screen, and
// remembers the opener for openerOf.
KIVCHAT_EXPORT void placeOverOpener(QWidget *window, QWidget *opener);
// Puts a top-level window with its top-left at the point, moved where it fits inside the screen
// that holds anchor (a chat dragged out of the list, under the pointer).
KIVCHAT_EXPORT void placeOnScreen(QWidget *window, const QPoint &topLeft, const QPoint &anchor);
// The window that placeOverOpener put it over, while that one exists.
KIVCHAT_EXPORT QWidget *openerOf(const QWidget *window);
// Where a window's last word shows once it has gone (a toast over the size-and-position form
// of SimpleMessagePopup): over its opener while that shows, else where the window is.
KIVCHAT_EXPORT QRect toastArea(const QWidget *window);

} // namespace KivChat
