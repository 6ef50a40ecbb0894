#include "KivGesture.h"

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
    if (type != KineticScroll) {
        qWarning() << "unknown gesture type" << int(type);
        return false;
    }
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
    target->setProperty(GrabbedProperty, grabbedTypes(target) & ~int(KineticScroll));
    return true;
}
