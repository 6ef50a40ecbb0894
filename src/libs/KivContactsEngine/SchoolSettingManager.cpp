/*
 * Answers settings queries from an in-memory table with one JSON object per school.
 * setSchoolSetting replaces a school's whole object and signals it, while reset also drops the
 * recorded calls.
 */
#include "SchoolSettingManager.h"

#include <KivCommonEngine/StandIn.h>

namespace Org {

SchoolSettingManager *SchoolSettingManager::getInstance()
{
    static SchoolSettingManager *manager = new SchoolSettingManager;
    return manager;
}

SchoolSettingManager::SchoolSettingManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

QJsonObject SchoolSettingManager::getShoolSettingInfo(quint64 schoolId, bool refresh)
{
    // The refresh flag is only recorded; the answer is whatever is stored, an empty object for an
    // unknown school.
    m_recorder.record(QStringLiteral("getShoolSettingInfo"), {schoolId, refresh});
    return m_settings.value(schoolId);
}

bool SchoolSettingManager::canShowClassCount(quint64 schoolId, quint64 courseId) const
{
    // A missing or non-boolean showClassCount counts as true, so only an explicit false hides the
    // number.
    Q_UNUSED(courseId)
    return m_settings.value(schoolId).value(QStringLiteral("showClassCount")).toBool(true);
}

void SchoolSettingManager::setSchoolSetting(quint64 schoolId, const QJsonObject &settings)
{
    m_settings.insert(schoolId, settings);
    emit getSchoolSettingFinished(schoolId);
}

void SchoolSettingManager::reset()
{
    m_settings.clear();
    m_recorder.clear();
}

} // namespace Org
