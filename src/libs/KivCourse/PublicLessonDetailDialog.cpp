/*
 * Builds a small card for a found public lesson: the constructor copies the search result, styles
 * the widget and stacks the course, lesson and school names as labels. The constructor is private,
 * so callers go through the static factory and get a plain QWidget. With a null parent the caller
 * has to delete it.
 */
#include "PublicLessonDetailDialog.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *PublicLessonDetailDialog::createDetailDialog(const KivEngine::PublicCourseSearchResult &result,
                                                      QWidget *parent)
{
    return new PublicLessonDetailDialog(result, parent);
}

PublicLessonDetailDialog::PublicLessonDetailDialog(const KivEngine::PublicCourseSearchResult &result,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_result(result)
{
    setObjectName(QStringLiteral("publicLessonDetail"));
    setMinimumHeight(160);
    setStyleSheet(QStringLiteral("QWidget#publicLessonDetail{background: #F7F8FA; border-radius: 6px;}"
                                 "QLabel{background: transparent; color: #333333; font-size: 14px;}"));
    // Without this attribute a QWidget subclass does not paint its style sheet background; the
    // sheet's selector matches the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    // Plain text: the names are the service's and may hold anything.
    for (const QString &line : {result.course.name, result.lesson.name, result.school.name}) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(line);
        layout->addWidget(label);
    }
    layout->addStretch();
}
