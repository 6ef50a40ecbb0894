#pragma once

#include "kivwidgets_export.h"

#include <QScrollArea>

// The kit's scroll area: resizable content, no frame, and (with touch) scrolled by touch
// gestures as well.
class KIVWIDGETS_EXPORT KivScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit KivScrollArea(QWidget *parent = nullptr, bool touch = false);

    bool isTouchScrolling() const { return m_touch; }

private:
    bool m_touch = false;
};
