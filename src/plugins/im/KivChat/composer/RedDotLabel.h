#pragma once

#include "kivchat_export.h"

#include <QLabel>

// The red "new" dot over a toolbar button, sized for the screen under the pointer.
class KIVCHAT_EXPORT RedDotLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RedDotLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius = 0;
};
