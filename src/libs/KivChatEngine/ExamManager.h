#pragma once

#include "ExamInfo.h"
#include "kivchatengine_export.h"

#include <QHash>
#include <QObject>

#include <vector>

// The exams of the user's courses, as far as the conversation list needs them.
class KIVCHATENGINE_EXPORT ExamManager : public QObject
{
    Q_OBJECT
public:
    static ExamManager *instance();

    bool hasExam(quint64 courseId) const { return m_records.contains(courseId); }
    // The course's record for the signed-in user, or null when the course has none.
    ExamInfoPtr findExam(quint64 courseId) const { return m_records.value(courseId); }

    // Feeding the stand-in: the course gets (or loses) a pending exam; updateExams follows.
    void setHasExam(quint64 courseId, bool has);
    // The course's record (null: none); updateExams follows.
    void setExam(quint64 courseId, const ExamInfoPtr &record);
    void reset();

signals:
    void updateExams(const std::vector<quint64> &courseIds);

private:
    explicit ExamManager(QObject *parent = nullptr);

    QHash<quint64, ExamInfoPtr> m_records;
};
