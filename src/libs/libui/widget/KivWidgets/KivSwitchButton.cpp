/*
 * Paints a checkable button as a track with a knob, placed from isChecked() at each paint;
 * QAbstractButton does the toggling.
 */
#include "KivSwitchButton.h"

#include <QPainter>

KivSwitchButton::KivSwitchButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void KivSwitchButton::setChecked(bool checked, bool animate)
{
    Q_UNUSED(animate)
    QAbstractButton::setChecked(checked);
}

QSize KivSwitchButton::sizeHint() const
{
    return {30, 18};
}

void KivSwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps antialiased edges inside the widget. At 30x18 the track is 29x17
    // and the knob 13 wide, with x at 2.5 when off and 14.5 when on.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(0x00, 0x94, 0x71) : QColor(0xD3, 0xD6, 0xDB));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
