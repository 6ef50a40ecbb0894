// The group page's tabs: the chat tab's badge, the tab switches, the web tabs, what follows the
// contacts engine, adding members, the head image and homepage, the teaching plan, and the
// usage events.
#include "mainwindow/GroupChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "common/GroupChatPageIndex.h"
#include "common/OncePerPeriod.h"
#include "mainwindow/ChatUnreadNumberLabel.h"
#include "mainwindow/GroupChatRoles.h"
#include "mainwindow/GroupClusterUpdates.h"
#include "mainwindow/GroupHomepage.h"
#include "mainwindow/GroupMemberJoin.h"
#include "mainwindow/GroupTeachPlan.h"
#include "mainwindow/GroupWebTabs.h"
#include "mainwindow/NewFeatureRedDotLabel.h"
#include "mainwindow/TeachPlanOperateManager.h"
#include "web/ClusterCloudDiskWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivTabButton.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
using Page = GroupChatPageIndex;
using namespace GroupChatRoles;

namespace {

QLatin1String yesNo(bool value)
{
    return value ? QLatin1String("true") : QLatin1String("false");
}

} // namespace

// ---- The chat tab's badge ----

void GroupChatWidget::adjustChatUnreadNumberLabelPos()
{
    if (!m_chatUnreadLabel)
        return;
    m_chatUnreadLabel->hide();
    // Resizes and every update of the course's conversation come here.
    const QString badgeState = QStringLiteral("chat tab badge of %1: tab hidden %2, checked %3")
                                   .arg(m_clusterId.toString())
                                   .arg(yesNo(m_btnChat->isHidden()), yesNo(m_btnChat->isChecked()));
    KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, badgeState) << badgeState;
    if (m_btnChat->isHidden() || m_btnChat->isChecked() || m_clusterId.id() == 0
        || m_clusterId.type() != ClusterType::Course)
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    const SessionPtr session = ChatEngine::instance()->session(m_clusterId);
    if (!info || !session || session->unreadCount() == 0)
        return;
    m_chatUnreadLabel->show();
    const QPoint anchor = m_btnChat->mapTo(this, QPoint(m_btnChat->width(), 0));
    const bool number = info->userConfig && !info->userConfig->isMsgFree;
    m_chatUnreadLabel->setShowNumber(number);
    m_chatUnreadLabel->setUnreadCount(int(session->unreadCount()));
    m_chatUnreadLabel->move(number ? anchor + QPoint(-8, -2) : anchor + QPoint(0, 2));
    m_chatUnreadLabel->show();
    m_chatUnreadLabel->raise();
}

// ---- Tabs ----

void GroupChatWidget::switchTab(QAbstractButton *button, int page, bool reloadShown, bool checked, bool teachPlanTab)
{
    m_btnReload->setVisible(reloadShown);
    updateLabelLine(teachPlanTab);
    mirror(button, checked);
    setActiveItem(page, true, true);
    adjustBox();
}

bool GroupChatWidget::clickedAgain(QAbstractButton *button, bool checked)
{
    if (checked)
        return false;
    for (QAbstractButton *other : {m_btnChat, m_btnCourse, m_btnFile}) {
        if (other != button && other->isChecked())
            return false;
    }
    button->setChecked(true);
    return true;
}

void GroupChatWidget::onClickBtnChat(bool bChecked)
{
    trackClickInChatTab(int(Page::Chat));
    if (clickedAgain(m_btnChat, bChecked))
        return;
    switchTab(m_btnChat, int(Page::Chat), false, bChecked);
    m_chatWidget->updateToolsPosition();
    m_chatWidget->activateInput(false);
    storeTab(int(Page::Chat));
}

void GroupChatWidget::onClickBtnTeachPlan(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::TeachingPlan));
    switchTab(m_btnTeachPlan, int(Page::TeachingPlan), true, true, true);
    storeTab(int(Page::TeachingPlan));
}

void GroupChatWidget::onClickBtnHomework(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::Homework));
    openHomeworkTab(1, 0, 0, QString());
    storeTab(int(Page::Homework));
}

void GroupChatWidget::onClickExam(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::Exam));
    openExamTab(true, 0, 0);
}

void GroupChatWidget::onClickBtnCourse(bool bChecked)
{
    trackClickInChatTab(int(Page::CourseDetail));
    if (clickedAgain(m_btnCourse, bChecked))
        return;
    switchTab(m_btnCourse, int(Page::CourseDetail), false, bChecked);
    storeTab(int(Page::CourseDetail));
}

void GroupChatWidget::onClickBtnHomepage(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::Homepage));
    switchTab(m_btnHomepage, int(Page::Homepage), false);
    auto *guidance = NewFeatureGuidanceManager::instance();
    if (guidance->isShowNewFeatureGuidance(HomepageGuidance)) {
        m_homepageRedDot->hide();
        guidance->hideNewFeatureGuidance(HomepageGuidance);
    }
    if (guidance->isShowNewFeatureGuidance(HomepageRightsGuidance)) {
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
        if (!info)
            return;
        const ClusterMemberInfoPtr me = myMember(info);
        if (me && isTeacherIdentity(me->lessonIdentity))
            requestCollectionId();
    }
    storeTab(int(Page::Homepage));
}

void GroupChatWidget::onClickBtnFile(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::ClassFiles));
    switchTab(m_btnFile, int(Page::ClassFiles), true);
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(courseKey(), false);
    if (!info)
        return;
    const ClusterMemberInfoPtr me = myMember(info);
    if (me && (me->lessonIdentity == ClusterMemberInfo::TeachingRole || isTeacherIdentity(me->lessonIdentity)))
        SchoolInfoAbnormalManager::instance()->updateSchoolAbnormalInfo(info->schoolId, 2, false);

    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("school_id"), info->schoolId);
    properties.insert(QStringLiteral("class_name"), info->name);
    QString role = QString::fromUtf8("学生");
    const quint8 identity = me ? me->lessonIdentity : 0;
    if (isTeacherIdentity(identity))
        role = QString::fromUtf8("教师");
    else if (identity == ClusterMemberInfo::Auditor)
        role = QString::fromUtf8("旁听生");
    else if (identity == ClusterMemberInfo::TeachingRole)
        role = QString::fromUtf8("校长");
    if (iOwn(info))
        role = QString::fromUtf8("班主任");
    properties.insert(QStringLiteral("class_role"), role);
    KivTrack::instance()->track(QStringLiteral("ClassFilesView"), properties);
    qInfo() << "KivTrack ClassFilesView"
            << "uid:" << CoreEngine::instance()->myUid() << "owner:" << info->ownerUID
            << "class name length:" << info->name.size() << "identity:" << identity;
    storeTab(int(Page::ClassFiles));
}

void GroupChatWidget::onClickBtnLMS(bool bChecked, bool forceReload)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::LmsCourse));
    switchTab(m_btnLMS, int(Page::LmsCourse), true);
    loadLMS(forceReload, false, QString());
    // The school's state is asked for at most once in 200 ms, however often the tab is clicked.
    if (!m_lmsAbnormalTimer->isActive()) {
        m_lmsAbnormalTimer->start();
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(courseKey(), false);
        const ClusterMemberInfoPtr me = myMember(info);
        if (me && (me->lessonIdentity == ClusterMemberInfo::TeachingRole || isTeacherIdentity(me->lessonIdentity)))
            SchoolInfoAbnormalManager::instance()->updateSchoolAbnormalInfo(info->schoolId, 1, false);
    }
    storeTab(int(Page::LmsCourse));
}

void GroupChatWidget::onClickBtnLMS(bool bChecked)
{
    onClickBtnLMS(bChecked, false);
}

void GroupChatWidget::onClickBtnScore(bool bChecked)
{
    Q_UNUSED(bChecked)
    trackClickInChatTab(int(Page::Score));
    switchTab(m_btnScore, int(Page::Score), true);
    loadScore(false, false, QString());
    storeTab(int(Page::Score));
}

void GroupChatWidget::openHomeworkTab(quint64 a, quint64 b, quint64 c, const QString &query)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    switchTab(m_btnLMS, int(Page::LmsCourse), true);
    loadLMS(false, true, query);
}

void GroupChatWidget::openScoreTab(quint64 a, quint64 b, quint64 c, const QString &query)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    switchTab(m_btnScore, int(Page::Score), true);
    loadScore(false, true, query);
}

void GroupChatWidget::openExamTab(bool flag, quint64 a, quint64 b)
{
    Q_UNUSED(flag)
    Q_UNUSED(a)
    Q_UNUSED(b)
    switchTab(m_btnLMS, int(Page::LmsCourse), true);
    storeTab(int(Page::LmsCourse));
}

// ---- The web tabs ----

QString GroupChatWidget::getCourseRole()
{
    return m_webTabs->courseRole();
}

void GroupChatWidget::loadFile()
{
    setActiveItem(int(Page::ClassFiles), false, true);
    if (m_cloudDiskWidget)
        m_cloudDiskWidget->reload();
}

void GroupChatWidget::loadLMS(bool forceLoad, bool changeTab, QString extraQuery)
{
    setActiveItem(int(Page::LmsCourse), changeTab, true);
    loadUrlForLms(forceLoad, extraQuery);
}

void GroupChatWidget::loadLMS(bool forceLoad, bool changeTab)
{
    loadLMS(forceLoad, changeTab, QString());
}

void GroupChatWidget::loadLMS(bool forceLoad)
{
    loadLMS(forceLoad, false, QString());
}

void GroupChatWidget::loadLMS()
{
    loadLMS(false, false, QString());
}

void GroupChatWidget::loadScore(bool forceLoad, bool changeTab, QString extraQuery)
{
    setActiveItem(int(Page::Score), changeTab, true);
    loadUrlForScore(forceLoad, extraQuery);
}

void GroupChatWidget::loadScore(bool forceLoad, bool changeTab)
{
    loadScore(forceLoad, changeTab, QString());
}

void GroupChatWidget::loadScore(bool forceLoad)
{
    loadScore(forceLoad, false, QString());
}

void GroupChatWidget::loadScore()
{
    loadScore(false, false, QString());
}

void GroupChatWidget::loadUrlForLms(bool forceLoad, QString extraQuery)
{
    m_webTabs->loadUrlForLms(forceLoad, extraQuery);
}

void GroupChatWidget::loadUrlForLms(bool forceLoad)
{
    loadUrlForLms(forceLoad, QString());
}

void GroupChatWidget::loadUrlForLms()
{
    loadUrlForLms(false, QString());
}

void GroupChatWidget::loadUrlForScore(bool forceLoad, QString extraQuery)
{
    m_webTabs->loadUrlForScore(forceLoad, extraQuery);
}

void GroupChatWidget::loadUrlForScore(bool forceLoad)
{
    loadUrlForScore(forceLoad, QString());
}

void GroupChatWidget::loadUrlForScore()
{
    loadUrlForScore(false, QString());
}

void GroupChatWidget::onReloadBtnClick()
{
    m_webTabs->reload();
}

void GroupChatWidget::showReloadButton()
{
    m_btnReload->show();
    m_labelLine->setVisible(!m_btnMember->isHidden());
    adjustBox();
}

void GroupChatWidget::resetWebTabsToBlank()
{
    for (LMSWebWidget *view : {m_lmsWebWidget, m_scoreWebWidget}) {
        if (view)
            view->resetToBlankPage();
    }
}

// ---- Following the contacts engine ----

void GroupChatWidget::onUpdateClusterInfo(std::vector<ClusterID> clusters)
{
    m_clusterUpdates->updateClusterInfo(clusters);
}

void GroupChatWidget::onChangedCluster(std::vector<ClusterID> clusters)
{
    m_clusterUpdates->changedCluster(clusters);
}

void GroupChatWidget::onUpdateClusterInformation(std::vector<ClusterID> clusters)
{
    m_clusterUpdates->updateClusterInformation(clusters);
}

void GroupChatWidget::onClusterMemberChanged(ClusterID id, std::vector<quint64> members)
{
    Q_UNUSED(members)
    onUpdateClusterInfo({id});
}

void GroupChatWidget::adjustHomepageRedDotPos()
{
    if (m_clusterUpdates)
        m_clusterUpdates->adjustHomepageRedDotPos();
}

void GroupChatWidget::updateMemberRedDot()
{
    if (m_clusterUpdates)
        m_clusterUpdates->updateMemberRedDot();
}

// ---- Adding members and class management ----

void GroupChatWidget::onAddCluterMemberClick()
{
    m_memberJoin->addMemberClicked();
}

void GroupChatWidget::onOpenClusterJoinWidget(ClusterID id, int index, bool autoAction, bool isAccess)
{
    m_memberJoin->openPicker(id, index, autoAction, isAccess);
}

void GroupChatWidget::onAddCourseStudentFinished(int networkError, int errorNo, QString errorJsonString)
{
    m_memberJoin->addCourseStudentFinished(networkError, errorNo, errorJsonString);
}

void GroupChatWidget::onOpenClassManagement(ClusterID id)
{
    m_memberJoin->openClassManagement(id);
}

// ---- The head image and the homepage tab ----

void GroupChatWidget::updateClusterHeadImage(const ClusterID &id)
{
    m_homepage->updateClusterHeadImage(id);
}

void GroupChatWidget::onClickedChangedImageButton()
{
    m_homepage->changeHeadImage();
}

void GroupChatWidget::onEditCourseFinished(int networkError, int errorNo, QString errorString)
{
    m_homepage->editCourseFinished(networkError, errorNo, errorString);
}

void GroupChatWidget::onClusterHomepageCreated()
{
    m_homepage->homepageCreated();
}

void GroupChatWidget::onClusterAvatarHeadChanged(std::vector<ClusterID> clusters)
{
    if (std::find(clusters.begin(), clusters.end(), m_clusterId) != clusters.end())
        updateClusterHeadImage(m_clusterId);
}

void GroupChatWidget::processClusterHomepageGrayUpgrade()
{
    m_homepage->processGrayUpgrade();
}

void GroupChatWidget::updateHomepageRedDot()
{
    m_homepage->updateHomepageRedDot();
}

void GroupChatWidget::requestCollectionId()
{
    m_homepage->requestCollectionId();
}

void GroupChatWidget::showHomepageRightsGuidance(bool onlyIfShown)
{
    m_homepage->showRightsGuidance(onlyIfShown);
}

QWidget *GroupChatWidget::homepageRightsGuidance() const
{
    return m_homepage->rightsGuidance();
}

// ---- The teaching plan ----

void GroupChatWidget::onSetTeachPlanVisible(ClusterID id, int permision)
{
    m_teachPlan->setTeachPlanVisible(id, permision);
}

void GroupChatWidget::onTeachPlanOpBtnClick()
{
    m_teachPlan->clickOpButton();
}

void GroupChatWidget::onTeachPlanOpBtnHover(bool isHover)
{
    m_teachPlan->hoverOpButton(isHover);
}

void GroupChatWidget::onImportFromQuorvelinActionTriggered()
{
    trackCourseImportExport(TeachPlanOperateManager::ImportFromQuorvelin);
    TeachPlanOperateManager::instance()->openTeachPlanWindow(m_clusterId, TeachPlanOperateManager::ImportFromQuorvelin);
}

void GroupChatWidget::onExportToQuorvelinActionTriggered()
{
    trackCourseImportExport(TeachPlanOperateManager::ExportToQuorvelin);
    TeachPlanOperateManager::instance()->openTeachPlanWindow(m_clusterId, TeachPlanOperateManager::ExportToQuorvelin);
}

// ---- Usage events ----

void GroupChatWidget::trackClickInChatTab(int tab)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info)
        return;
    // The tab's name, and for some the page the user goes to within the course.
    static const QMap<int, QPair<const char *, bool>> names = {
        {0, {"聊天", true}},  {1, {"作业", true}}, {2, {"测验", true}}, {3, {"课节", false}},    {4, {"课程", false}},
        {5, {"成绩", false}}, {6, {"文件", true}}, {7, {"板报", true}}, {8, {"教学方案", true}}, {9, {"更多", false}},
    };
    QMap<QString, QVariant> properties;
    const auto name = names.constFind(tab);
    if (name != names.cend()) {
        const QString text = QString::fromUtf8(name->first);
        properties.insert(QStringLiteral("tab_name"), text);
        if (name->second)
            KivTrack::instance()->setEnterCoursePageForwardPage(text);
    }
    const bool course = info->id.type() == ClusterType::Course;
    properties.insert(QStringLiteral("chat_type"), QString::fromUtf8(course ? "群聊" : "单聊"));
    properties.insert(QStringLiteral("class_name"), info->name);
    properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
    properties.insert(QStringLiteral("class_id"), QString::number(info->id.id()));
    const ClusterMemberInfoPtr me = myMember(info);
    QString role = QString::fromUtf8("学生");
    if (me && isTeacherIdentity(me->lessonIdentity))
        role = QString::fromUtf8("老师");
    else if (me && me->lessonIdentity == ClusterMemberInfo::Auditor)
        role = QString::fromUtf8("旁听生");
    if (iOwn(info))
        role = QString::fromUtf8("班主任");
    properties.insert(QStringLiteral("class_role"), role);
    if (course) {
        int teachers = 0;
        int students = 0;
        const auto members = info->vaildMmembers();
        for (const ClusterMemberInfoPtr &member : members) {
            if (isTeacherIdentity(member->lessonIdentity))
                ++teachers;
            else if (member->lessonIdentity == ClusterMemberInfo::Student)
                ++students;
        }
        properties.insert(QStringLiteral("class_total_num"), int(members.size()));
        properties.insert(QStringLiteral("class_teacher_num"), teachers);
        properties.insert(QStringLiteral("class_student_num"), students);
    }
    KivTrack::instance()->track(QStringLiteral("ClickInChatTab"), properties);
}

void GroupChatWidget::trackCourseImportExport(int kind)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info)
        return;
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("operation_type"), QString::fromUtf8(kind == 0 ? "导入" : "导出"));
    properties.insert(QStringLiteral("class_name"), info->name);
    properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
    properties.insert(QStringLiteral("class_id"), QString::number(info->id.id()));
    const ClusterMemberInfoPtr me = myMember(info);
    if (iOwn(info))
        properties.insert(QStringLiteral("class_role"), QString::fromUtf8("班主任"));
    else if (me && isTeacherIdentity(me->lessonIdentity))
        properties.insert(QStringLiteral("class_role"), QString::fromUtf8("教师"));
    KivTrack::instance()->track(QStringLiteral("CourseImportExport"), properties);
}

void GroupChatWidget::trackClassManagement(const QString &operation, const QString &imageType,
                                           const QString &imageDetails)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(courseKey(), false);
    if (!info)
        return;
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("operation_type"), operation);
    properties.insert(QStringLiteral("class_name"), info->name);
    properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
    properties.insert(QStringLiteral("class_id"), QString::number(m_clusterId.id()));
    const ClusterMemberInfoPtr me = myMember(info);
    if (iOwn(info))
        properties.insert(QStringLiteral("class_role"), QString::fromUtf8("班主任"));
    else if (me && isTeacherIdentity(me->lessonIdentity))
        properties.insert(QStringLiteral("class_role"), QString::fromUtf8("老师"));
    if (!imageType.isEmpty())
        properties.insert(QStringLiteral("image_type"), imageType);
    if (!imageDetails.isEmpty())
        properties.insert(QStringLiteral("image_details"), imageDetails);
    KivTrack::instance()->track(QStringLiteral("ClassManagement"), properties);
}
