/*
 * Keeps two separate lists: widgets with a title height, and native windows with their options.
 * The widget list only answers queries; native windows also get this object as an event filter,
 * which turns a left press in their title strip into a system move. Both lists hold QPointers, so
 * a destroyed window reads as null: lookups skip it, and the next registration in the same list
 * drops it.
 */
#include "FramelessManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QMouseEvent>
#include <QtDebug>

#include <algorithm>

FramelessManager *FramelessManager::instance()
{
    static FramelessManager *manager = new FramelessManager;
    return manager;
}

FramelessManager::FramelessManager(QObject *parent)
    : QObject(parent)
{
    // The callback empties both lists and takes the event filter off the windows still alive, so
    // that none goes on sending its events here once its entry is gone.
    StandIn::adopt(this, [this]() {
        m_entries.clear();
        for (const WindowEntry &entry : qAsConst(m_windows)) {
            if (entry.window)
                entry.window->removeEventFilter(this);
        }
        m_windows.clear();
    });
}

void FramelessManager::addFramelessWidget(QWidget *window, int titleHeight)
{
    if (!window) {
        qWarning() << "frameless manager: no window to register";
        return;
    }
    // Windows gone meanwhile are forgotten.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [window](const Entry &entry) { return !entry.window || entry.window == window; }),
                    m_entries.end());
    m_entries.append(Entry{window, titleHeight});
}

bool FramelessManager::isRegistered(const QWidget *window) const
{
    // Rests on the -1 that titleHeight gives for an unknown window, so a height of 0 still counts
    // as registered.
    return titleHeight(window) >= 0;
}

int FramelessManager::titleHeight(const QWidget *window) const
{
    for (const Entry &entry : m_entries) {
        if (entry.window && entry.window == window)
            return entry.titleHeight;
    }
    return -1;
}

namespace {

FramelessManager::MoveStarter &moveStarter()
{
    // Built on first use and shared by setMoveStarter and eventFilter; while it is empty, presses
    // go to the system move.
    static FramelessManager::MoveStarter starter;
    return starter;
}

} // namespace

void FramelessManager::createWindowHandle(QWidget *window)
{
    if (!window) {
        qWarning() << "frameless manager: no window to make frameless";
        return;
    }
    // The flag comes before winId(), which forces the native handle into being, so the handle is
    // created frameless. Changing window flags hides a widget already shown, so it has to be shown
    // again afterwards.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->winId();
}

void FramelessManager::addWindow(QWindow *window, const Options &options)
{
    if (!window) {
        qWarning() << "frameless manager: no native window to register";
        return;
    }
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [window](const WindowEntry &entry) { return !entry.window || entry.window == window; }),
                    m_windows.end());
    m_windows.append(WindowEntry{window, options});
    // Qt does not install the same filter twice on one object, so registering a window again still
    // delivers each event here once.
    window->installEventFilter(this);
}

bool FramelessManager::isWindowRegistered(const QWindow *window) const
{
    return std::any_of(m_windows.cbegin(), m_windows.cend(),
                       [window](const WindowEntry &entry) { return entry.window && entry.window == window; });
}

FramelessManager::Options FramelessManager::windowOptions(const QWindow *window) const
{
    for (const WindowEntry &entry : m_windows) {
        if (entry.window && entry.window == window)
            return entry.options;
    }
    // Default options carry a titleHeight of -1, which eventFilter takes as no strip to move by.
    return {};
}

void FramelessManager::setMoveStarter(MoveStarter starter)
{
    moveStarter() = std::move(starter);
}

bool FramelessManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto *window = qobject_cast<QWindow *>(watched);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (!window || press->button() != Qt::LeftButton)
        return false;
    // This is a copy, so it stays valid even if isOnButtons changes the list while it runs.
    const Options options = windowOptions(window);
    const QPoint pos = press->pos();
    // With a titleHeight of 32, a press at y 0 to 31 moves the window and one at y 32 does not.
    // Without an isOnButtons function the whole strip moves it.
    if (options.titleHeight <= 0 || pos.y() < 0 || pos.y() >= options.titleHeight
        || (options.isOnButtons && options.isOnButtons(pos)))
        return false;
    if (moveStarter())
        moveStarter()(window);
    else
        window->startSystemMove();
    // The press is not swallowed: the window still handles it after the move was started.
    return false;
}
