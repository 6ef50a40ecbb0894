#pragma once

#include "kivchat_export.h"

#include <QScrollArea>

// The scroll area of the picker's tabs: the wheel turned sideways, five times as far.
class KIVCHAT_EXPORT BtnQScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
