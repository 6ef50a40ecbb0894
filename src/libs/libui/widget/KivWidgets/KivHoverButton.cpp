#include "KivHoverButton.h"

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
    emit hover(false);
}
