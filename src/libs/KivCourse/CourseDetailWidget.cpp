/*
 * Shows the given course id as a centred label and keeps the ids for its getters. Which courses
 * are public is shared by all instances through one static set, so setPublicCourse also affects
 * widgets already showing that course.
 */
#include "CourseDetailWidget.h"

#include <KivCommonEngine/StandIn.h>

#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {

QSet<quint64> &publicCourses()
{
    // The set is built on first use, which also registers its reset callback exactly once.
    static QSet<quint64> *courses = []() {
        auto *made = new QSet<quint64>;
        StandIn::onReset([made]() { made->clear(); });
        return made;
    }();
    return *courses;
}

} // namespace

CourseDetailWidget::CourseDetailWidget(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void CourseDetailWidget::setCourse(quint64 courseId)
{
    // School 0 replaces one given by an earlier call.
    setCourse(courseId, 0);
}

void CourseDetailWidget::setCourse(quint64 courseId, quint64 schoolId)
{
    m_courseId = courseId;
    m_schoolId = schoolId;
    m_label->setText(QStringLiteral("Course %1").arg(courseId));
}

bool CourseDetailWidget::isPublicCourse() const
{
    return publicCourses().contains(m_courseId);
}

void CourseDetailWidget::setPublicCourse(quint64 courseId, bool isPublic)
{
    if (isPublic)
        publicCourses().insert(courseId);
    else
        publicCourses().remove(courseId);
}
