/*
 * Joins the button and its registered pop-up into one hover area. leaveEvent holds back
 * hover(false) while the pointer is over the visible pop-up, and eventFilter emits it once the
 * pointer leaves the pop-up for somewhere other than the button. m_popup is a QPointer, so a
 * pop-up deleted elsewhere reads as null and the methods skip it.
 */
#include "KivHoverButton.h"

#include <QCursor>
#include <QEvent>

KivHoverButton::KivHoverButton(QWidget *parent)
    : QToolButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void KivHoverButton::showPopupWidget(const QPoint &pos)
{
    if (!m_popup)
        return;
    m_popup->move(pos);
    m_popup->show();
    m_popup->raise();
}

void KivHoverButton::hidePopupWidget(bool destroy)
{
    if (!m_popup)
        return;
    m_popup->hide();
    if (destroy)
        m_popup->deleteLater();
}

void KivHoverButton::enterEvent(QEvent *event)
{
    QToolButton::enterEvent(event);
    emit hover(true);
}

void KivHoverButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    if (!popupUnderPointer())
        emit hover(false);
}

void KivHoverButton::registerPopupWidget(QWidget *popup)
{
    // Moves the filter from the old pop-up to the new one; null only clears the registration.
    if (m_popup)
        m_popup->removeEventFilter(this);
    m_popup = popup;
    if (popup)
        popup->installEventFilter(this);
}

void KivHoverButton::unRegisterPopupWidget()
{
    if (m_popup)
        m_popup->removeEventFilter(this);
    m_popup = nullptr;
}

bool KivHoverButton::popupUnderPointer() const
{
    return m_popup && m_popup->isVisible() && m_popup->rect().contains(m_popup->mapFromGlobal(QCursor::pos()));
}

bool KivHoverButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && event->type() == QEvent::Leave && !rect().contains(mapFromGlobal(QCursor::pos())))
        emit hover(false);
    return QToolButton::eventFilter(watched, event);
}
