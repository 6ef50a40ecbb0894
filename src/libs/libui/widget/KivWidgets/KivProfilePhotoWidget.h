#pragma once

#include "kivwidgets_export.h"

#include <QPixmap>
#include <QSize>
#include <QWidget>

// The kit's clickable picture (a cover, a profile photo): the picture scaled into the image
// size, a pointing hand over it, clickedImage on a left click.
class KIVWIDGETS_EXPORT KivProfilePhotoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KivProfilePhotoWidget(QWidget *parent = nullptr);

    void setCurrentImageSize(const QSize &size);
    QSize currentImageSize() const { return m_imageSize; }
    // isDefault: the picture is a placeholder, not the user's own.
    void setCurrentPixmap(const QPixmap &pixmap, bool isDefault);
    QPixmap currentPixmap() const { return m_pixmap; }
    bool isDefaultPixmap() const { return m_isDefault; }

    QSize sizeHint() const override { return m_imageSize; }

signals:
    void clickedImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSize m_imageSize{64, 64};
    QPixmap m_pixmap;
    bool m_isDefault = true;
};
