/*
 * Tracks in m_mousePressed whether a button is held, updating it before the base handler so that
 * slots run from there see the new state.
 */
#include "KivListView.h"

#include <QMouseEvent>

KivListView::KivListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void KivListView::mousePressEvent(QMouseEvent *event)
{
    m_mousePressed = true;
    QListView::mousePressEvent(event);
}

void KivListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mousePressed = event->buttons() != Qt::NoButton;
    QListView::mouseReleaseEvent(event);
}
