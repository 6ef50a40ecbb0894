#pragma once

#include "kivchat_export.h"

#include <QPushButton>

// The emoji tab of the picker's bar: the button with an emoji face inset 8 px.
class KIVCHAT_EXPORT EmojiButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
