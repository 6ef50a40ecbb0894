#include "UserGuidanceHelper.h"

UserGuidanceHelper *UserGuidanceHelper::getInstance()
{
    static UserGuidanceHelper *helper = new UserGuidanceHelper;
    return helper;
}

UserGuidanceHelper::UserGuidanceHelper(QObject *parent)
    : QObject(parent)
{
}
