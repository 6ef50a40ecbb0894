#pragma once

#include "kivchatengine_export.h"

#include <QObject>
#include <QSet>

#include <vector>

// The homeworks of the user's courses, as far as the conversation list needs them.
class KIVCHATENGINE_EXPORT HomeworkManager : public QObject
{
    Q_OBJECT
public:
    static HomeworkManager *instance();

    bool hasHomework(quint64 courseId) const { return m_courses.contains(courseId); }

    // Feeding the stand-in: the course gets (or loses) a pending homework; updateHomeworks follows.
    void setHasHomework(quint64 courseId, bool has);
    void reset();

signals:
    void updateHomeworks(const std::vector<quint64> &courseIds);

private:
    explicit HomeworkManager(QObject *parent = nullptr);

    QSet<quint64> m_courses;
};
