/*
 * Keeps a map in which a course's key being present means it has an exam; setHasExam goes through
 * setExam, which changes the map before it emits updateExams.
 */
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
    ExamInfoPtr record;
    // A record already there is reused, keeping its details; false leaves the pointer null, which
    // setExam takes as removal.
    if (has)
        record = m_records.contains(courseId) ? m_records.value(courseId) : std::make_shared<ExamInfo>();
    setExam(courseId, record);
}

void ExamManager::setExam(quint64 courseId, const ExamInfoPtr &record)
{
    if (record)
        m_records.insert(courseId, record);
    else
        m_records.remove(courseId);
    emit updateExams({courseId});
}

void ExamManager::reset()
{
    m_records.clear();
}
