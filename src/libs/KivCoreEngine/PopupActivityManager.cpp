/*
 * Records each early user action by name in a CallRecorder and does nothing else with it. The
 * constructor gives StandIn a callback that clears the record.
 */
#include "PopupActivityManager.h"

#include <KivCommonEngine/StandIn.h>

namespace KivEngine {

PopupActivityManager *PopupActivityManager::instance()
{
    static PopupActivityManager *manager = new PopupActivityManager;
    return manager;
}

PopupActivityManager::PopupActivityManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_recorder.clear(); });
}

void PopupActivityManager::setActivedBeforeTriggered()
{
    m_recorder.record(QStringLiteral("setActivedBeforeTriggered"));
}

} // namespace KivEngine
