#pragma once

#include "kivcourse_export.h"

#include <QWidget>

class QLabel;

// The host's web page of a course's learning system (activities, scores, the teaching plan).
// The stand-in names what it would load.
class KIVCOURSE_EXPORT LMSWebWidget : public QWidget
{
    Q_OBJECT
public:
    LMSWebWidget(quint64 schoolId, quint64 courseId, QWidget *parent = nullptr, int theme = 0);

    void loadTeachPlanUrl(quint64 courseId, quint64 schoolId);

    quint64 schoolId() const { return m_schoolId; }
    quint64 courseId() const { return m_courseId; }
    QString loaded() const { return m_loaded; }

private:
    QLabel *m_label = nullptr;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    QString m_loaded;
};
