#pragma once

class KivHoverButton;
class QWidget;

// The two-entry menus of the composer's screenshot and file buttons: built when the pointer
// comes over the button or its arrow, shown above the button, forgotten when it leaves.
class ChatToolMenu
{
public:
    struct Entry
    {
        const char *textId; // a text id, translated here
        const char *slot;   // a SLOT() of the composer
    };

    // The hover signal of hovered (the button or its arrow; main: the button the menu stands
    // over, leftOffset px further left). The menu's container lives on the composer's page.
    static void hover(KivHoverButton *hovered, KivHoverButton *main, bool isHover, int leftOffset, QWidget *composer,
                      Entry first, Entry second);
    // Hides and forgets the button's menu.
    static void drop(KivHoverButton *button);
};
