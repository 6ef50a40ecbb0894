#include "mainwindow/DetachWindow.h"

#include "mainwindow/FriendChatWidget.h"
#include "mainwindow/GroupChatWidget.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVariant>

using namespace KivEngine;

DetachWindow::DetachWindow(const ClusterID &id, QWidget *chatStack, QWidget *parent)
    : QWidget(parent)
    , m_clusterId(id)
    , m_chatStack(chatStack)
{
    setProperty("isDetachWindow", true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(576, 576);
    resize(576, 576);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chatStack);
}

QWidget *DetachWindow::shownPage() const
{
    const auto *stack = qobject_cast<QStackedWidget *>(m_chatStack);
    return stack ? stack->currentWidget() : nullptr;
}

void DetachWindow::showWindow()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    activateWindow();
    show();
    raise();
}

void DetachWindow::showWindow(bool bOpenHomework, bool bCreateTempClassroom)
{
    if (m_clusterId.type() == ClusterType::Course) {
        if (auto *group = qobject_cast<GroupChatWidget *>(shownPage()))
            group->reChatWith(m_clusterId, bOpenHomework, bCreateTempClassroom);
    }
    showWindow();
}

void DetachWindow::resetChatWith(const ClusterID &id)
{
    m_clusterId = id;
    QWidget *page = shownPage();
    if (auto *group = qobject_cast<GroupChatWidget *>(page))
        group->chatWith(id, false, false);
    else if (auto *friendPage = qobject_cast<FriendChatWidget *>(page))
        friendPage->chatWith(id, false);
}
