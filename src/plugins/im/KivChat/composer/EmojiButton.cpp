/*
 * Draws the normal push button first and the emoji picture over it, so the button's states remain
 * visible around it.
 */
#include "EmojiButton.h"

#include "composer/PickerPicture.h"

#include <QPainter>

void EmojiButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    KivChat::drawPickerPicture(&painter, QStringLiteral(":/emoji/images/emoji/2.svg"), rect().adjusted(8, 8, -8, -8));
}
