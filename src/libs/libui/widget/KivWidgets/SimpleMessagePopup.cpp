/*
 * Shows short-lived tool-tip windows and logs each request. Both overloads append to the log,
 * build a popup, remember it by a guarded pointer, place it and start the timer that closes it.
 * The log and the open popups share one static, which a StandIn reset empties, deleting popups
 * still alive.
 */
#include "SimpleMessagePopup.h"

#include <KivCommonEngine/StandIn.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

struct Popups
{
    QList<SimpleMessagePopup::Shown> shown;
    // A popup deletes itself on closing and its entry turns null; the next popup sweeps such
    // entries out.
    QList<QPointer<QWidget>> open;
};

Popups &popups()
{
    static Popups all;
    // A static initialiser runs once, so the reset handler is registered a single time however
    // often popups() is called.
    static const bool registered = []() {
        StandIn::onReset([]() {
            all.shown.clear();
            for (const QPointer<QWidget> &popup : qAsConst(all.open))
                delete popup.data();
            all.open.clear();
        });
        return true;
    }();
    Q_UNUSED(registered)
    return all;
}

} // namespace

SimpleMessagePopup::SimpleMessagePopup(const QString &text, QWidget *parent)
    : QWidget(parent ? parent->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("background:rgba(0,0,0,178);color:#FFFFFF;border-radius:4px;font-size:14px;"));
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->addWidget(label);
    // The size must be settled here, since callers centre the popup by its rect.
    adjustSize();
}

void SimpleMessagePopup::popupSimpleMessage(const QString &text, QWidget *parent, int msecs)
{
    Popups &all = popups();
    all.shown.append({text, parent, msecs, QRect()});
    auto *popup = new SimpleMessagePopup(text, parent);
    all.open.removeAll(nullptr);
    all.open.append(popup);
    QRect over;
    if (parent && parent->window()->isVisible())
        over = parent->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    // Over an 800x600 window at (0,0), a 200x40 popup goes to (399,299) - (99,19) = (300,280).
    popup->move(over.center() - popup->rect().center());
    popup->show();
    // 0 (or less) asks for the default time.
    QTimer::singleShot(msecs > 0 ? msecs : DefaultMs, popup, &QWidget::close);
}

void SimpleMessagePopup::popupSimpleMessage(const QString &text, const QSize &size, const QPoint &position, int msecs)
{
    Popups &all = popups();
    all.shown.append({text, nullptr, msecs, QRect(position, size)});
    auto *popup = new SimpleMessagePopup(text, nullptr);
    all.open.removeAll(nullptr);
    all.open.append(popup);
    const QRect over(position, size);
    QRect placed = popup->rect();
    placed.moveCenter(over.center());
    // Never off the screen where the window was.
    if (const QScreen *screen = QGuiApplication::screenAt(over.center())) {
        const QRect area = screen->availableGeometry();
        // On a screen from 0 to 1919, a popup 200 wide may start at 1720 at most. For one wider
        // than the screen, qMax keeps the upper bound from falling below the lower, and the left
        // edge wins.
        placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width() + 1)));
        placed.moveTop(qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() - placed.height() + 1)));
    }
    popup->move(placed.topLeft());
    popup->show();
    QTimer::singleShot(qMax(0, msecs), popup, &QWidget::close);
}

QList<SimpleMessagePopup::Shown> SimpleMessagePopup::shown()
{
    return popups().shown;
}

void SimpleMessagePopup::clearShown()
{
    popups().shown.clear();
}
