/*
 * Stretches the stored picture over the whole widget, whose fixed size is the image size, without
 * keeping the aspect ratio.
 */
#include "KivProfilePhotoWidget.h"

#include <QMouseEvent>
#include <QPainter>

KivProfilePhotoWidget::KivProfilePhotoWidget(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(m_imageSize);
}

void KivProfilePhotoWidget::setCurrentImageSize(const QSize &size)
{
    m_imageSize = size;
    setFixedSize(size);
    update();
}

void KivProfilePhotoWidget::setCurrentPixmap(const QPixmap &pixmap, bool isDefault)
{
    m_pixmap = pixmap;
    m_isDefault = isDefault;
    update();
}

void KivProfilePhotoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a picture nothing is drawn, but the widget still takes clicks.
    if (!m_pixmap.isNull())
        painter.drawPixmap(rect(), m_pixmap);
}

void KivProfilePhotoWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, so this check drops a press dragged
    // outside.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clickedImage();
    QWidget::mouseReleaseEvent(event);
}
