/*
 * Creates the one guidance helper on first use and hands StandIn a callback that resets it.
 */
#include "UserGuidanceHelper.h"

#include <KivCommonEngine/StandIn.h>

UserGuidanceHelper *UserGuidanceHelper::getInstance()
{
    static UserGuidanceHelper *helper = new UserGuidanceHelper;
    return helper;
}

UserGuidanceHelper::UserGuidanceHelper(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}
