/*
 * Creates the shared permission table on first use and hands its reset to StandIn; items not set
 * read as 0.
 */
#include "NavigationViewPermisionManager.h"

#include <KivCommonEngine/StandIn.h>

NavigationViewPermisionManager *NavigationViewPermisionManager::instance()
{
    static NavigationViewPermisionManager *manager = new NavigationViewPermisionManager;
    return manager;
}

NavigationViewPermisionManager::NavigationViewPermisionManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}
