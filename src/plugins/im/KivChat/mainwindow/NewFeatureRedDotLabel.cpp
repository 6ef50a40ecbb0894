/*
 * Draws an antialiased red dot in the middle of a small transparent label, with a radius worked
 * out once in the constructor.
 */
#include "mainwindow/NewFeatureRedDotLabel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

// The screen width the dot's size was drawn for: two pixels there.
constexpr double DesignWidth = 1680.0;
constexpr int NoScreenWidth = 1920;

int screenWidth()
{
    // The screen is the one under the cursor, not the parent's. On a 1920 pixel screen the radius
    // is 1920 * 2 / 1680, about 2.29.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : NoScreenWidth;
}

} // namespace

NewFeatureRedDotLabel::NewFeatureRedDotLabel(QWidget *parent)
    : QLabel(parent)
    , m_radius(screenWidth() * 2 / DesignWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks go through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setFixedSize(23, 16);
}

void NewFeatureRedDotLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(QStringLiteral("#ED4747"));
    painter.setBrush(red);
    painter.setPen(red);
    painter.drawEllipse(QRectF(rect()).center(), m_radius, m_radius);
}
