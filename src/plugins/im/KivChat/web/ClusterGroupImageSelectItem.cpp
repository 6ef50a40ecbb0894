/*
 * Draws one named group of preset images and turns a press on one into a selection and a signal.
 * Painting and hit testing both take their places from thumbnailRect(), so a change to the grid
 * there moves the picture and its clickable area together. The setters only store and repaint; the
 * owner has to apply heightForImages() itself once the images are set.
 */
#include "web/ClusterGroupImageSelectItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int ThumbWidth = 118;
constexpr int ThumbHeight = 66;
constexpr int FontPixels = 12;
constexpr qreal Radius = 6;

QFont groupFont(QFont font)
{
    font.setPixelSize(FontPixels);
    return font;
}

} // namespace

ClusterGroupImageSelectItem::ClusterGroupImageSelectItem(QWidget *parent)
    : QWidget(parent)
{
}

void ClusterGroupImageSelectItem::setImages(const QList<ClusterGroupImageInfo> &images)
{
    m_images = images;
    update();
}

void ClusterGroupImageSelectItem::setGroupName(const QString &name)
{
    m_groupName = name;
    update();
}

void ClusterGroupImageSelectItem::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    update();
}

int ClusterGroupImageSelectItem::lineHeight() const
{
    return QFontMetrics(groupFont(font())).height();
}

int ClusterGroupImageSelectItem::heightForImages() const
{
    // Rounds up to whole rows: 5 images give (5 + 3) / 4 = 2, and none gives 3 / 4 = 0.
    const int rows = (m_images.size() + m_columns - 1) / m_columns;
    if (rows == 0)
        return lineHeight();
    // Two rows need 2 * 66 + 8 + 8 = 148 pixels plus the name's line. The grid starts 2 pixels
    // below that line, which leaves 6 under the last row for the selection frame.
    return rows * ThumbHeight + (rows - 1) * m_spacing + lineHeight() + 8;
}

QRect ClusterGroupImageSelectItem::thumbnailRect(int k) const
{
    // Image 5 falls in column 1, row 1, so its x is 24 + 126 = 150.
    return QRect(m_leftMargin + (k % m_columns) * (ThumbWidth + m_spacing),
                 lineHeight() + 2 + (k / m_columns) * (ThumbHeight + m_spacing), ThumbWidth, ThumbHeight);
}

QSize ClusterGroupImageSelectItem::sizeHint() const
{
    return QSize(width(), heightForImages());
}

void ClusterGroupImageSelectItem::mousePressEvent(QMouseEvent *event)
{
    for (int k = 0; k < m_images.size(); ++k) {
        if (thumbnailRect(k).contains(event->pos())) {
            m_selectedIndex = k;
            emit clickedImageItem(m_groupIndex, k);
            break;
        }
    }
    update();
}

void ClusterGroupImageSelectItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#333333")));
    painter.setFont(groupFont(font()));
    painter.drawText(QRect(m_leftMargin, 0, width() - m_leftMargin, height()), Qt::AlignLeft | Qt::AlignTop,
                     m_groupName);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int k = 0; k < m_images.size(); ++k) {
        const QRect rect = thumbnailRect(k);
        QPainterPath corners;
        corners.addRoundedRect(rect, Radius, Radius);
        // The clip must end with this thumbnail, because the selection frame is drawn just outside
        // it and would be cut off.
        painter.save();
        painter.setClipPath(corners);
        painter.drawImage(rect, m_images.at(k).image);
        painter.restore();
        if (k == m_selectedIndex) {
            painter.setPen(QPen(QColor(QStringLiteral("#55BA9B")), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(-2, -2, 2, 2), Radius, Radius);
        }
    }
}
