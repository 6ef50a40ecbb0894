#include "mainwindow/GroupChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"
#include "mainwindow/GroupChatPageIndex.h"

#include <KivContactsEngine/ContactsEngine.h>

#include <QFontMetrics>
#include <QtDebug>

using namespace KivEngine;

namespace {

// The tab item stored for a course whose LMS course tab was open last.
constexpr int LmsCourseTab = 4;
constexpr int TitleWidth = 330;

} // namespace

GroupChatWidget::GroupChatWidget(QWidget *parent, bool isDetachCopy)
    : ConversationPage(parent)
    , m_isDetachCopy(isDetachCopy)
{
    ChatWidgetHeader::stackOver(this, m_header, m_chatWidget);
}

void GroupChatWidget::chatWith(const ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom)
{
    m_clusterId = id;
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    QString title;
    if (info) {
        title = info->userConfig && !info->userConfig->alias.isEmpty() ? info->userConfig->alias : info->name;
    }
    QFont font = this->font();
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    if (title.isEmpty() && id.type() == ClusterType::Group)
        title = contacts->clusterDisplayName(id, metrics, TitleWidth);
    else
        title = metrics.elidedText(title.simplified(), Qt::ElideRight, TitleWidth);
    m_header->setTitle(title);
    if (bOpenHomework)
        qInfo() << "homework tab not built yet:" << id.toString();
    // The LMS tab opens without the messages being marked read.
    const bool markRead = !(info && id.type() == ClusterType::Course && id.id() != 0
                            && contacts->clusterTabItem(id, true) == LmsCourseTab);
    m_chatWidget->setActiveItem(int(GroupChatPageIndex::Chat));
    m_chatWidget->chatWith(id, bCreateTempClassroom, markRead);
}

void GroupChatWidget::reChatWith(const ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom)
{
    Q_UNUSED(id)
    Q_UNUSED(bOpenHomework)
    m_chatWidget->setActiveItem(int(GroupChatPageIndex::Chat));
    if (bCreateTempClassroom)
        m_chatWidget->openTempClassIfVisible();
}
