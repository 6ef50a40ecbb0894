#pragma once

#include "kivwidgets_export.h"

#include <QColor>
#include <QLineEdit>

// The kit's line edit, the base of its special fields: it tells a left-button press (a
// read-only field serves as a button), and it may show a grey text at its right, inside the
// field (the room of that text is the caller's to keep free).
class KIVWIDGETS_EXPORT KivBaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KivBaseLineEdit(QWidget *parent = nullptr);
    explicit KivBaseLineEdit(const QString &text, QWidget *parent = nullptr);

    void setRightText(const QString &text);
    QString rightText() const { return m_rightText; }
    void setPlaceholderColor(const QColor &color);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_rightText;
};
