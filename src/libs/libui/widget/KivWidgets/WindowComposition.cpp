/*
 * Tells whether translucent windows blend with what lies beneath. A replacement answer, if set,
 * decides alone; otherwise the build's platform does, and on Unix the running Qt platform, with
 * X11 asked for a compositing manager. The result is not cached, so a manager started or stopped
 * later shows at the next call.
 */
#include "WindowComposition.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLibrary>
#include <QString>

namespace {

WindowComposition::Answer &replaced()
{
    static WindowComposition::Answer answer;
    return answer;
}

#if defined(Q_OS_WIN)

// Desktop composition, always on from Windows 8, switchable on Windows 7.
bool desktopComposes()
{
    using IsCompositionEnabled = long(__stdcall *)(int *);
    // Looked up once and kept. A missing library or function leaves it null, which reads as not
    // composed.
    static const auto isEnabled = reinterpret_cast<IsCompositionEnabled>(
        QLibrary::resolve(QStringLiteral("dwmapi"), "DwmIsCompositionEnabled"));
    int enabled = 0;
    return isEnabled && isEnabled(&enabled) == 0 && enabled != 0;
}

#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

// X11: a compositing manager owns the selection "_NET_WM_CM_S<screen>". Asked on a connection
// of its own, through the X library the platform plug-in loads anyway.
bool x11Composes()
{
    // Loads libX11 by its major version 6, so the unversioned development link is not needed.
    QLibrary x11(QStringLiteral("X11"), 6);
    using OpenDisplay = void *(*)(const char *);
    using CloseDisplay = int (*)(void *);
    using DefaultScreen = int (*)(void *);
    using InternAtom = unsigned long (*)(void *, const char *, int);
    using GetSelectionOwner = unsigned long (*)(void *, unsigned long);
    const auto open = reinterpret_cast<OpenDisplay>(x11.resolve("XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(x11.resolve("XCloseDisplay"));
    const auto defaultScreen = reinterpret_cast<DefaultScreen>(x11.resolve("XDefaultScreen"));
    const auto internAtom = reinterpret_cast<InternAtom>(x11.resolve("XInternAtom"));
    const auto selectionOwner = reinterpret_cast<GetSelectionOwner>(x11.resolve("XGetSelectionOwner"));
    // The types above are declared by hand, so nothing links to X11 and one missing function means
    // no composition.
    if (!open || !close || !defaultScreen || !internAtom || !selectionOwner)
        return false;
    // A null name takes the display from the DISPLAY variable.
    void *display = open(nullptr);
    if (!display)
        return false;
    // Each screen has its own selection, such as _NET_WM_CM_S0 for the first.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreen(display));
    // The 0 lets the atom be created when no one has used the name; its selection then has no
    // owner and the answer is false.
    const unsigned long atom = internAtom(display, name.constData(), 0);
    const bool owned = atom != 0 && selectionOwner(display, atom) != 0;
    close(display);
    return owned;
}

#endif

} // namespace

bool WindowComposition::isComposited(const QScreen *screen)
{
    if (replaced())
        return replaced()(screen);
#if defined(Q_OS_WIN)
    return desktopComposes();
#elif defined(Q_OS_MACOS)
    return true;
#else
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11Composes();
    // Wayland composes every window; the offscreen and framebuffer platforms none.
    return platform.startsWith(QLatin1String("wayland"));
#endif
}

void WindowComposition::setAnswer(Answer answer)
{
    replaced() = std::move(answer);
}
