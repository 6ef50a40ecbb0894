#include "KivTabButton.h"

#include <QPainter>

KivTabButton::KivTabButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void KivTabButton::setUnderLineSize(const QSize &size, bool onlyChecked)
{
    m_underLine = size;
    m_underLineOnlyChecked = onlyChecked;
    update();
}

void KivTabButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_underLine.isEmpty() || (m_underLineOnlyChecked && !isChecked()))
        return;
    QPainter painter(this);
    const QRect line((width() - m_underLine.width()) / 2, height() - m_underLine.height(), m_underLine.width(),
                     m_underLine.height());
    painter.fillRect(line, palette().color(QPalette::ButtonText));
}
