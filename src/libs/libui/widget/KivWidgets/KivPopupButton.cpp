/*
 * Sets the button up at construction; NoFocus excludes both Tab and click focus.
 */
#include "KivPopupButton.h"

KivPopupButton::KivPopupButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}
