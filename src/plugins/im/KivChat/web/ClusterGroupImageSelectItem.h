#pragma once

#include "kivchat_export.h"
#include "web/ClusterGroupImageInfo.h"

#include <QList>
#include <QWidget>

// One group of the head-image picker: its name over a grid of thumbnails, four to a row,
// painted here; a press on a thumbnail selects it.
class KIVCHAT_EXPORT ClusterGroupImageSelectItem : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterGroupImageSelectItem(QWidget *parent = nullptr);

    void setImages(const QList<ClusterGroupImageInfo> &images);
    QList<ClusterGroupImageInfo> images() const { return m_images; }
    void setGroupName(const QString &name);
    QString groupName() const { return m_groupName; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setGroupIndex(int index) { m_groupIndex = index; }
    int groupIndex() const { return m_groupIndex; }

    // The height the group needs for its rows under its name.
    int heightForImages() const;
    // Thumbnail k's place.
    QRect thumbnailRect(int k) const;

    QSize sizeHint() const override;

signals:
    void clickedImageItem(int groupIndex, int selectedIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight() const;

    QList<ClusterGroupImageInfo> m_images;
    QString m_groupName;
    int m_leftMargin = 24;
    int m_spacing = 8;
    int m_columns = 4;
    int m_selectedIndex = -1;
    int m_groupIndex = -1;
};
