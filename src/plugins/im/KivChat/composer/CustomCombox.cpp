/*
 * Emits clicked() on a left press before QComboBox handles it, and accepts key presses unused, so
 * they do not travel on to the parent.
 */
#include "CustomCombox.h"

#include <QKeyEvent>
#include <QMouseEvent>

CustomCombox::CustomCombox(QWidget *parent)
    : QComboBox(parent)
{
}

void CustomCombox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QComboBox::mousePressEvent(event);
}

void CustomCombox::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}
