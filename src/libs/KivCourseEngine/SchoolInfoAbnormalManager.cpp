/*
 * Records requests about a school's state and passes abnormal reports on to pages as signals. The
 * two update methods only record; reportAbnormal and clearAbnormal record first and emit
 * afterwards, so a directly connected slot already finds the call in the recorder.
 */
#include "SchoolInfoAbnormalManager.h"

#include <KivCommonEngine/StandIn.h>

SchoolInfoAbnormalManager *SchoolInfoAbnormalManager::instance()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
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

void SchoolInfoAbnormalManager::updateClosePopupWidgetTime(quint64 schoolId, uint time)
{
    m_recorder.record(QStringLiteral("updateClosePopupWidgetTime"), {schoolId, time});
}

void SchoolInfoAbnormalManager::reportAbnormal(quint64 schoolId, const Abnormal &abnormal)
{
    // Only the school and the type are recorded; the texts and colours travel in the signal alone.
    m_recorder.record(QStringLiteral("reportAbnormal"), {schoolId, abnormal.abnormalType});
    emit showSchoolInfoAbnormalPopup(schoolId, abnormal.abnormalType, abnormal.serviceType, abnormal.text,
                                     abnormal.linkText, abnormal.tipText, abnormal.iconPath, abnormal.borderColor,
                                     abnormal.backgroundColor, abnormal.animationColor, abnormal.animate);
}

void SchoolInfoAbnormalManager::clearAbnormal(quint64 schoolId)
{
    m_recorder.record(QStringLiteral("clearAbnormal"), {schoolId});
    emit hideSchoolInfoAbnormalPopup(schoolId);
}
