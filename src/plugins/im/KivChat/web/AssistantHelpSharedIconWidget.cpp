/*
 * Paints an icon and a text as one clickable row. The setters and mouse handlers only store or
 * report something and ask for a repaint; paintEvent() draws the whole row from the stored strings
 * and the current hover state.
 */
#include "web/AssistantHelpSharedIconWidget.h"

#include "common/SvgPicture.h"

#include <QPainter>

namespace {

constexpr int IconSide = 28;
constexpr int IconInset = 8;
constexpr int TextLeft = 44;
constexpr int TextPixelSize = 13;

} // namespace

AssistantHelpSharedIconWidget::AssistantHelpSharedIconWidget(QWidget *parent)
    : QWidget(parent)
{
    // The height is the icon's 28 pixels with an inset of 8 above and below. The width leaves 139
    // - 44 - 8 = 87 pixels for the text.
    setFixedSize(139, 44);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void AssistantHelpSharedIconWidget::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void AssistantHelpSharedIconWidget::setText(const QString &text)
{
    m_text = text;
    update();
}

void AssistantHelpSharedIconWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit mouseClicked();
    update();
}

void AssistantHelpSharedIconWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    update();
}

void AssistantHelpSharedIconWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    update();
}

void AssistantHelpSharedIconWidget::paintEvent(QPaintEvent *event)
{
    // Both strings are needed: with only one of them set, neither is drawn.
    if (m_icon.isEmpty() || m_text.isEmpty()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), underMouse() ? QColor(0xFA, 0xFA, 0xFA) : QColor(0xF4, 0xF4, 0xF4));
    KivChat::renderSvg(&painter, m_icon, QRectF(IconInset, IconInset, IconSide, IconSide));
    QFont font = painter.font();
    font.setPixelSize(TextPixelSize);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRect(TextLeft, 0, width() - TextLeft - IconInset, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
}
