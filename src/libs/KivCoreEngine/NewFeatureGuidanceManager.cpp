/*
 * Tracks pending guidances as a set of indexes: setting one adds it silently, hiding it removes it
 * and signals.
 */
#include "NewFeatureGuidanceManager.h"

#include <KivCommonEngine/StandIn.h>

NewFeatureGuidanceManager *NewFeatureGuidanceManager::instance()
{
    static NewFeatureGuidanceManager *manager = new NewFeatureGuidanceManager;
    return manager;
}

NewFeatureGuidanceManager::NewFeatureGuidanceManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void NewFeatureGuidanceManager::hideNewFeatureGuidance(int index)
{
    // remove is true only when the index was present, so hiding twice signals once.
    if (m_pending.remove(index))
        emit hideNewFeatureGuidanceSignal(index);
}

void NewFeatureGuidanceManager::setShowNewFeatureGuidance(int index)
{
    m_pending.insert(index);
}
