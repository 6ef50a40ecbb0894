#include "web/ClusterGroupImageViewer.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int PanelHeight = 111;
constexpr int TitleLeft = 22;
constexpr int TitleHeight = 30;

QFont titleFont(QFont font)
{
    font.setPixelSize(18);
    font.setBold(true);
    return font;
}

} // namespace

ClusterGroupImageViewer::ClusterGroupImageViewer(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(PanelHeight);
}

void ClusterGroupImageViewer::reset(const KivEngine::ClusterID &id)
{
    m_clusterId = id;
    update();
}

void ClusterGroupImageViewer::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void ClusterGroupImageViewer::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ClusterGroupImageViewer::setBackgroundColor(const QString &colour)
{
    m_background = colour.isEmpty() ? QColor(255, 255, 255, 255) : QColor(colour);
    update();
}

QRect ClusterGroupImageViewer::titleRect() const
{
    const int width = QFontMetrics(titleFont(font())).horizontalAdvance(m_title);
    return QRect(TitleLeft, height() - TitleHeight - 10, width, TitleHeight);
}

void ClusterGroupImageViewer::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_image.isNull())
        painter.drawImage(rect(), m_image);
    painter.setFont(titleFont(painter.font()));
    painter.setPen(Qt::white);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void ClusterGroupImageViewer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && titleRect().contains(event->pos()))
        emit signalClickedTitle();
}
