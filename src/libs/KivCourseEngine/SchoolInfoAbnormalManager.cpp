#include "SchoolInfoAbnormalManager.h"

#include <KivCommonEngine/StandIn.h>

SchoolInfoAbnormalManager *SchoolInfoAbnormalManager::instance()
{
    static SchoolInfoAbnormalManager *manager = new SchoolInfoAbnormalManager;
    return manager;
}

SchoolInfoAbnormalManager::SchoolInfoAbnormalManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_recorder.clear(); });
}

void SchoolInfoAbnormalManager::updateSchoolAbnormalInfo(quint64 schoolId, int kind, bool force)
{
    m_recorder.record(QStringLiteral("updateSchoolAbnormalInfo"), {schoolId, kind, force});
}
