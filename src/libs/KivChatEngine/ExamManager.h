#pragma once

#include "kivchatengine_export.h"

#include <QObject>
#include <QSet>

#include <vector>

// The exams of the user's courses, as far as the conversation list needs them.
class KIVCHATENGINE_EXPORT ExamManager : public QObject
{
    Q_OBJECT
public:
    static ExamManager *instance();

    bool hasExam(quint64 courseId) const { return m_courses.contains(courseId); }

    // Feeding the stand-in: the course gets (or loses) a pending exam; updateExams follows.
    void setHasExam(quint64 courseId, bool has);
    void reset();

signals:
    void updateExams(const std::vector<quint64> &courseIds);

private:
    explicit ExamManager(QObject *parent = nullptr);

    QSet<quint64> m_courses;
};
