/*
 * Passes the base class a copy of each wheel event with y moved onto x: an angle step of 120
 * becomes 600 across, while pixel deltas keep their length.
 */
#include "BtnQScrollArea.h"

#include <QWheelEvent>

void BtnQScrollArea::wheelEvent(QWheelEvent *event)
{
    QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(event->pixelDelta().y(), 0),
                         QPoint(5 * event->angleDelta().y(), 0), event->buttons(), event->modifiers(),
                         event->phase(), event->inverted());
    QScrollArea::wheelEvent(&sideways);
    // The base class marked only the copy, so its answer is carried back to the real event.
    event->setAccepted(sideways.isAccepted());
}
