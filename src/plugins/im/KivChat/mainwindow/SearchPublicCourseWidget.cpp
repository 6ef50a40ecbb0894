#include "mainwindow/SearchPublicCourseWidget.h"

SearchPublicCourseWidget::SearchPublicCourseWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchPublicCourseWidget"));
}
