#include "KivBaseLineEdit.h"

KivBaseLineEdit::KivBaseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

KivBaseLineEdit::KivBaseLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}
