/*
 * Sends key presses straight to QLineEdit, bypassing the key handling of KivSearchLineEdit, its
 * direct base class.
 */
#include "mainwindow/PublicCourseLineEdit.h"

PublicCourseLineEdit::PublicCourseLineEdit(QWidget *parent)
    : KivSearchLineEdit(parent)
{
}

PublicCourseLineEdit::PublicCourseLineEdit(const QString &text, QWidget *parent)
    : KivSearchLineEdit(text, parent)
{
}

void PublicCourseLineEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
}
