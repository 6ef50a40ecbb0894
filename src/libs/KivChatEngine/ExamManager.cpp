#include "ExamManager.h"

#include <KivCommonEngine/StandIn.h>

ExamManager *ExamManager::instance()
{
    static ExamManager *manager = new ExamManager;
    return manager;
}

ExamManager::ExamManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void ExamManager::setHasExam(quint64 courseId, bool has)
{
    if (has)
        m_courses.insert(courseId);
    else
        m_courses.remove(courseId);
    emit updateExams({courseId});
}

void ExamManager::reset()
{
    m_courses.clear();
}
