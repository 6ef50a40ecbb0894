/*
 * Builds a two-entry popup menu when the pointer enters a toolbar button, and places it above the
 * main button. The hovered button holds the state: a popup already registered on it is reused and
 * only placed again. When the pointer leaves, drop() unregisters it, so the next hover builds a
 * new one.
 */
#include "ChatToolMenu.h"

#include "common/Translate.h"

#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivMenu.h>

#include <QKeySequence>

void ChatToolMenu::hover(KivHoverButton *hovered, KivHoverButton *main, bool isHover, int leftOffset,
                         QWidget *composer, Entry first, Entry second)
{
    if (!hovered)
        return;
    if (!isHover) {
        drop(hovered);
        return;
    }
    if (!hovered->popupWidget()) {
        // Up to the page four floors above the composer, where the menu is not cut off.
        QWidget *page = composer;
        for (int up = 0; up < 4 && page->parentWidget(); ++up)
            page = page->parentWidget();
        auto *menu = new KivMenu(2);
        menu->setItemMargins(16, 0, 16, 0);
        menu->addAction(KivChat::trId(first.textId), composer, first.slot, QKeySequence());
        menu->addAction(KivChat::trId(second.textId), composer, second.slot, QKeySequence());
        QWidget *container = menu->carpace(page);
        // The size must be settled first, because the placement below subtracts the container's
        // height.
        container->adjustSize();
        KivUtils::handleShadowClick(container, QMargins(20, 20, 20, 20));
        hovered->registerPopupWidget(container);
    }
    // Its bottom 5 px over the main button's top.
    QWidget *container = hovered->popupWidget();
    // mapTo() requires the container's parent to be an ancestor of main. With the button's top at
    // y 400 and a container 120 high, the menu goes to y 275.
    const QPoint button = main->mapTo(container->parentWidget(), QPoint(0, 0));
    hovered->showPopupWidget(QPoint(button.x() - leftOffset, button.y() - container->height() - 5));
}

void ChatToolMenu::drop(KivHoverButton *button)
{
    button->hidePopupWidget(true);
    button->unRegisterPopupWidget();
}
