/*
 * Wraps the menu in its shadow window on the first request, returns that same window later, and
 * applies the minimum item width to the menu itself.
 */
#include "CustomMenu.h"

CustomMenu::CustomMenu(QWidget *parent)
    : KivMenu(2, parent)
{
}

void CustomMenu::setItemMinimumWidth(int width)
{
    m_itemMinimumWidth = width;
    setMinimumWidth(width);
}

QWidget *CustomMenu::carpace()
{
    if (!m_carpace) {
        m_carpace = KivMenu::carpace(nullptr);
        m_carpace->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        m_carpace->setObjectName(QStringLiteral("CustomMenuCarpace"));
    }
    return m_carpace;
}
