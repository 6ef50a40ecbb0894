#pragma once

#include "kivchat_export.h"

#include <QComboBox>

// A combo box that only serves as a field to click: a left-button press says so, keys do
// nothing, and no list ever drops down.
class KIVCHAT_EXPORT CustomCombox : public QComboBox
{
    Q_OBJECT
public:
    explicit CustomCombox(QWidget *parent = nullptr);

    void showPopup() override {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
