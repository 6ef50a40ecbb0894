/*
 * Builds a frameless white pop-up menu and runs it through KivModal, where an installed menu
 * answer can take the place of the user's choice.
 */
#include "KivMenuEx.h"

#include "KivModal.h"

KivMenuEx::KivMenuEx(bool dropShadow, QWidget *parent)
    : QMenu(parent)
    , m_dropShadow(dropShadow)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    if (dropShadow)
        setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QMenu { background: #FFFFFF; border: 1px solid #E8E8E8; border-radius: 4px;"
                                 " padding: 4px 0px; }"
                                 "QMenu::item { color: #232323; font-size: 12px; padding: 8px 20px; }"
                                 "QMenu::item:selected { background: #F4F6F8; }"));
}

QAction *KivMenuEx::exec(const QPoint &pos)
{
    // KivModal calls exec through a QMenu pointer, and QMenu::exec is not virtual, so this does
    // not call itself again.
    return KivModal::exec(this, pos);
}
