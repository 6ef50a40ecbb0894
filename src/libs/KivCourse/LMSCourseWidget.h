#pragma once

#include "kivcourse_export.h"

#include <QWidget>

class LMSWebWidget;

// The host's course page of a class: its web view of the learning system, under a cover that
// shows while the school's service is not available.
class KIVCOURSE_EXPORT LMSCourseWidget : public QWidget
{
    Q_OBJECT
public:
    LMSCourseWidget(quint64 schoolId, quint64 courseId, QWidget *parent = nullptr, bool isLmsCourse = true,
                    int theme = 0);

    LMSWebWidget *getLMSWebWidget() const { return m_web; }
    void setAbnormalWidgetVisible(bool visible) { m_abnormal = visible; }
    void chatWith(quint64 courseId) { m_courseId = courseId; }

    bool isAbnormalWidgetVisible() const { return m_abnormal; }
    bool isLmsCourse() const { return m_isLmsCourse; }
    quint64 courseId() const { return m_courseId; }

private:
    LMSWebWidget *m_web = nullptr;
    bool m_isLmsCourse = true;
    bool m_abnormal = false;
    quint64 m_courseId = 0;
};
