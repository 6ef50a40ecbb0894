/*
 * Keeps a box of fixed size at a given place and adds a strip beside it for an arrow. Setters that
 * affect geometry store their value and call layOut, which recomputes everything from the fields,
 * so their order doesn't matter. The tip position affects painting alone and just schedules a
 * repaint. paintEvent fills the triangle inside the strip that layOut reserved.
 */
#include "KivPointHandleWidget.h"

#include <QPainter>
#include <QPainterPath>

KivPointHandleWidget::KivPointHandleWidget(QWidget *parent, bool isWindow)
    : QWidget(parent, isWindow ? Qt::Tool | Qt::FramelessWindowHint : Qt::Widget)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void KivPointHandleWidget::setHasArrow(bool hasArrow, const QColor &colour)
{
    m_hasArrow = hasArrow;
    // An invalid colour, the default argument, keeps the previous one.
    if (colour.isValid())
        m_arrowColour = colour;
    layOut();
}

void KivPointHandleWidget::setCurrentAlignment(Alignment alignment)
{
    m_alignment = alignment;
    layOut();
}

void KivPointHandleWidget::setCentreWidget(QWidget *widget)
{
    m_centre = widget;
    if (widget)
        widget->setParent(this);
    layOut();
}

void KivPointHandleWidget::setCentreWidgetSize(const QSize &size)
{
    m_centreSize = size;
    layOut();
}

void KivPointHandleWidget::setCutHeadWidth(int width)
{
    m_cutHeadWidth = qMax(0, width);
    layOut();
}

void KivPointHandleWidget::setCutHeadPos(int pos)
{
    m_cutHeadPos = pos;
    update();
}

void KivPointHandleWidget::movePos(const QPoint &pos)
{
    m_boxPos = pos;
    layOut();
}

void KivPointHandleWidget::raiseWidget()
{
    raise();
}

void KivPointHandleWidget::hideWidget()
{
    hide();
}

// The arrow takes cutHeadWidth beside the box on its side; the widget grows by that much.
void KivPointHandleWidget::layOut()
{
    const int head = m_hasArrow ? m_cutHeadWidth : 0;
    const bool vertical = m_alignment == Top || m_alignment == Bottom;
    // An unset QSize is invalid (-1, -1); it counts as empty, leaving room for the arrow strip
    // alone.
    const QSize size = m_centreSize.isValid() ? m_centreSize : QSize(0, 0);
    resize(vertical ? QSize(size.width(), size.height() + head) : QSize(size.width() + head, size.height()));
    // A top or left arrow pushes the box off the widget's origin, so the widget moves back by the
    // same amount. With head 8, Top and m_boxPos (100, 50), the widget goes to (100, 42) and the
    // box stays put.
    const QPoint boxOffset(m_alignment == Left ? head : 0, m_alignment == Top ? head : 0);
    move(m_boxPos - boxOffset);
    if (m_centre)
        m_centre->setGeometry(QRect(boxOffset, size));
}

void KivPointHandleWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_hasArrow || m_cutHeadWidth == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int head = m_cutHeadWidth;
    QPainterPath arrow;
    // The base is twice the head wide: head 8 and position 20 on Top give (12, 8), (20, 0), (28,
    // 8).
    switch (m_alignment) {
    case Top:
        arrow.moveTo(m_cutHeadPos - head, head);
        arrow.lineTo(m_cutHeadPos, 0);
        arrow.lineTo(m_cutHeadPos + head, head);
        break;
    case Bottom:
        arrow.moveTo(m_cutHeadPos - head, height() - head);
        arrow.lineTo(m_cutHeadPos, height());
        arrow.lineTo(m_cutHeadPos + head, height() - head);
        break;
    case Left:
        arrow.moveTo(head, m_cutHeadPos - head);
        arrow.lineTo(0, m_cutHeadPos);
        arrow.lineTo(head, m_cutHeadPos + head);
        break;
    case Right:
        arrow.moveTo(width() - head, m_cutHeadPos - head);
        arrow.lineTo(width(), m_cutHeadPos);
        arrow.lineTo(width() - head, m_cutHeadPos + head);
        break;
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, m_arrowColour);
}
