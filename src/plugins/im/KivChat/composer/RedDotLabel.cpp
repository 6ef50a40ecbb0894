#include "RedDotLabel.h"

#include <KivUtils/KivUtils.h>

#include <QCursor>
#include <QPainter>
#include <QScreen>

RedDotLabel::RedDotLabel(QWidget *parent)
    : QLabel(parent)
{
    if (QScreen *screen = KivUtils::screen(QCursor::pos()))
        m_radius = 3.0 * (screen->availableGeometry().width() / 1920.0);
}

void RedDotLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(QStringLiteral("#ED4747"));
    painter.setPen(red);
    painter.setBrush(QBrush(red, Qt::SolidPattern));
    painter.drawEllipse(QRectF(rect()).center(), m_radius, m_radius);
}
