/*
 * Records which gesture types a widget takes part in as a bit mask in a dynamic property of that
 * widget. grab adds bits, ungrab and grabScroller clear them, and swipe reads the mask to decide
 * whether swipeStart is emitted.
 */
#include "KivGesture.h"

#include <KivCommonEngine/StandIn.h>

#include <QVariant>
#include <QWidget>
#include <QtDebug>

namespace {

// Kept on the widget itself, so it goes with the widget.
const char GrabbedProperty[] = "kivGestureTypes";

} // namespace

bool KivGesture::grab(QWidget *target, Type type, QWidget *receiver)
{
    Q_UNUSED(receiver)
    if (!target) {
        qWarning() << "no widget to grab gesture" << int(type);
        return false;
    }
    // Takes one type per call: Swipe and Pan or-ed together (513) are refused.
    if (type != KineticScroll && type != Swipe && type != Pan) {
        qWarning() << "unknown gesture type" << int(type);
        return false;
    }
    // Adds to earlier grabs: a mask of 1 with KineticScroll becomes 17.
    target->setProperty(GrabbedProperty, grabbedTypes(target) | int(type));
    return true;
}

int KivGesture::grabbedTypes(const QWidget *target)
{
    return target ? target->property(GrabbedProperty).toInt() : 0;
}

bool KivGesture::grabScroller(QWidget *target, bool enable)
{
    if (enable)
        return grab(target, KineticScroll);
    if (!target) {
        qWarning() << "no widget to release the touch scrolling of";
        return false;
    }
    // Clears the scroll bit alone: 17 goes back to 1, so a grabbed swipe stays.
    target->setProperty(GrabbedProperty, grabbedTypes(target) & ~int(KineticScroll));
    return true;
}

bool KivGesture::ungrab(QWidget *target, int type)
{
    if (!target) {
        qWarning() << "no widget to ungrab gesture" << type;
        return false;
    }
    target->setProperty(GrabbedProperty, grabbedTypes(target) & ~type);
    return true;
}

KivGesture *KivGesture::instance()
{
    static auto *gestures = new KivGesture;
    return gestures;
}

KivGesture::KivGesture(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_swipes = 0; });
}

bool KivGesture::swipe(QWidget *target, Qt::Orientation orientation, int delta)
{
    // A null target has the mask 0 and is refused here as well.
    if (!(grabbedTypes(target) & Swipe))
        return false;
    ++m_swipes;
    // The direction stays in the sign of delta: -30 is sent with distance 30.
    emit swipeStart(target, orientation, delta, delta < 0 ? -delta : delta);
    return true;
}
