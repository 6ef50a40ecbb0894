/*
 * Shows a list of actions as a self-painted menu inside a container widget. exec() makes its own
 * pop-up container, carpace() wraps the menu in one the caller places. The checked state of the
 * actions serves as the hover highlight: mouseAt() clears it, the mouse handlers set it and
 * drawItem() paints it. Closing ends in release(), reached from a click or from hideEvent(), and
 * m_closeTimer tells the two apart. Tooltips are matched to actions by index.
 */
#include "chatpage/AssistantMenu.h"

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The width the pop-up is measured with, whatever its text width.
constexpr int MeasuredTextWidth = 144;
constexpr int ContainerMargin = 10;

// Draws the nine parts of the shadow picture over the rectangle, corners as they are and edges
// and centre stretched.
void drawBorderImage(QPainter &painter, const QRect &target, const QPixmap &pixmap, const QMargins &margins)
{
    if (pixmap.isNull())
        return;
    const QRect source = pixmap.rect();
    // Four cut positions per axis bound three parts. A picture 60 wide with side margins of 12 is
    // cut at 0, 12, 48 and 60; a target 200 wide from 0 is cut at 0, 12, 188 and 200.
    const int xs[] = {0, margins.left(), source.width() - margins.right(), source.width()};
    const int ys[] = {0, margins.top(), source.height() - margins.bottom(), source.height()};
    // QRect::right() is the last column inside, so 1 is added to get the end.
    const int xt[] = {target.left(), target.left() + margins.left(), target.right() + 1 - margins.right(),
                      target.right() + 1};
    const int yt[] = {target.top(), target.top() + margins.top(), target.bottom() + 1 - margins.bottom(),
                      target.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect from(QPoint(xs[column], ys[row]), QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect to(QPoint(xt[column], yt[row]), QPoint(xt[column + 1] - 1, yt[row + 1] - 1));
            // A part with no area is skipped, as happens to the centre when the target is no
            // larger than its margins.
            if (from.isValid() && to.isValid())
                painter.drawPixmap(to, pixmap, from);
        }
    }
}

} // namespace

const QMargins AssistantMenu::ShadowMargins(12, 16, 12, 20);
const QMargins AssistantMenu::ContentMargins(0, 3, 0, 3);

AssistantMenu::AssistantMenu(QWidget *parent)
    : QWidget(parent)
    , m_closeTimer(new QTimer(this))
{
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(100);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    QFont menuFont = font();
    menuFont.setPixelSize(14);
    setFont(menuFont);
}

void AssistantMenu::addActions(const QList<QAction *> &actions)
{
    m_toolTips.clear();
    for (QAction *action : actions) {
        // The highlight needs this: setChecked() has no effect on an action that is not checkable.
        action->setCheckable(true);
        m_actions.append(action);
    }
    // One entry per action kept, whatever an earlier call added.
    for (QAction *action : qAsConst(m_actions))
        m_toolTips.append(action->text());
    adjustSize();
}

void AssistantMenu::setItemMargins(const QMargins &margins)
{
    m_itemMargins = margins;
    adjustSize();
}

void AssistantMenu::setMaxWidth(int width)
{
    // Limits only where drawItem() shortens a text; sizeHint() does not use it, so no resize
    // follows.
    m_maxTextWidth = width;
}

QSize AssistantMenu::sizeHint() const
{
    // The width is always 12 + 12 + 144 = 168. Three items give a height of 6 + 36 + 3 *
    // ItemHeight.
    return QSize(ShadowMargins.left() + ShadowMargins.right() + MeasuredTextWidth,
                 ContentMargins.top() + ContentMargins.bottom() + ShadowMargins.top() + ShadowMargins.bottom() +
                     ItemHeight * m_actions.size());
}

QWidget *AssistantMenu::wrap(QWidget *container)
{
    container->setWindowFlags(container->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    container->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(ContainerMargin, ContainerMargin, ContainerMargin, ContainerMargin);
    // Adding the menu to the layout makes it a child of the container, so deleting the container
    // deletes the menu too.
    layout->addWidget(this, 0, Qt::AlignCenter);
    m_container = container;
    return container;
}

QWidget *AssistantMenu::carpace(QWidget *parent)
{
    // m_containerMadeByExec is not set here, so release() leaves such a container to its parent or
    // the caller.
    return wrap(new QWidget(parent));
}

// Returns as soon as the pop-up is shown; it does not wait for a choice. The container has no
// parent, so release() is what gets rid of it.
void AssistantMenu::exec(const QPoint &pos)
{
    m_containerMadeByExec = true;
    auto *container = new QWidget(nullptr, Qt::Popup);
    wrap(container);
    container->setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;}"));
    container->adjustSize();
    container->move(pos);
    container->show();
}

void AssistantMenu::release()
{
    // Deletion is deferred because release() runs inside the menu's own event handlers, and the
    // menu goes with its container. Both a click and a hide may get here; asking twice is
    // harmless.
    if (m_containerMadeByExec && m_container)
        m_container->deleteLater();
}

QRect AssistantMenu::itemRect(int i) const
{
    const QRect area = rect().marginsRemoved(ShadowMargins).marginsRemoved(ContentMargins);
    // The first item starts 16 + 3 = 19 pixels down, and each further one ItemHeight lower.
    // Painting and hit testing both use this rectangle, so they agree.
    return QRect(area.left(), area.top() + ItemHeight * i, area.width(), ItemHeight);
}

// More than a lookup: it unchecks every action except the one under the point. Callers set the
// highlight again where they want it.
QAction *AssistantMenu::mouseAt(const QPoint &point)
{
    QAction *found = nullptr;
    for (int i = 0; i < m_actions.size(); ++i) {
        if (!found && itemRect(i).contains(point))
            found = m_actions.at(i);
        else
            m_actions.at(i)->setChecked(false);
    }
    return found;
}

bool AssistantMenu::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_toolTips.show(static_cast<QHelpEvent *>(event), this))
        return true;
    return QWidget::event(event);
}

void AssistantMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QAction *action = mouseAt(event->pos());
    // A click beside the items or on a disabled one leaves the menu open.
    if (!action || !action->isEnabled()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The timer must start before hide(), which calls hideEvent() before it returns. With the
    // timer idle, that handler would release the container ahead of the action's signal.
    if (m_container) {
        // The container's hiding is this click's doing, not a close from outside.
        m_closeTimer->start();
        m_container->hide();
    }
    // The signal is sent directly, as trigger() would toggle the checkable action. The argument is
    // therefore true whatever the checked state.
    emit action->triggered(true);
    release();
}

void AssistantMenu::mouseMoveEvent(QMouseEvent *event)
{
    QAction *action = mouseAt(event->pos());
    if (action && action->isEnabled())
        action->setChecked(true);
    update();
}

void AssistantMenu::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
}

void AssistantMenu::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    QAction *action = mouseAt(mapFromGlobal(QCursor::pos()));
    if (action && action->isEnabled())
        action->setChecked(true);
    update();
}

void AssistantMenu::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Painted from back to front: the shadow, the white box over its middle, then the items.
    drawBorderImage(painter, rect(), QPixmap(QStringLiteral(":/common/images/common/menu_shadow.png")),
                    ShadowMargins);
    const QRect box = rect().marginsRemoved(ShadowMargins);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    painter.fillPath(path, QColor(QStringLiteral("#FFFFFF")));
    // Smoothing is wanted for the rounded corners only and is off again before the items are
    // drawn.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < m_actions.size(); ++i)
        drawItem(painter, i, itemRect(i));
}

void AssistantMenu::drawItem(QPainter &painter, int i, const QRect &item)
{
    QAction *action = m_actions.at(i);
    if (action->isEnabled() && action->isChecked())
        painter.fillRect(item, QColor(QStringLiteral("#F0F0F0")));
    const QRect textBox = item.marginsRemoved(m_itemMargins);
    painter.setPen(QColor(action->isEnabled() ? QStringLiteral("#38404A") : QStringLiteral("#B2B2B2")));
    painter.setFont(font());
    const QString text = action->text();
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight,
                                                   m_maxTextWidth - m_itemMargins.left() - m_itemMargins.right());
    painter.drawText(textBox, Qt::AlignCenter, shown);
    // Each paint refreshes the tooltip entry of the same index, so the entry list must stay as
    // long as m_actions.
    m_toolTips.update(size_t(i), textBox, text, shown != text);
}

void AssistantMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // An idle timer means the menu was closed without a choice, so the container is released here.
    // During a click the timer runs and mouseReleaseEvent() releases it after the signal.
    if (!m_closeTimer->isActive())
        release();
}
