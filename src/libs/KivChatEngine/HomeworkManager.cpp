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
    if (has)
        m_courses.insert(courseId);
    else
        m_courses.remove(courseId);
    emit updateHomeworks({courseId});
}

void HomeworkManager::reset()
{
    m_courses.clear();
}
