#include "chatpage/AssistantMenuWidget.h"

#include <algorithm>

AssistantMenuWidget::AssistantMenuWidget(QWidget *parent)
    : QPushButton(parent)
{
    setFixedHeight(40);
    setMouseTracking(true);
    setFlat(true);
}

void AssistantMenuWidget::setMenuInfo(const MenuInfo &info)
{
    m_menuInfo.assign(info.begin(), info.begin() + std::min<size_t>(info.size(), MaxEntries));
    update();
}
