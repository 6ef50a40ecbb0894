/*
 * Carries out the actions that lead from a message or an event line to a classroom, a join window
 * or a friend request. The menu actions get an item already looked up, while clicks on rows go
 * through clicked(), which also asks whether the conversation is still usable. Casting the item to
 * a card type decides whether an action applies, and other rows are passed over. Only invitation()
 * may have to wait for a reply before it opens its window.
 */
#include "chatpage/ClassroomActions.h"

#include "common/PopupTimes.h"

#include "carditems/ChatMessageMeetingItem.h"
#include "carditems/ChatMessageTempClassroomItem.h"
#include "carditems/ChatMessageTrialClassroomItem.h"
#include "chatpage/ChatPageContext.h"
#include "messagelist/ChatItemModelRole.h"
#include "textitems/ChatMessageTextItem.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivProfileCards/AddFriendWidget.h>
#include <KivUtils/IClassRoomMgr.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <asyncfuture.h>

#include <QMessageBox>
#include <QtDebug>

using namespace KivEngine;

namespace {


// The item of a clicked row while the conversation is usable, else null.
ChatMessageItem *clicked(const ChatPageContext *page, const QModelIndex &index)
{
    ChatMessageItem *item = ChatPageContext::itemAt(index);
    return item && !page->isConversationInvalid() ? item : nullptr;
}

// The common end of both ways through invitation(), with and without a course request.
void openJoinWindow(const ClusterID &id, int index, bool everyoneCanJoin)
{
    auto *bus = ImSignalObject::instance();
    emit bus->openClusterJoinWidget(id, index, false, everyoneCanJoin);
}

} // namespace

// Being a child of the page's widget, the helper is deleted together with it.
ClassroomActions::ClassroomActions(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
}

bool ClassroomActions::isInvitationRefused(int courseType)
{
    return courseType == 7 || courseType == 8;
}

// ---- The message menu ----

void ClassroomActions::enterClassroom(ChatMessageItem *menuItem)
{
    if (!menuItem)
        return;
    m_page->trackMessageOperation(menuItem->constChatMessage(), QStringLiteral("进入教室"));
    if (auto *invitation = qobject_cast<ChatMessageTempClassroomItem *>(menuItem))
        invitation->enter();
}

void ClassroomActions::enterTrialMeeting(ChatMessageItem *menuItem)
{
    // The cast gives null for a null item as well, so no separate check is needed.
    if (auto *invitation = qobject_cast<ChatMessageTrialClassroomItem *>(menuItem))
        invitation->enter();
}

void ClassroomActions::openLinkInClassroom(ChatMessageItem *menuItem)
{
    if (!menuItem || menuItem->constChatMessage()->type() != ChatMsgType::Text)
        return;
    m_page->trackMessageOperation(menuItem->constChatMessage(), QStringLiteral("在教室内打开链接"));
    auto *text = qobject_cast<ChatMessageTextItem *>(menuItem);
    if (!text || !text->isContainLink())
        return;
    auto *classroom = findPoolObject<IClassRoomMgr>();
    // Without a classroom manager, or with one that cannot take links now, the action ends
    // silently; the pop-up below is for a link that was offered and refused.
    if (!classroom || !classroom->canOpenLinkInClassroom())
        return;
    if (!classroom->openLinkInClassroom(text->getFirstLink())) {
        qInfo() << "the classroom refused a link of message" << menuItem->constChatMessage()->msgID();
        SimpleMessagePopup::popupSimpleMessage(tr("ID_OpenLinkError_InClassRoom"), m_page->widget(),
                                               KivChat::TipPopupMs);
    }
}

// ---- Clicks on rows ----

void ClassroomActions::enterFreeMeeting(const QModelIndex &index)
{
    // clicked() may return null, which the cast passes on, so one test covers a missing item, an
    // unusable conversation and another kind of card.
    if (auto *invitation = qobject_cast<ChatMessageTrialClassroomItem *>(clicked(m_page, index)))
        invitation->enter();
}

void ClassroomActions::enterMeeting(const QModelIndex &index)
{
    if (auto *invitation = qobject_cast<ChatMessageMeetingItem *>(clicked(m_page, index)))
        invitation->enter();
}

void ClassroomActions::editInfo()
{
    if (m_page->isConversationInvalid())
        return;
    const ClusterID id = m_page->clusterId();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    // The drawer is asked for by the owner alone, and not in a one-to-one conversation.
    if (!info || info->ownerUID != CoreEngine::instance()->myUid() || id.type() == ClusterType::Private)
        return;
    m_page->askForClusterDrawer();
}

void ClassroomActions::invitation(int index)
{
    if (m_page->isConversationInvalid())
        return;
    // A copy, because the reply below may come after the page has moved to another conversation;
    // the window must open for the class that was clicked.
    const ClusterID id = m_page->clusterId();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info)
        return;
    // Tested before anything is requested, so types 7 and 8 end at the warning whether or not the
    // user is a member.
    if (isInvitationRefused(info->courseType)) {
        ThemeMessageBox<1>::warning(m_page->widget(), KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    tr("ID_ClusterInfoDisplay_FunctionUnavailable"), KivMessageBox::Ok,
                                    KivMessageBox::NoButton);
        return;
    }
    // For a member of a class whose course attributes are present, the local everyoneCanJoin is
    // used. Otherwise the course engine is asked for it first.
    if (info->isValid(CoreEngine::instance()->myUid()) && info->hasCourseAttr) {
        openJoinWindow(id, index, info->everyoneCanJoin);
        return;
    }
    qInfo() << " GetCourseInfoRequest request ";
    // The page's widget as context drops the callback once the widget is gone. The callback
    // captures values only, and so does not depend on this object.
    AsyncFuture::observe(CourseEngine::instance()->requestCourseInfo(info->schoolId, id.id(), 0))
        .context(m_page->widget(), [id, index](CourseInfoPtr course) {
            // A course the engine could not give opens nothing.
            if (!course) {
                qInfo() << "no course information for the invitation of" << id.toString();
                return;
            }
            openJoinWindow(id, index, course->everyoneCanJoin);
        });
}

void ClassroomActions::verify()
{
    // Comes before the look-up of the peer, so in youth mode the user gets the message even when
    // no peer is known.
    if (KivSettings::instance()->isEnabledTeenModeConfig(KivSettings::TeenModeAddFriend)) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_YouthMode"), m_page->widget(), KivChat::TipPopupMs);
        return;
    }
    // Without user information for the peer, no window opens.
    if (const UserInfoPtr peer = ContactsEngine::instance()->targetUserInfo(m_page->clusterId()))
        AddFriendWidget::showAddFriendWidget(peer->uid, m_page->widget());
}
