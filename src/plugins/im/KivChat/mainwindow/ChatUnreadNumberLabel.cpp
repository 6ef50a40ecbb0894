#include "mainwindow/ChatUnreadNumberLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor BadgeRed(QStringLiteral("#ED4747"));
constexpr int PillWidth = 23;
constexpr int PillHeight = 16;
constexpr int DotSize = 10;
constexpr int CircleRadius = 8;
constexpr int DotRadius = 3;
constexpr int MaxShown = 99;

} // namespace

ChatUnreadNumberLabel::ChatUnreadNumberLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setFixedSize(DotSize, DotSize);
}

void ChatUnreadNumberLabel::setShowNumber(bool show)
{
    m_showNumber = show;
    if (show)
        setFixedSize(PillWidth, PillHeight);
    else
        setFixedSize(DotSize, DotSize);
    update();
}

void ChatUnreadNumberLabel::setUnreadCount(int count)
{
    m_unreadCount = count;
    update();
}

void ChatUnreadNumberLabel::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(BadgeRed);
    if (!m_showNumber) {
        painter.drawEllipse(rect().center(), DotRadius, DotRadius);
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const bool many = m_unreadCount > MaxShown;
    if (many) {
        const int dx = (width() - PillWidth) / 2;
        const int dy = (height() - PillHeight) / 2;
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect().adjusted(dx, dy, -dx, -dy)), CircleRadius, CircleRadius);
        painter.fillPath(pill, BadgeRed);
    } else {
        painter.drawEllipse(QRectF(rect()).center(), CircleRadius, CircleRadius);
    }
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, many ? QStringLiteral("99+") : QString::number(m_unreadCount));
}
