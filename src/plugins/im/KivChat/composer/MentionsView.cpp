/*
 * Sets up the list so that hover reaches the rows with no button pressed, and lets touch gestures
 * scroll the viewport.
 */
#include "MentionsView.h"

#include <KivTouchSupport/KivGesture.h>

MentionsView::MentionsView(QWidget *parent)
    : QListView(parent)
{
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    KivGesture::grabScroller(viewport(), true);
}
