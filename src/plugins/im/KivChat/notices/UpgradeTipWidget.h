#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

class QLabel;

// The bar over a notice's text telling that this version shows only part of what the notice
// holds (a notice with a title was written by a newer client). Its close button hides it; its
// height follows its text at its width.
class KIVCHAT_EXPORT UpgradeTipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UpgradeTipWidget(QWidget *parent = nullptr);

    // Measures the text at the bar's width and fixes the label's and the bar's heights.
    void adjustTipSize();

protected:
    // The layout gives the bar its width after the window's resize: measured again then.
    void resizeEvent(QResizeEvent *event) override;

private:
    QString text;
    QLabel *textLabel = nullptr;
};
