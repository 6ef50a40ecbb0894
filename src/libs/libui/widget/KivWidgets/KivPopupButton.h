#pragma once

#include "kivwidgets_export.h"

#include <QPushButton>

// The host kit's flat push button of toolbars: a picture from its style sheet, the pointing
// hand over it, and no keyboard focus of its own (the editor beside it keeps the focus).
class KIVWIDGETS_EXPORT KivPopupButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KivPopupButton(QWidget *parent = nullptr);
};
