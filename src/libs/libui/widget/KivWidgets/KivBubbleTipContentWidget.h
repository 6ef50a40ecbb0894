#pragma once

#include "kivwidgets_export.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The kit's guidance bubble content: a bold title, a wrapped explanation and an OK button,
// meant to sit in a KivPointHandleWidget. The explanation's height beyond one line is
// getYInterval, which the owner adds to the bubble's height.
class KIVWIDGETS_EXPORT KivBubbleTipContentWidget : public QWidget
{
    Q_OBJECT
public:
    KivBubbleTipContentWidget(const QString &title, const QString &content, const QString &okText,
                              QWidget *parent = nullptr);

    QString title() const;
    QString content() const;
    QPushButton *okButton() const { return m_ok; }
    // The explanation's height at the bubble's text width beyond its first line.
    int getYInterval() const;

signals:
    void clickedOkButton();

private:
    QLabel *m_title = nullptr;
    QLabel *m_content = nullptr;
    QPushButton *m_ok = nullptr;
};
