#pragma once

#include "kivwidgets_export.h"

#include <QAbstractButton>

// The kit's on/off switch: a rounded track with a knob, green when on. A click toggles it.
class KIVWIDGETS_EXPORT KivSwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit KivSwitchButton(QWidget *parent = nullptr);

    // animate: the knob slides (the stand-in moves it at once either way).
    void setChecked(bool checked, bool animate);
    using QAbstractButton::setChecked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
