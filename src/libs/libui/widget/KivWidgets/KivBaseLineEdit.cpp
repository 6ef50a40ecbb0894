/*
 * Adds two things to a plain line edit: a clicked signal on a left press, and a text painted over
 * the right end of the field. That text is no part of the edit's content.
 */
#include "KivBaseLineEdit.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int RightTextMargin = 12;
const QColor RightTextColor(0x8D, 0x9A, 0xA9);

} // namespace

KivBaseLineEdit::KivBaseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

KivBaseLineEdit::KivBaseLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

void KivBaseLineEdit::setRightText(const QString &text)
{
    m_rightText = text;
    // The text is only drawn in paintEvent, so a repaint must be asked for.
    update();
}

void KivBaseLineEdit::setPlaceholderColor(const QColor &color)
{
    // Changing a copy keeps the palette's other colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, color);
    setPalette(palette);
}

void KivBaseLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The base class still gets the press, after clicked has been handled by direct connections.
    QLineEdit::mousePressEvent(event);
}

void KivBaseLineEdit::paintEvent(QPaintEvent *event)
{
    // The field paints first, or it would cover the text.
    QLineEdit::paintEvent(event);
    if (m_rightText.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(RightTextColor);
    painter.drawText(rect().adjusted(0, 0, -RightTextMargin, 0), Qt::AlignRight | Qt::AlignVCenter, m_rightText);
}
