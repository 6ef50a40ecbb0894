#include "LMSWebWidget.h"

#include <QLabel>
#include <QVBoxLayout>

LMSWebWidget::LMSWebWidget(quint64 schoolId, quint64 courseId, QWidget *parent, int theme)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_schoolId(schoolId)
    , m_courseId(courseId)
{
    Q_UNUSED(theme)
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void LMSWebWidget::loadTeachPlanUrl(quint64 courseId, quint64 schoolId)
{
    m_loaded = QStringLiteral("teaching plan %1 %2").arg(courseId).arg(schoolId);
    m_label->setText(m_loaded);
}
