#include "WaitingSpinnerWidget.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {

constexpr int Lines = 12;
constexpr int TurnMs = 80;
constexpr int TextHeight = 24;

} // namespace

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_turn(new QTimer(this))
    , m_centerOnParent(centerOnParent)
    , m_disableParent(disableParentWhenSpinning)
{
    setObjectName(QStringLiteral("WaitingSpinnerWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_turn->setInterval(TurnMs);
    connect(m_turn, &QTimer::timeout, this, [this]() {
        m_step = (m_step + 1) % Lines;
        update();
    });
    hide();
}

void WaitingSpinnerWidget::setInnerRadius(int radius)
{
    m_innerRadius = radius;
    centre();
}

void WaitingSpinnerWidget::setLineLength(int length)
{
    m_lineLength = length;
    centre();
}

void WaitingSpinnerWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    centre();
}

void WaitingSpinnerWidget::setBorderRaius(qreal radius)
{
    m_borderRadius = radius;
    update();
}

void WaitingSpinnerWidget::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void WaitingSpinnerWidget::setText(const QString &text, bool show)
{
    m_text = text;
    m_showText = show;
    centre();
}

void WaitingSpinnerWidget::start()
{
    m_spinning = true;
    centre();
    show();
    raise();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(false);
    m_turn->start();
}

void WaitingSpinnerWidget::stop()
{
    m_spinning = false;
    m_turn->stop();
    hide();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(true);
}

void WaitingSpinnerWidget::centre()
{
    const int side = 2 * (m_innerRadius + m_lineLength) + m_lineWidth;
    const int width = m_showText ? qMax(side, fontMetrics().horizontalAdvance(m_text) + 8) : side;
    resize(width, side + (m_showText ? TextHeight : 0));
    if (m_centerOnParent && parentWidget())
        move((parentWidget()->width() - this->width()) / 2, (parentWidget()->height() - height()) / 2);
    update();
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int side = 2 * (m_innerRadius + m_lineLength) + m_lineWidth;
    painter.translate(width() / 2.0, side / 2.0);
    for (int i = 0; i < Lines; ++i) {
        painter.save();
        painter.rotate(360.0 * i / Lines);
        QColor colour(Qt::gray);
        const int age = (m_step - i + Lines) % Lines;
        colour.setAlphaF(qMax(0.15, m_opacity * (1.0 - qreal(age) / Lines)));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(m_innerRadius, -m_lineWidth / 2.0, m_lineLength, m_lineWidth), m_borderRadius,
                                m_borderRadius);
        painter.restore();
    }
    if (m_showText) {
        painter.resetTransform();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, side, width(), TextHeight), Qt::AlignCenter, m_text);
    }
}
