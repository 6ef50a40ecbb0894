#include "mainwindow/SearchClassWidget.h"

SearchClassWidget::SearchClassWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchClassWidget"));
}
