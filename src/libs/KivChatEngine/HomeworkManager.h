#pragma once

#include "HomeworkInfo.h"
#include "kivchatengine_export.h"

#include <QHash>
#include <QObject>

#include <vector>

// The homeworks of the user's courses, as far as the conversation list needs them.
class KIVCHATENGINE_EXPORT HomeworkManager : public QObject
{
    Q_OBJECT
public:
    static HomeworkManager *instance();

    bool hasHomework(quint64 courseId) const { return m_records.contains(courseId); }
    // The course's record for the signed-in user, or null when the course has none.
    HomeworkInfoPtr findHomework(quint64 courseId) const { return m_records.value(courseId); }

    // Feeding the stand-in: the course gets (or loses) a pending homework; updateHomeworks follows.
    void setHasHomework(quint64 courseId, bool has);
    // The course's record (null: none); updateHomeworks follows.
    void setHomework(quint64 courseId, const HomeworkInfoPtr &record);
    void reset();

signals:
    void updateHomeworks(const std::vector<quint64> &courseIds);

private:
    explicit HomeworkManager(QObject *parent = nullptr);

    QHash<quint64, HomeworkInfoPtr> m_records;
};
