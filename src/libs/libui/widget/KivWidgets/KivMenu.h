#pragma once

#include "kivwidgets_export.h"

#include <QMargins>
#include <QMenu>

// The kit's menu of toolbar pop-ups. Type 2 is the white menu with rounded corners that sits in
// a shadow container of its own (carpace) instead of a pop-up window.
class KIVWIDGETS_EXPORT KivMenu : public QMenu
{
    Q_OBJECT
public:
    explicit KivMenu(int menuType, QWidget *parent = nullptr);

    int menuType() const { return m_menuType; }
    // The padding of every entry.
    void setItemMargins(int left, int top, int right, int bottom);
    QMargins itemMargins() const { return m_itemMargins; }

    // Puts the menu, as a plain child widget, into a container under parent that paints the
    // kit's shadow around it (20 px each side), and returns the container (hidden). The menu
    // hides the container when it closes after a choice.
    QWidget *carpace(QWidget *parent);

private:
    void applyStyle();

    int m_menuType = 0;
    QMargins m_itemMargins{20, 8, 20, 8};
};
