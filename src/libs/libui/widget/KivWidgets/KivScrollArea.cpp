/*
 * Configures the area at construction: the content widget resizes with the viewport.
 */
#include "KivScrollArea.h"

KivScrollArea::KivScrollArea(QWidget *parent, bool touch)
    : QScrollArea(parent)
    , m_touch(touch)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}
