#pragma once

#include "kivchat_export.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The title bar of the search pages: the title in the middle and a back button that stays
// hidden (nothing here shows it).
class KIVCHAT_EXPORT SearchWidgetHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SearchWidgetHeader(QWidget *parent = nullptr);

    static constexpr int TitleWidth = 400;
    static constexpr int TitlePixelSize = 18;

signals:
    void clickBack();

public slots:
    // Shows the title on one line, simplified and elided to TitleWidth.
    void setTitle(QString title);

private:
    QPushButton *m_backButton = nullptr;
    QLabel *m_titleLabel = nullptr;
};
