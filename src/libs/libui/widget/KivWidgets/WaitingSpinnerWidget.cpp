/*
 * Paints a fixed-size box with twelve spokes over its parent and ties its showing to the parent's
 * enabled state. Starting places, shows and raises the box before disabling the parent if asked;
 * stopping hides it and enables the parent. An event filter on the parent passes its resizes to
 * place, which keeps the box centred.
 */
#include "WaitingSpinnerWidget.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int BoxSize = 120;

} // namespace

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_center(centerOnParent)
    , m_disableParent(disableParentWhenSpinning)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(BoxSize, BoxSize);
    // A child not hidden explicitly would appear together with its parent, before start.
    hide();
    if (parent)
        parent->installEventFilter(this);
}

void WaitingSpinnerWidget::setText(const QString &text, bool show)
{
    m_text = text;
    m_showText = show;
    update();
}

void WaitingSpinnerWidget::start()
{
    m_spinning = true;
    place();
    show();
    raise();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(false);
}

void WaitingSpinnerWidget::stop()
{
    m_spinning = false;
    hide();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(true);
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(rect(), m_borderRadius, m_borderRadius);
    painter.setOpacity(1.0);
    painter.setPen(QPen(Qt::white, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    // A shown text moves the ring up 12 pixels: in the 120 box the centre goes from (60,60) to
    // (60,48).
    const QPointF centre(width() / 2.0, height() / 2.0 - (m_showText ? 12 : 0));
    for (int i = 0; i < 12; ++i) {
        // Without the save and restore, the rotations and translations would add up from spoke to
        // spoke.
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 30.0);
        painter.drawLine(QPointF(m_innerRadius, 0), QPointF(m_innerRadius + m_lineLength, 0));
        painter.restore();
    }
    if (m_showText)
        painter.drawText(rect().adjusted(4, 0, -4, -8), Qt::AlignHCenter | Qt::AlignBottom, m_text);
}

bool WaitingSpinnerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the base class lets it go on to the parent.
    return QWidget::eventFilter(watched, event);
}

void WaitingSpinnerWidget::place()
{
    if (m_center && parentWidget())
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}
