#include "mainwindow/ClassLineEdit.h"

ClassLineEdit::ClassLineEdit(QWidget *parent)
    : KivSearchLineEdit(parent)
{
}

ClassLineEdit::ClassLineEdit(const QString &text, QWidget *parent)
    : KivSearchLineEdit(text, parent)
{
}

void ClassLineEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
}
