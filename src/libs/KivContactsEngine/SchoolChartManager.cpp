/*
 * Keeps one set of user ids per school in memory, which setEmployee edits and isEmployee searches.
 * The constructor hands reset to StandIn, and a reset empties every school at once.
 */
#include "SchoolChartManager.h"

#include <KivCommonEngine/StandIn.h>

SchoolChartManager *SchoolChartManager::instance()
{
    static SchoolChartManager *manager = new SchoolChartManager;
    return manager;
}

SchoolChartManager::SchoolChartManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

bool SchoolChartManager::isEmployee(quint64 uid, quint64 schoolId) const
{
    if (schoolId != 0)
        return m_staff.value(schoolId).contains(uid);
    for (const QSet<quint64> &staff : m_staff) {
        if (staff.contains(uid))
            return true;
    }
    return false;
}

void SchoolChartManager::setEmployee(quint64 uid, quint64 schoolId, bool employee)
{
    // Removing from a school not yet listed leaves an empty set behind, which isEmployee answers
    // just like an unlisted school.
    if (employee)
        m_staff[schoolId].insert(uid);
    else
        m_staff[schoolId].remove(uid);
}

void SchoolChartManager::reset()
{
    m_staff.clear();
}
