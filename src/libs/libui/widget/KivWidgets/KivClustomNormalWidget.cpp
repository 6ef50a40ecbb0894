/*
 * Paints a rounded card and lays out at most one centre widget on it, owning that widget and
 * deleting it when another takes its place.
 */
#include "KivClustomNormalWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int Radius = 8;

} // namespace

KivClustomNormalWidget::KivClustomNormalWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
}

void KivClustomNormalWidget::setCenterWidget(QWidget *widget)
{
    // Setting the same widget again must stop here, or it would be deleted and then added.
    if (m_center == widget)
        return;
    // The QPointer is null if the widget died elsewhere, and deleting null does nothing.
    delete m_center;
    m_center = widget;
    if (widget)
        m_layout->addWidget(widget);
}

void KivClustomNormalWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inwards keeps the one-pixel outline inside the widget and sharp.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    painter.fillPath(card, Qt::white);
    painter.strokePath(card, QPen(QColor(0xE5, 0xE5, 0xE5)));
}
