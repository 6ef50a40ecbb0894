#pragma once

#include "kivchat_export.h"
#include "web/ClusterGroupImageInfo.h"

#include <QList>
#include <QWidget>

class ClusterGroupImageSelectItem;
class QPushButton;
class QScrollArea;
class WaitingSpinnerWidget;

// The picker of a class's new head image among the host's presets, in named groups; one image
// is chosen across all groups. It waits, disabled, until the presets come.
class KIVCHAT_EXPORT ClusterGroupImageSelectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterGroupImageSelectWidget(QWidget *parent = nullptr);

    // The chosen image; false, out untouched, while none is chosen.
    bool getSelectedImage(ClusterGroupImageInfo &out) const;

    QList<ClusterGroupImageSelectItem *> groupItems() const { return m_items; }
    QPushButton *okButton() const { return m_okButton; }

signals:
    void clickedCancelButton();
    void clickedOKButton();

private slots:
    void onClickedImageItem(int groupIndex, int selectedIndex);
    void onCourseHeadOver();

private:
    struct Group
    {
        QList<ClusterGroupImageInfo> images;
        QString name;
    };
    void rebuildContent();

    QList<Group> m_groups;
    QScrollArea *m_scrollArea = nullptr;
    QPushButton *m_okButton = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QList<ClusterGroupImageSelectItem *> m_items;
    int m_groupIndex = -1;
    int m_imageIndex = -1;
};
