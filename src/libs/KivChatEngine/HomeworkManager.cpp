/*
 * Maps courses to homework records, a present key meaning there is homework; setHasHomework goes
 * through setHomework, which changes the map before it emits updateHomeworks.
 */
#include "HomeworkManager.h"

#include <KivCommonEngine/StandIn.h>

HomeworkManager *HomeworkManager::instance()
{
    static HomeworkManager *manager = new HomeworkManager;
    return manager;
}

HomeworkManager::HomeworkManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void HomeworkManager::setHasHomework(quint64 courseId, bool has)
{
    HomeworkInfoPtr record;
    // An existing record is kept, even a summary; a new one must be a derived class, as
    // HomeworkInfo's constructor is protected.
    if (has)
        record = m_records.contains(courseId) ? m_records.value(courseId) : std::make_shared<HomeworkEntity>();
    setHomework(courseId, record);
}

void HomeworkManager::setHomework(quint64 courseId, const HomeworkInfoPtr &record)
{
    if (record)
        m_records.insert(courseId, record);
    else
        m_records.remove(courseId);
    emit updateHomeworks({courseId});
}

void HomeworkManager::reset()
{
    m_records.clear();
}
