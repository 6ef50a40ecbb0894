#include "SlientLabel.h"

SlientLabel::SlientLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

SlientLabel::SlientLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}
