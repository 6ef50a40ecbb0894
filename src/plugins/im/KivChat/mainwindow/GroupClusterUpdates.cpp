/*
 * Routes contact changes to the group page and carries out the refreshes that follow. Most signals
 * connected in the constructor go straight to slots of the page; added members and deleted
 * clusters are sorted here first and then handed to those same slots. The refresh of a changed
 * cluster runs from the title through the mute mark to the buttons, and ends with the dots and the
 * layout, because the later steps depend on what is visible by then. The page's current cluster id
 * is read afresh by each method, so nothing about the cluster is cached here.
 */
#include "mainwindow/GroupClusterUpdates.h"

#include "chatpage/NewChatWidget.h"
#include "common/GroupChatPageIndex.h"
#include "mainwindow/ChatWidgetHeader.h"
#include "mainwindow/GroupChatWidget.h"
#include "mainwindow/GroupHomepage.h"
#include "mainwindow/GroupWebTabs.h"
#include "mainwindow/NewFeatureRedDotLabel.h"
#include "web/ClusterGroupImageViewer.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/NavigationViewPermisionManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourse/CourseDetailWidget.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/StateStore.h>
#include <KivWidgets/KivTabButton.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

using namespace KivEngine;
using Page = GroupChatPageIndex;

namespace {

// Interval in milliseconds passed to the state store with each buffered announcement of a changed
// cluster.
constexpr int StateStoreBufferMs = 50;
// Wait before the homepage dot is placed; the conditions are tested again once it has passed.
constexpr int HomepageDotDelayMs = 200;
// A class created this recently gets no homepage dot.
constexpr quint64 JustCreatedMs = 1000;

} // namespace

GroupClusterUpdates::GroupClusterUpdates(GroupChatWidget *page)
    : QObject(page)
    , m_page(page)
{
    // The page is both parent and target, so m_page stays valid for as long as this object lives.
    connectEngines();
}

void GroupClusterUpdates::connectEngines()
{
    auto *contacts = ContactsEngine::instance();
    GroupChatWidget *page = m_page;
    // With the page as receiver, Qt drops these connections when the page is destroyed.
    connect(contacts, &ContactsEngine::updateClusterInfo, page, &GroupChatWidget::onUpdateClusterInfo);
    connect(contacts, &ContactsEngine::updateClusterSetting, page, &GroupChatWidget::onChangedCluster);
    connect(contacts, &ContactsEngine::signalAddCluster, page, &GroupChatWidget::onChangedCluster);
    connect(contacts, &ContactsEngine::updateClusterInformation, page, &GroupChatWidget::onUpdateClusterInformation);
    connect(contacts, &ContactsEngine::deleteClusterMember, page, &GroupChatWidget::onClusterMemberChanged);
    connect(contacts, &ContactsEngine::updateClusterMemberInfo, page, &GroupChatWidget::onClusterMemberChanged);
    // Additions come here first because the user's own arrival needs a wider refresh than somebody
    // else's.
    connect(contacts, &ContactsEngine::addClusterMember, this, &GroupClusterUpdates::addedMembers);
    connect(contacts, &ContactsEngine::signalDelCluster, this, &GroupClusterUpdates::deletedClusters);
    // Not filtered by the page's cluster: the school's state is passed on whichever class is
    // showing. The second number is ignored.
    connect(ImSignalObject::instance(), &ImSignalObject::signalSchoolInfoAbnormalPopup, this,
            [](quint64 schoolId, quint64, int type, bool flag) {
                SchoolInfoAbnormalManager::instance()->updateSchoolAbnormalInfo(schoolId, type, flag);
            });
    connect(NewFeatureGuidanceManager::instance(), &NewFeatureGuidanceManager::hideNewFeatureGuidanceSignal, this,
            [page]() { page->m_memberRedDot->hide(); });
}

// The null test must come first, since the other conditions read info. Being a valid member is not
// enough: in a muted class a plain member gets false, while a teacher or a Privileged member gets
// true. A user missing from the member list also gets false.
bool GroupClusterUpdates::showsMuteMark(const ClusterInfoPtr &info, const ClusterID &id)
{
    const quint64 me = CoreEngine::instance()->myUid();
    if (!info || !info->isValid(me) || id.type() == ClusterType::Private || !info->isMute())
        return false;
    const ClusterMemberInfoPtr member = info->getMember(me);
    return member && (member->identity == ClusterMemberInfo::Privileged || member->isTeacher());
}

// ---- The title ----

bool GroupClusterUpdates::refreshTitle(const std::vector<ClusterID> &clusters, ClusterInfoPtr *found)
{
    // A true result means that the page's cluster was in the list and its information was found,
    // so callers may announce the change.
    const ClusterID &id = m_page->m_clusterId;
    if (std::find(clusters.begin(), clusters.end(), id) == clusters.end())
        return false;
    // Done before the information is looked up, so an open course detail gets its course even when
    // the lookup finds nothing.
    if (id.type() == ClusterType::Course && m_page->m_courseDetailWidget)
        m_page->m_courseDetailWidget->setCourse(id.id());
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    // Handed out even when null; changedCluster passes that null on to showAvailability, which
    // then treats the user as no member.
    if (found)
        *found = info;
    if (!info)
        return false;
    // The alias or an elided name shows, with the class's own name as its tooltip.
    const QString title = m_page->conversationTitle(id, info);
    ClusterGroupImageViewer *panel = m_page->m_imageViewer;
    // While the image panel is open the header's title is blank, as the panel carries the title
    // itself. The panel is given the title even when hidden, so it is current when it opens.
    m_page->m_header->setTitle(panel && !panel->isHidden() ? QString() : title);
    if (panel)
        panel->setTitle(title);
    return true;
}

void GroupClusterUpdates::bufferClusterInfoChanged()
{
    // The id is captured by value, so the signal names the cluster current at this call even if
    // the page has moved to another one before the action runs. The same id in decimal is the key
    // of the buffered action.
    const quint64 id = m_page->m_clusterId.id();
    StateStore::instance()->bufferActionById(
        QString::number(id), [id]() { emit StateStore::instance()->signalClusterInfoChanged(id); }, StateStoreBufferMs,
        nullptr);
}

void GroupClusterUpdates::updateClusterInfo(const std::vector<ClusterID> &clusters)
{
    if (refreshTitle(clusters, nullptr))
        bufferClusterInfoChanged();
}

void GroupClusterUpdates::changedCluster(const std::vector<ClusterID> &clusters)
{
    // A copy, so the whole method keeps to one cluster even if a call below changes the page's.
    const ClusterID id = m_page->m_clusterId;
    if (std::find(clusters.begin(), clusters.end(), id) == clusters.end())
        return;
    ClusterInfoPtr info;
    if (refreshTitle(clusters, &info)) {
        m_page->m_header->setMuteIconVisible(showsMuteMark(info, id));
        // A load of the LMS page that was left pending is started now that the cluster's
        // information is there.
        if (m_page->m_webTabs->isLmsLoadPending())
            m_page->loadUrlForLms(true, QString());
        bufferClusterInfoChanged();
    }
    // Plain groups and clusters without a session stop here with only title, mute mark and pending
    // load handled; the member buttons below stay as they are.
    if (id.type() == ClusterType::Group || !ChatEngine::instance()->session(id))
        return;
    // Also reached when no information was found. The null info then hides what only members may
    // see.
    showAvailability(info);
}

void GroupClusterUpdates::showAvailability(const ClusterInfoPtr &info)
{
    GroupChatWidget *page = m_page;
    // Only the tab that is checked asks for its school state: type 2 goes with the files, type 1
    // with the LMS page.
    if (info) {
        auto *abnormal = SchoolInfoAbnormalManager::instance();
        if (page->m_btnFile->isChecked())
            abnormal->updateSchoolAbnormalInfo(info->schoolId, 2, false);
        if (page->m_btnLMS->isChecked())
            abnormal->updateSchoolAbnormalInfo(info->schoolId, 1, false);
    }
    if (info && info->isValid(CoreEngine::instance()->myUid())) {
        page->m_btnMember->show();
        // The line shows only beside a reload button that is not hidden. isHidden() tells the
        // button's own state, so the answer holds even while the page itself is not on screen.
        page->m_labelLine->setVisible(!page->m_btnReload->isHidden());
        page->m_btnFile->setVisible(true);
    } else {
        page->m_btnMember->hide();
        page->m_labelLine->hide();
        page->m_btnFile->setVisible(false);
        // This also retires the guidance for good if it exists, not just for the time the user is
        // no valid member.
        page->m_homepage->closeRightsGuidance();
        // The class files are for members: the LMS page takes their place.
        if (page->m_stackedWidget->currentIndex() == page->stackIndexOf(int(Page::ClassFiles)))
            page->m_btnLMS->click();
    }
    // changedCluster sets the mark only when it has information; here a null info clears it too.
    page->m_header->setMuteIconVisible(showsMuteMark(info, page->m_clusterId));
    page->m_chatWidget->refreshSendState();
    adjustHomepageRedDotPos();
    updateMemberRedDot();
    // Sizing comes after the buttons were shown or hidden, and positioning after sizing, so that
    // both work from the final set of buttons.
    page->m_rightButtonBox->adjustSize();
    page->adjustBtnsPos();
}

void GroupClusterUpdates::updateClusterInformation(const std::vector<ClusterID> &clusters)
{
    // Only the unread label is moved; the title and buttons are left to the other updates.
    for (const ClusterID &id : clusters) {
        if (id == m_page->m_clusterId)
            m_page->adjustChatUnreadNumberLabelPos();
    }
}

void GroupClusterUpdates::addedMembers(const ClusterID &id, const std::vector<quint64> &uids)
{
    if (id != m_page->m_clusterId)
        return;
    // Membership decides which buttons show, so the user's own uid in the list calls for the full
    // refresh. With uids {7, me} only onChangedCluster runs, and the member change is not reported
    // separately.
    if (std::find(uids.begin(), uids.end(), CoreEngine::instance()->myUid()) != uids.end())
        m_page->onChangedCluster({id});
    else
        m_page->onClusterMemberChanged(id, uids);
}

void GroupClusterUpdates::deletedClusters(const std::vector<ClusterID> &clusters)
{
    const quint64 me = CoreEngine::instance()->myUid();
    // Every deleted cluster is looked at, not just the page's. Those without information are
    // skipped, and only a lesson teacher or the owner has the navigation permission updated.
    for (const ClusterID &id : clusters) {
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
        if (!info)
            continue;
        const ClusterMemberInfoPtr member = info->getMember(me);
        if ((member && member->lessonIdentity == ClusterMemberInfo::Teacher) || info->ownerUID == me)
            NavigationViewPermisionManager::instance()->setNavigationItemViewPermision(
                id.id(), 0, info->getTeachPlanViewPermision());
    }
    // The page filters this list by its own cluster, whereas the drawer signal below goes out for
    // each deletion, with an empty cluster id.
    m_page->onChangedCluster(clusters);
    auto *bus = ImSignalObject::instance();
    emit bus->signalDrawerClusterInfoWidget(true, ClusterID(), false);
}

// ---- The new-feature dots ----

void GroupClusterUpdates::adjustHomepageRedDotPos()
{
    // A hidden or checked homepage button leaves the dot untouched; a cluster that is no known
    // course hides it.
    NewFeatureRedDotLabel *dot = m_page->m_homepageRedDot;
    QAbstractButton *homepage = m_page->m_btnHomepage;
    if (!dot || homepage->isHidden() || homepage->isChecked())
        return;
    const ClusterID id = m_page->m_clusterId;
    if (id.id() == 0 || id.type() != ClusterType::Course || !ContactsEngine::instance()->clusterInfo(id, false)) {
        dot->hide();
        return;
    }
    // The page is the timer's context, so the call is dropped if the page is destroyed during the
    // wait.
    QTimer::singleShot(HomepageDotDelayMs, m_page, [this]() { placeHomepageRedDot(); });
}

void GroupClusterUpdates::placeHomepageRedDot()
{
    // Tested again because the page may have changed its cluster during the delay. This step moves
    // and raises the dot but never shows it; GroupHomepage does that.
    const ClusterID id = m_page->m_clusterId;
    if (id.id() == 0 || id.type() != ClusterType::Course || !ContactsEngine::instance()->clusterInfo(id, false)
        || !NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(GroupChatWidget::HomepageGuidance))
        return;
    quint64 createdMs = 0;
    ClusterID created;
    ImSignalObject::instance()->getCreatedCourseInfo(createdMs, created);
    const auto nowMs = quint64(QDateTime::currentMSecsSinceEpoch());
    // A class created 600 ms ago is left alone, one created 1400 ms ago goes on. The subtraction
    // is unsigned, so a creation time ahead of the clock wraps to a huge age and counts as old.
    if (created == id && nowMs - createdMs <= JustCreatedMs)
        return;
    QAbstractButton *homepage = m_page->m_btnHomepage;
    NewFeatureRedDotLabel *dot = m_page->m_homepageRedDot;
    // The corner is mapped to page coordinates, then moved 8 pixels left. For a button 80 wide at
    // (100, 6) the corner is (179, 6), since a QRect's right edge is left + width - 1, and the dot
    // lands at (171, 6).
    dot->move(homepage->mapTo(m_page, homepage->rect().topRight()) - QPoint(8, 0));
    dot->raise();
}

void GroupClusterUpdates::updateMemberRedDot()
{
    NewFeatureRedDotLabel *dot = m_page->m_memberRedDot;
    if (!dot)
        return;
    const ClusterID id = m_page->m_clusterId;
    // Null for anything but a course, so other clusters, unknown courses, non-owners and an
    // already seen feature share the one branch that hides the dot.
    const ClusterInfoPtr info =
        id.id() != 0 && id.type() == ClusterType::Course ? ContactsEngine::instance()->clusterInfo(id, false) : nullptr;
    if (!info || info->ownerUID != CoreEngine::instance()->myUid()
        || !NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(GroupChatWidget::MemberGuidance)) {
        dot->hide();
        return;
    }
    dot->show();
    // Placed from the right edge of the navigation bar: at a width of 360 the dot's x is 330. The
    // place is recomputed only when this method runs.
    dot->move(m_page->m_navigationWidget->width() - 30, 0);
    dot->raise();
}
