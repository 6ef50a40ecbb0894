#pragma once

#include "kivwidgets_export.h"

#include <QMenu>

// The kit's pop-up menu: white, with rounded corners and the kit's item spacing; with a drop
// shadow it is drawn on a translucent window. exec runs through the modal seam (KivModal).
class KIVWIDGETS_EXPORT KivMenuEx : public QMenu
{
    Q_OBJECT
public:
    explicit KivMenuEx(bool dropShadow, QWidget *parent = nullptr);

    bool hasDropShadow() const { return m_dropShadow; }
    // Shows the menu at a global position until it closes; the chosen action, or null.
    QAction *exec(const QPoint &pos);

private:
    bool m_dropShadow = false;
};
