#pragma once

#include "kivwidgets_export.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The widget kit's balloon tip: a text with a button, pointing at something with its arrow.
// The button closes it for good (closeTipWidget); where it points is its user's business.
class KIVWIDGETS_EXPORT BallonTipWidget : public QWidget
{
    Q_OBJECT
public:
    BallonTipWidget(QWidget *parent, int radius);

    void setContentWidgetWidth(int width);
    void setTipText(const QString &text);
    void setButtonText(const QString &text);
    // The side the arrow is on, and where along it (as the host numbers them).
    void setDirection(int direction);
    void setArrowPosition(int side, int along, int offset);

    QString tipText() const;
    QString buttonText() const;
    int direction() const { return m_direction; }

signals:
    // The button was pressed; the tip has hidden itself.
    void closeTipWidget();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_button = nullptr;
    int m_direction = 0;
};
