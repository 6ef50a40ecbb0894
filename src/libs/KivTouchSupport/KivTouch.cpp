/*
 * Passes each press it is fed to the listeners of mousePressed, through one shared instance
 * created on first use.
 */
#include "KivTouch.h"

#include <KivCommonEngine/StandIn.h>

KivTouch *KivTouch::instance()
{
    static KivTouch *touch = new KivTouch;
    return touch;
}

KivTouch::KivTouch(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_deviceType = 0; });
}

void KivTouch::press(QWindow *window, const QPoint &globalPos, bool isSynthesized)
{
    emit mousePressed(window, globalPos, isSynthesized);
}
