#include "chatpage/MultiSelectWidget.h"

MultiSelectWidget::MultiSelectWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(120);
}
