#pragma once

#include "kivwidgets_export.h"

#include "KivMenu.h"

// The kit's menu of hover buttons: the white rounded menu (KivMenu type 2) whose shadow
// container is a frameless window of its own, placed in global coordinates by the button that
// shows it. Whoever takes the container deletes it; the menu goes with it.
class KIVWIDGETS_EXPORT CustomMenu : public KivMenu
{
    Q_OBJECT
public:
    explicit CustomMenu(QWidget *parent = nullptr);

    void setItemMinimumWidth(int width);
    int itemMinimumWidth() const { return m_itemMinimumWidth; }
    // The shadow container (made on first call): a hidden top-level window holding the menu.
    QWidget *carpace();

private:
    int m_itemMinimumWidth = 0;
    QWidget *m_carpace = nullptr;
};
