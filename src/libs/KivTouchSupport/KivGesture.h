#pragma once

#include "kivtouchsupport_export.h"

#include <QObject>

class QWidget;

// The host's touch gestures. A widget that grabs a gesture type takes part in it; for the
// kinetic scroll, a drag by touch scrolls the widget's scroll area, which then receives
// QScrollPrepareEvent and QScrollEvent. The stand-in keeps what was grabbed on the widget; the
// gestures themselves are the host's. GUI thread only.
class KIVTOUCHSUPPORT_EXPORT KivGesture : public QObject
{
    Q_OBJECT
public:
    // The host numbers its gesture types as bits; the plug-in uses the swipe and the pan (the
    // group page's tabs) and the kinetic scroll.
    enum Type : int {
        Swipe = 1,
        KineticScroll = 16,
        Pan = 512
    };

    // Where the host reports the gestures it recognised.
    static KivGesture *instance();

    // target takes part in the gestures of type; receiver (or target when null) is the one the
    // gesture reports to. False for a null target or a type the host does not offer.
    static bool grab(QWidget *target, Type type, QWidget *receiver = nullptr);
    // Touch scrolling of target (a scroll area's viewport): on, or off again. False for a null
    // target.
    static bool grabScroller(QWidget *target, bool enable);
    // target no longer takes part in the gestures of type (any of the host's type bits, also
    // those the plug-in never grabs). False for a null target.
    static bool ungrab(QWidget *target, int type);
    // The types target grabbed so far, or-ed together; 0 for none.
    static int grabbedTypes(const QWidget *target);

    // Feeding the stand-in: a swipe by touch on target, which reaches swipeStart only when
    // target grabbed Swipe. Counted (swipes), false when it did not reach.
    bool swipe(QWidget *target, Qt::Orientation orientation, int delta);
    int swipes() const { return m_swipes; }

signals:
    // A swipe began on target; delta > 0 towards the right (or down), distance in pixels.
    void swipeStart(QObject *target, Qt::Orientation orientation, int delta, int distance);

private:
    explicit KivGesture(QObject *parent = nullptr);

    int m_swipes = 0;
};
