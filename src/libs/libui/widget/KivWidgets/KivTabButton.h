#pragma once

#include "kivwidgets_export.h"

#include <QPushButton>

// The widget kit's tab button: a flat push button whose look comes from its page's style sheet
// by object name.
class KIVWIDGETS_EXPORT KivTabButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KivTabButton(const QString &text, QWidget *parent = nullptr);
};
