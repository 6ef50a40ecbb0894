/*
 * Paints the button as usual and then its cover on top, from a scaled copy that is made when first
 * painted and again after a new cover or pixel ratio.
 */
#include "BtnEmotionCover.h"

#include <QPainter>

void BtnEmotionCover::setCover(const QPixmap &cover)
{
    m_cover = cover;
    m_scaled = QPixmap();
    update();
}

void BtnEmotionCover::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_cover.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize icon = iconSize();
    if (m_scaled.isNull() || !qFuzzyCompare(m_scaled.devicePixelRatioF(), ratio)) {
        // Scaled in device pixels: a 40 by 20 cover in a 24 by 24 icon at ratio 2 becomes 48 by
        // 24, shown as 24 by 12 and so moved down by 6 below.
        m_scaled = m_cover.scaled(icon * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    const QRect square(QPoint((width() - icon.width()) / 2, (height() - icon.height()) / 2), icon);
    const QSizeF shown = QSizeF(m_scaled.size()) / ratio;
    const QPointF at(square.x() + (square.width() - shown.width()) / 2,
                     square.y() + (square.height() - shown.height()) / 2);
    QPainter painter(this);
    painter.drawPixmap(at, m_scaled);
}
