/*
 * Adds an optional line on top of the normal button painting and reserves width for bolder text,
 * so a tab needn't grow when checked.
 */
#include "KivTabButton.h"

#include <QFontMetrics>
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

QSize KivTabButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    QFont heavier = font();
    heavier.setWeight(QFont::DemiBold);
    // If normal text takes 40 pixels and DemiBold 43, the hint grows by 3; a narrower bold face
    // never shrinks it.
    const int extra = QFontMetrics(heavier).horizontalAdvance(text()) - QFontMetrics(font()).horizontalAdvance(text());
    hint.setWidth(hint.width() + qMax(0, extra));
    return hint;
}

void KivTabButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    // An unset size is invalid and so empty: no line appears until setUnderLineSize gives both
    // sides a positive length.
    if (m_underLine.isEmpty() || (m_underLineOnlyChecked && !isChecked()))
        return;
    QPainter painter(this);
    const QRect line((width() - m_underLine.width()) / 2, height() - m_underLine.height(), m_underLine.width(),
                     m_underLine.height());
    painter.fillRect(line, palette().color(QPalette::ButtonText));
}
