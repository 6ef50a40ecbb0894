#pragma once

#include "kivwidgets_export.h"

#include <QPushButton>
#include <QSize>

// The widget kit's tab button: a flat push button whose look comes from its page's style sheet
// by object name, with an optional line under its text.
class KIVWIDGETS_EXPORT KivTabButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KivTabButton(const QString &text, QWidget *parent = nullptr);

    // A line of this size, centred at the bottom, in the text's colour; onlyChecked: only while
    // the button is checked.
    void setUnderLineSize(const QSize &size, bool onlyChecked);
    QSize underLineSize() const { return m_underLine; }

    // Wide enough for its text in the heavier weight a checked tab shows it in.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_underLine;
    bool m_underLineOnlyChecked = true;
};
