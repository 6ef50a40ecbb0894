#pragma once

#include "kivtouchsupport_export.h"

class QWidget;

// The host's touch gestures. A widget that grabs a gesture type takes part in it; for the
// kinetic scroll, a drag by touch scrolls the widget's scroll area, which then receives
// QScrollPrepareEvent and QScrollEvent. The stand-in keeps what was grabbed on the widget; the
// gestures themselves are the host's. GUI thread only.
class KIVTOUCHSUPPORT_EXPORT KivGesture
{
public:
    // The host numbers its gesture types as bits; the plug-in uses the kinetic scroll only.
    enum Type : int {
        KineticScroll = 16
    };

    // target takes part in the gestures of type; receiver (or target when null) is the one the
    // gesture reports to. False for a null target or a type the host does not offer.
    static bool grab(QWidget *target, Type type, QWidget *receiver = nullptr);
    // Touch scrolling of target (a scroll area's viewport): on, or off again. False for a null
    // target.
    static bool grabScroller(QWidget *target, bool enable);
    // The types target grabbed so far, or-ed together; 0 for none.
    static int grabbedTypes(const QWidget *target);
};
