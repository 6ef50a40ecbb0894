/*
 * Fills itself edge to edge with one LMSWebWidget and loads nothing itself, leaving that to
 * callers of getLMSWebWidget.
 */
#include "LMSCourseWidget.h"

#include "LMSWebWidget.h"

#include <QVBoxLayout>

LMSCourseWidget::LMSCourseWidget(quint64 schoolId, quint64 courseId, QWidget *parent, bool isLmsCourse, int theme)
    : QWidget(parent)
    , m_web(new LMSWebWidget(schoolId, courseId, this, theme))
    , m_isLmsCourse(isLmsCourse)
    , m_courseId(courseId)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_web);
}
