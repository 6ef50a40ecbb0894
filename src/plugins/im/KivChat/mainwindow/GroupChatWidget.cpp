#include "mainwindow/GroupChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "common/DataFolders.h"
#include "common/GroupChatPageIndex.h"
#include "mainwindow/ChatUnreadNumberLabel.h"
#include "mainwindow/ChatWidgetHeader.h"
#include "mainwindow/DetachWindow.h"
#include "mainwindow/GroupChatRoles.h"
#include "mainwindow/GroupClusterUpdates.h"
#include "mainwindow/GroupMemberJoin.h"
#include "mainwindow/GroupHomepage.h"
#include "mainwindow/GroupTeachPlan.h"
#include "mainwindow/GroupWebTabs.h"
#include "mainwindow/NewFeatureRedDotLabel.h"
#include "web/ClusterCloudDiskWidget.h"
#include "web/ClusterGroupImageViewer.h"
#include "web/ClusterHomepageWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ChatInClassEngine.h>
#include <KivChatEngine/NavigationViewPermisionManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourse/CourseDetailWidget.h>
#include <KivCourse/LMSCourseWidget.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/BallonTipWidget.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivTabButton.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
using Page = GroupChatPageIndex;
using namespace GroupChatRoles;

namespace {

constexpr int TitleWidth = 330;
constexpr int TitleWeight = 57;
constexpr int TabBarHeight = 30;
constexpr int BoxRightGap = 18;
constexpr int LmsCheckMs = 200;

// Group pages alive; the last one to go takes the page downloads with it.
int g_livingPages = 0;

// Course kinds made of lessons alone, which have no tabs.
bool isLessonCourseKind(quint16 kind)
{
    return kind == 3 || kind == 4 || kind == 6;
}

// The teaching plan shows to the members the class lets see it, and to a teacher or owner who
// is no longer a member when the school lets them.
bool mayViewTeachPlan(const ClusterInfoPtr &info, quint64 courseId)
{
    const quint64 me = CoreEngine::instance()->myUid();
    if (info && info->isValid(me))
        return info->hasTeachPlanViewPermision(me);
    const ClusterMemberInfoPtr member = myMember(info);
    if (member && (member->lessonIdentity == ClusterMemberInfo::Teacher || iOwn(info)))
        return NavigationViewPermisionManager::instance()->getNavigationItemViewPermision(courseId, 0) != 0;
    return false;
}

QString styleSheetOfPage()
{
    QFile file(QStringLiteral(":/im/qss/ChatList/GroupChatWidget.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

GroupChatWidget::GroupChatWidget(QWidget *parent, bool isDetachCopy)
    : ConversationPage(parent)
    , m_isDetachCopy(isDetachCopy)
{
    ++g_livingPages;
    m_webTabs = new GroupWebTabs(this);
    m_homepage = new GroupHomepage(this);
    m_teachPlan = new GroupTeachPlan(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(styleSheetOfPage());

    m_header->setHeaderMode(ChatWidgetHeader::Short);
    m_header->setTitle(QStringLiteral("Group"));

    m_imageViewer = new ClusterGroupImageViewer(this);
    m_imageViewer->setImage(QImage(QStringLiteral(":/chat/images/chat/CourseImageDef.jpg")));
    connect(m_imageViewer, &ClusterGroupImageViewer::signalClickedChangedImageButton, this,
            &GroupChatWidget::onClickedChangedImageButton);
    connect(m_imageViewer, &ClusterGroupImageViewer::signalClickedTitle, this, &GroupChatWidget::onClickTitle);

    m_stackedWidget = new QStackedWidget(this);
    setActiveItem(int(Page::Chat), true, true);

    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setStyleSheet(QStringLiteral("border: 1px solid #F0F0F0;"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Plain);
    m_line->setFixedHeight(1);

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(initNavigationBar());
    contentLayout->addWidget(m_line);
    contentLayout->addWidget(m_stackedWidget);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_imageViewer);
    layout->addWidget(content);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    if (isClassFileTipVersion() && KivSettings::instance()->getIsClassFileTip()) {
        m_fileTip = new BallonTipWidget(this, 10);
        m_fileTip->setContentWidgetWidth(200);
        m_fileTip->setTipText(tr("ID_GroupChat_NewFunctionOfFileInClass"));
        m_fileTip->setButtonText(tr("ID_Iknow_know"));
        m_fileTip->setDirection(4);
        m_fileTip->setArrowPosition(4, 1, 4);
        // Closed for good by its button.
        connect(m_fileTip, &BallonTipWidget::closeTipWidget, this, [this]() {
            KivSettings *settings = KivSettings::instance();
            settings->setIsClassFileTip(false);
            settings->saveSettings();
            m_fileTip->close();
        });
    }

    connect(m_header, &ChatWidgetHeader::clickTitle, this, &GroupChatWidget::onClickTitle);
    adjustBtnsPos();
    connect(m_stackedWidget, &QStackedWidget::currentChanged, this, &GroupChatWidget::onCurrentIndexChanged);
    m_lmsAbnormalTimer = new QTimer(this);
    m_lmsAbnormalTimer->setInterval(LmsCheckMs);
    m_lmsAbnormalTimer->setSingleShot(true);
    auto *chat = ChatEngine::instance();
    connect(chat, &ChatEngine::updateSessions, this, &GroupChatWidget::onUpdateSessions);
    connect(chat, &ChatEngine::deleteSessions, this, &GroupChatWidget::onDeleteSessions);
    connect(chat, &ChatEngine::addSessions, this, &GroupChatWidget::onAddSessions);
    // The page follows its cluster in the contacts engine; a swipe over it changes tabs.
    m_clusterUpdates = new GroupClusterUpdates(this);
    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::signalSetTeachPlanVisible, this, &GroupChatWidget::onSetTeachPlanVisible);
    connect(bus, &ImSignalObject::signalWebCallback, m_teachPlan, &GroupTeachPlan::webCallback);
    connect(AvatarManager::instance(), &AvatarManager::clusterAvatarHeadChanged, this,
            &GroupChatWidget::onClusterAvatarHeadChanged);
    KivGesture::grab(this, KivGesture::Swipe, nullptr);
    KivGesture::grab(this, KivGesture::Pan, nullptr);
    // Members are added, and class management opened, for whoever asks on the bus.
    m_memberJoin = new GroupMemberJoin(this);
    connect(bus, &ImSignalObject::openClusterJoinWidget, this, &GroupChatWidget::onOpenClusterJoinWidget);
    connect(bus, &ImSignalObject::signalOpenClassManagement, this, &GroupChatWidget::onOpenClassManagement);
}

GroupChatWidget::~GroupChatWidget()
{
    // The homework and exam downloads of the pages are the plug-in's own; they go with the last
    // group page, so that a page still open keeps them.
    if (--g_livingPages == 0)
        KivChat::removeDataFolders({QStringLiteral("homework"), QStringLiteral("exam")});
}

// ---- The tab bar ----

QWidget *GroupChatWidget::initNavigationBar()
{
    const auto makeTab = [this](const QString &text, const char *name, bool fixedHeight) {
        auto *button = new KivTabButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        if (fixedHeight)
            button->setFixedHeight(TabBarHeight);
        button->setCheckable(true);
        m_tabButtons << button;
        return button;
    };
    m_btnChat = makeTab(tr("ID_Tab_Chat"), "btnChat", true);
    m_btnChat->setChecked(true);
    m_chatUnreadLabel = new ChatUnreadNumberLabel(this);
    m_chatUnreadLabel->hide();
    m_btnTeachPlan = makeTab(tr("ID_NavigationTeachingPlan"), "btnTeachPlan", true);
    m_btnLMS = makeTab(tr("ID_Course"), "btnLMS", false);
    m_btnCourse = makeTab(tr("ID_Class"), "btnCourse", false);
    m_btnScore = makeTab(tr("ID_LMS_Score"), "btnScore", false);
    m_btnHomepage = makeTab(tr("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER"), "btnHomepage", false);
    // Shown once the homepage upgrade finds the class has one.
    m_btnHomepage->hide();
    m_homepageRedDot = new NewFeatureRedDotLabel(this);
    m_homepageRedDot->hide();
    m_btnFile = makeTab(tr("ID_File"), "btnFile", false);

    m_btnTeachPlanOp = new KivHoverButton(this);
    m_btnTeachPlanOp->setAccessibleName(QStringLiteral("btnTeachPlanOp"));
    m_btnTeachPlanOp->setIsSubtractShadow(true);
    m_btnTeachPlanOp->setFixedSize(18, 18);
    m_btnTeachPlanOp->setStyleSheet(
        QStringLiteral("QToolButton{background: transparent; border: none; "
                       "image: url(':/chat/images/chat/teach_plan_operate_normal.svg');}"
                       "QToolButton:hover{image: url(':/chat/images/chat/teach_plan_operate_hover.svg');}"
                       "QToolButton:pressed{image: url(':/chat/images/chat/teach_plan_operate_pressed.svg');}"
                       "QToolButton:disabled{image: url(':/chat/images/chat/teach_plan_operate_disabled.svg');}"));
    connect(m_btnTeachPlanOp, &KivHoverButton::clicked, this, &GroupChatWidget::onTeachPlanOpBtnClick);
    connect(m_btnTeachPlanOp, &KivHoverButton::hover, this, &GroupChatWidget::onTeachPlanOpBtnHover);
    m_btnReload = new QPushButton(this);
    m_btnReload->setObjectName(QStringLiteral("btnReload"));
    m_btnReload->setFixedSize(18, 18);
    m_btnReload->setToolTip(tr("ID_Reload"));
    m_btnReload->hide();
    connect(m_btnReload, &QPushButton::clicked, this, &GroupChatWidget::onReloadBtnClick);
    m_btnAddMember = new QPushButton(this);
    m_btnAddMember->setFixedSize(18, 18);
    m_btnAddMember->hide();
    connect(m_btnAddMember, &QPushButton::clicked, this, &GroupChatWidget::onAddCluterMemberClick);
    m_labelLine = new QLabel(this);
    m_labelLine->setObjectName(QStringLiteral("labelLine"));
    m_labelLine->setFrameStyle(0);
    m_labelLine->setFixedSize(1, 14);
    m_labelLine->hide();
    m_btnMember = new QPushButton(this);
    m_btnMember->setObjectName(QStringLiteral("btnMember"));
    m_btnMember->setFixedSize(17, 17);
    m_btnMember->setFocusPolicy(Qt::ClickFocus);

    connect(m_btnChat, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnChat);
    connect(m_btnTeachPlan, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnTeachPlan);
    connect(m_btnCourse, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnCourse);
    connect(m_btnLMS, &QPushButton::clicked, this, [this](bool checked) { onClickBtnLMS(checked, false); });
    connect(m_btnScore, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnScore);
    connect(m_btnHomepage, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnHomepage);
    connect(m_btnFile, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnFile);
    connect(m_btnMember, &QPushButton::clicked, this, &GroupChatWidget::onClickBtnMember);

    auto *rightLayout = new QHBoxLayout;
    rightLayout->addStretch();
    rightLayout->addWidget(m_btnAddMember);
    rightLayout->addWidget(m_btnTeachPlanOp);
    rightLayout->addWidget(m_btnReload);
    rightLayout->addWidget(m_labelLine);
    rightLayout->addWidget(m_btnMember);
    rightLayout->setSpacing(12);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    auto *tabLayout = new QHBoxLayout;
    for (QAbstractButton *button : qAsConst(m_tabButtons))
        tabLayout->addWidget(button);
    tabLayout->addStretch();
    tabLayout->setSpacing(20);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    auto *barLayout = new QVBoxLayout;
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(21, 0, 16, 0);
    barLayout->addLayout(tabLayout);

    m_navigationWidget = new QWidget(this);
    m_navigationWidget->setObjectName(QStringLiteral("navigationWidget"));
    m_navigationWidget->setFixedHeight(TabBarHeight);
    m_navigationWidget->setLayout(barLayout);

    m_rightButtonBox = new QWidget(m_navigationWidget);
    m_rightButtonBox->setFixedHeight(TabBarHeight);
    m_rightButtonBox->setLayout(rightLayout);
    m_memberRedDot = new NewFeatureRedDotLabel(m_navigationWidget);
    m_memberRedDot->hide();
    return m_navigationWidget;
}

QAbstractButton *GroupChatWidget::tab(const char *name) const
{
    for (QAbstractButton *button : m_tabButtons) {
        if (button->objectName() == QLatin1String(name))
            return button;
    }
    return nullptr;
}

void GroupChatWidget::checkOnly(QAbstractButton *button)
{
    for (QAbstractButton *other : qAsConst(m_tabButtons))
        other->setChecked(other == button);
}

void GroupChatWidget::mirror(QAbstractButton *button, bool checked)
{
    for (QAbstractButton *other : qAsConst(m_tabButtons))
        other->setChecked(other == button ? checked : !checked);
}

void GroupChatWidget::updateLabelLine(bool teachPlanTab)
{
    const bool opAndMember = !m_btnTeachPlanOp->isHidden() && !m_btnMember->isHidden();
    if (m_btnReload->isHidden())
        m_labelLine->setVisible(opAndMember);
    else
        m_labelLine->setVisible(teachPlanTab ? opAndMember : !m_btnMember->isHidden());
}

void GroupChatWidget::adjustBox()
{
    m_rightButtonBox->adjustSize();
    adjustBtnsPos();
}

void GroupChatWidget::adjustBtnsPos()
{
    m_rightButtonBox->adjustSize();
    m_rightButtonBox->move(m_navigationWidget->width() - m_rightButtonBox->width() - BoxRightGap, 0);
}

void GroupChatWidget::storeTab(int page)
{
    ContactsEngine::instance()->setClusterTabItem(m_clusterId, page);
    ChatEngine::instance()->setCurrentTabItem(page);
}

ClusterID GroupChatWidget::courseKey() const
{
    return ClusterID(m_clusterId.id(), ClusterType::Course);
}

// ---- Pages ----

int GroupChatWidget::stackIndexOf(int page) const
{
    const auto it = m_pageIndexes.find(page);
    return it == m_pageIndexes.end() ? -1 : it->second;
}

std::pair<quint64, bool> GroupChatWidget::getSchoolId() const
{
    return m_webTabs->schoolId();
}

void GroupChatWidget::setActiveItem(int page, bool show, bool store)
{
    const bool toMake = m_pageIndexes.count(page) == 0;
    qInfo() << "set activit item"
            << "to make:" << toMake << "page:" << page << " chatWith:" << m_clusterId.id();
    if (toMake) {
        const auto schoolOrLog = [this]() {
            const quint64 school = getSchoolId().first;
            if (school == 0)
                qInfo() << "oops failed to get schoolid" << m_clusterId.toString();
            return school;
        };
        switch (Page(page)) {
        case Page::Chat:
            m_pageIndexes[page] = m_stackedWidget->count();
            connect(m_chatWidget, &NewChatWidget::drawerClusterInfo, this, &GroupChatWidget::onClickBtnMember);
            m_stackedWidget->addWidget(m_chatWidget);
            break;
        case Page::CourseDetail: {
            auto *bus = ImSignalObject::instance();
            emit bus->prepareCourseModule();
            m_pageIndexes[page] = m_stackedWidget->count();
            m_courseDetailWidget = new CourseDetailWidget(this);
            m_courseDetailWidget->setEmbedInGroup(true);
            if (m_clusterId.id() != 0 && m_clusterId.type() != ClusterType::Private) {
                const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
                if (info && info->schoolId != 0)
                    m_courseDetailWidget->setCourse(m_clusterId.id(), info->schoolId);
                else
                    m_courseDetailWidget->setCourse(m_clusterId.id());
            }
            m_stackedWidget->addWidget(m_courseDetailWidget);
            break;
        }
        case Page::LmsCourse: {
            const quint64 school = schoolOrLog();
            if (school == 0)
                break;
            m_pageIndexes[page] = m_stackedWidget->count();
            m_lmsCourseWidget = new LMSCourseWidget(school, m_clusterId.id(), this, true, 0);
            m_lmsWebWidget = m_lmsCourseWidget->getLMSWebWidget();
            m_stackedWidget->addWidget(m_lmsCourseWidget);
            break;
        }
        case Page::Score: {
            const quint64 school = schoolOrLog();
            if (school == 0)
                break;
            m_pageIndexes[page] = m_stackedWidget->count();
            m_scoreWebWidget = new LMSWebWidget(school, m_clusterId.id(), this, 0);
            m_stackedWidget->addWidget(m_scoreWebWidget);
            break;
        }
        case Page::ClassFiles:
            m_pageIndexes[page] = m_stackedWidget->count();
            m_cloudDiskWidget = new ClusterCloudDiskWidget(this);
            m_stackedWidget->addWidget(m_cloudDiskWidget);
            m_cloudDiskWidget->reset(m_clusterId);
            break;
        case Page::Homepage:
            m_pageIndexes[page] = m_stackedWidget->count();
            m_homepageWidget = new ClusterHomepageWidget(ClusterHomepageWidget::Embedded, this);
            m_stackedWidget->addWidget(m_homepageWidget);
            m_homepageWidget->reset(m_clusterId, QString());
            if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false)) {
                const ClusterMemberInfoPtr me = myMember(info);
                if (iOwn(info) || (me && isTeacherIdentity(me->lessonIdentity)))
                    connect(m_homepageWidget, &ClusterHomepageWidget::clusterHomepageCreated, this,
                            &GroupChatWidget::onClusterHomepageCreated);
            }
            if (NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(HomepageRightsGuidance)
                && !ContactsEngine::instance()->clusterInfo(m_clusterId, false))
                return;
            break;
        case Page::TeachingPlan: {
            const quint64 school = schoolOrLog();
            if (school == 0)
                break;
            m_pageIndexes[page] = m_stackedWidget->count();
            m_teachPlanCourseWidget = new LMSCourseWidget(school, m_clusterId.id(), this, false, 0);
            m_teachPlanWebWidget = m_teachPlanCourseWidget->getLMSWebWidget();
            m_teachPlanWebWidget->loadTeachPlanUrl(m_clusterId.id(), school);
            m_stackedWidget->addWidget(m_teachPlanCourseWidget);
            break;
        }
        default:
            break;
        }
    }
    const int index = stackIndexOf(page);
    if (show && index >= 0)
        m_stackedWidget->setCurrentIndex(index);
    if (m_chatWidget)
        m_chatWidget->setActiveItem(page);
    if (store && m_clusterId.id() != 0 && m_clusterId.type() == ClusterType::Course
        && ContactsEngine::instance()->clusterInfo(courseKey(), false))
        storeTab(page);
    adjustChatUnreadNumberLabelPos();
    adjustHomepageRedDotPos();
    updateMemberRedDot();
}

void GroupChatWidget::onCurrentIndexChanged(int index)
{
    if (index == stackIndexOf(int(Page::CourseDetail)) && m_courseDetailWidget)
        m_courseDetailWidget->updateCourseVideoPlaybackInfo();
}

// ---- The conversation ----

void GroupChatWidget::chatWith(const ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom)
{
    Q_UNUSED(bOpenHomework)
    auto *bus = ImSignalObject::instance();
    emit bus->signalDrawerClusterInfoWidget(true, id, false);
    m_clusterId = id;
    auto *contacts = ContactsEngine::instance();
    if (const ClusterInfoPtr info = contacts->clusterInfo(id, false))
        ChatInClassEngine::instance()->setCurrentCourse(info->id.id(), info->schoolId);

    m_labelLine->hide();
    checkOnly(m_btnChat);
    setActiveItem(contacts->clusterTabItem(id, true), true, false);

    m_imageViewer->hide();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    const SessionPtr session = ChatEngine::instance()->session(id);
    const ClusterMemberInfoPtr me = myMember(info);
    if (session)
        showTabsByRole(id, info, me);
    else
        showCourseDetailOnly(id);
    showTitle(id, info, session ? conversationTitle(id, info) : courseTitle(id, info));
    updateClusterHeadImage(id);
    resetPages(id, info, me, bCreateTempClassroom);
    // A course without a conversation shows its course detail alone.
    if (session)
        processClusterHomepageGrayUpgrade();
}

QString GroupChatWidget::conversationTitle(const ClusterID &id, const ClusterInfoPtr &info)
{
    QString title = info ? info->name : QString();
    if (info && info->userConfig && !info->userConfig->alias.isEmpty())
        title = info->userConfig->alias;
    QFont font = this->font();
    font.setWeight(TitleWeight);
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    if (title.isEmpty() && id.type() == ClusterType::Group) {
        m_header->setTitleToolTip(QString());
        return ContactsEngine::instance()->clusterDisplayName(id, metrics, TitleWidth);
    }
    title = metrics.elidedText(title.simplified(), Qt::ElideRight, TitleWidth);
    // The alias shows; the tool tip tells the class's own name.
    if (info)
        m_header->setTitleToolTip(title == info->name ? QString() : info->name);
    return title;
}

QString GroupChatWidget::courseTitle(const ClusterID &id, const ClusterInfoPtr &info) const
{
    QString title = CourseEngine::instance()->courseName(id.id());
    if (info && info->userConfig && !info->userConfig->alias.isEmpty())
        title = info->userConfig->alias;
    qInfo() << "oops, session not found " << id.toString() << "title length:" << title.size();
    return title;
}

void GroupChatWidget::showTabsByRole(const ClusterID &id, const ClusterInfoPtr &info, const ClusterMemberInfoPtr &me)
{
    m_imageViewer->setVisible(id.type() == ClusterType::Course);
    for (QAbstractButton *shown : {tab("btnLMS"), tab("btnScore"), tab("btnFile"), tab("btnChat")})
        shown->show();
    m_rightButtonBox->show();
    m_btnTeachPlan->setVisible(mayViewTeachPlan(info, id.id()));
    m_btnReload->hide();
    adjustBox();

    const bool group = id.type() == ClusterType::Group;
    m_navigationWidget->setVisible(!group);
    m_header->setHeaderMode(group ? ChatWidgetHeader::Tall : ChatWidgetHeader::Short);

    if (info && !info->isValid(CoreEngine::instance()->myUid())) {
        m_btnMember->hide();
        m_labelLine->hide();
        m_btnTeachPlanOp->hide();
    } else {
        m_btnMember->show();
        if (iOwn(info) || (me && isTeacherIdentity(me->lessonIdentity))) {
            m_btnTeachPlanOp->show();
            m_labelLine->show();
        } else {
            m_btnTeachPlanOp->hide();
            m_labelLine->setVisible(!m_btnReload->isHidden());
        }
    }
    if (me && me->lessonIdentity == ClusterMemberInfo::Auditor)
        m_btnScore->hide();
}

void GroupChatWidget::showCourseDetailOnly(const ClusterID &id)
{
    const SnapshotCoursePtr course = CourseEngine::instance()->snapshotCourse(id.id());
    setActiveItem(int(Page::CourseDetail), true, true);
    if (course && isLessonCourseKind(course->courseType)) {
        m_navigationWidget->hide();
        m_header->setHeaderMode(ChatWidgetHeader::Tall);
        return;
    }
    for (QWidget *hidden : std::initializer_list<QWidget *>{m_btnScore, m_btnFile, m_btnChat, m_btnLMS, m_rightButtonBox,
                                                            m_btnHomepage, m_btnTeachPlan, m_homepageRedDot,
                                                            m_memberRedDot})
        hidden->hide();
}

void GroupChatWidget::showTitle(const ClusterID &id, const ClusterInfoPtr &info, const QString &title)
{
    m_line->setStyleSheet(QStringLiteral("border: 1px solid #F0F0F0;"));
    // The head-image panel carries the name when it shows.
    m_header->setTitle(m_imageViewer->isHidden() ? title : QString());
    m_imageViewer->reset(id);
    m_imageViewer->setTitle(title);
    // Only a class shows its mute icon; the icon of the class shown before does not stay.
    if (info)
        m_header->setMuteIconVisible(info->id.type() == ClusterType::Course && info->isMute());
    if (m_courseDetailWidget && id.type() != ClusterType::Private) {
        if (info && info->schoolId != 0)
            m_courseDetailWidget->setCourse(id.id(), info->schoolId);
        else
            m_courseDetailWidget->setCourse(id.id());
        if (m_courseDetailWidget->isPublicCourse()) {
            m_header->setTitle(QString());
            m_line->setStyleSheet(QStringLiteral("border: 1px solid #FFFFFF;"));
        }
    }
}

void GroupChatWidget::resetPages(const ClusterID &id, const ClusterInfoPtr &info, const ClusterMemberInfoPtr &me,
                                 bool createTempClassroom)
{
    // The LMS tab opens without the chat being marked read.
    const bool lmsTab = ContactsEngine::instance()->clusterTabItem(id, true) == int(Page::LmsCourse);
    const bool markRead = !(info && id.type() == ClusterType::Course && id.id() != 0 && lmsTab);
    m_chatWidget->chatWith(id, createTempClassroom, markRead);
    for (LMSCourseWidget *page : {m_lmsCourseWidget, m_teachPlanCourseWidget}) {
        if (page)
            page->setAbnormalWidgetVisible(false);
    }
    if (info && m_teachPlanWebWidget) {
        if (info->schoolId != 0 && mayViewTeachPlan(info, id.id()))
            m_teachPlanWebWidget->loadTeachPlanUrl(id.id(), info->schoolId);
    }
    if (m_homepageWidget)
        m_homepageWidget->reset(id, QString());
    if (m_cloudDiskWidget) {
        m_cloudDiskWidget->reset(id);
        m_cloudDiskWidget->setAbnormalWidgetVisible(false);
    }

    m_memberRedDot->setVisible(info && iOwn(info)
                               && NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(MemberGuidance));
    const bool member = info && info->isValid(CoreEngine::instance()->myUid());
    m_btnFile->setVisible(member);
    if (m_fileTip && KivSettings::instance()->getIsClassFileTip()) {
        m_fileTip->setVisible(member);
        adjustFileTipPos();
    }

    resetWebTabsToBlank();
    adjustChatUnreadNumberLabelPos();
    updateMemberRedDot();
    if (lmsTab) {
        auto *bus = ImSignalObject::instance();
        emit bus->chatWithAndActive(id, int(Page::LmsCourse), false);
    }
    if (info && me) {
        if (me->lessonIdentity != ClusterMemberInfo::TeachingRole && !isTeacherIdentity(me->lessonIdentity)) {
            if (m_lmsCourseWidget)
                m_lmsCourseWidget->setAbnormalWidgetVisible(false);
            if (m_cloudDiskWidget)
                m_cloudDiskWidget->setAbnormalWidgetVisible(false);
            if (m_teachPlanCourseWidget)
                m_teachPlanCourseWidget->setAbnormalWidgetVisible(false);
        }
        for (LMSCourseWidget *page : {m_lmsCourseWidget, m_teachPlanCourseWidget}) {
            if (page)
                page->chatWith(m_clusterId.id());
        }
    }
}

void GroupChatWidget::reChatWith(const ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom)
{
    Q_UNUSED(bOpenHomework)
    if (ChatEngine::instance()->session(id)) {
        if (m_navigationWidget->isHidden()) {
            const bool group = id.type() == ClusterType::Group;
            m_navigationWidget->setVisible(!group);
            m_header->setHeaderMode(group ? ChatWidgetHeader::Tall : ChatWidgetHeader::Short);
        }
        // The teaching-plan tab keeps its state.
        for (QAbstractButton *button : qAsConst(m_tabButtons)) {
            if (button != m_btnTeachPlan)
                button->setChecked(button == m_btnChat);
        }
        setActiveItem(int(Page::Chat), true, true);
    }
    if (bCreateTempClassroom)
        m_chatWidget->openTempClassIfVisible();
}

void GroupChatWidget::setDetached(bool detached)
{
    m_isDetached = detached;
    ConversationPage::setDetached(detached);
}

void GroupChatWidget::onClickTitle()
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (info && info->isValid(CoreEngine::instance()->myUid()))
        onClickBtnMember();
}

void GroupChatWidget::onClickBtnMember()
{
    if (QWidget *guidance = homepageRightsGuidance(); guidance && guidance->isVisible())
        m_homepage->closeRightsGuidance();
    trackClickInChatTab(9);
    auto *bus = ImSignalObject::instance();
    // A page made as a detached copy, or one a detached window took over.
    if (m_isDetachCopy || m_isDetached)
        emit bus->signalDrawerDetachClusterInfoWidget(m_clusterId, false);
    else
        emit bus->signalDrawerClusterInfoWidget(false, ClusterID(), false);
}

void GroupChatWidget::sessionsChanged(const Sessions &sessions)
{
    if (m_clusterId.id() == 0 || m_clusterId.type() != ClusterType::Course)
        return;
    const ClusterID course = courseKey();
    for (const SessionPtr &session : sessions) {
        if (session && session->clusterID() == course) {
            adjustChatUnreadNumberLabelPos();
            return;
        }
    }
}

void GroupChatWidget::onUpdateSessions(Sessions sessions)
{
    sessionsChanged(sessions);
}

void GroupChatWidget::onDeleteSessions(Sessions sessions)
{
    sessionsChanged(sessions);
}

void GroupChatWidget::onAddSessions(Sessions sessions)
{
    sessionsChanged(sessions);
}

void GroupChatWidget::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
    if (isClassFileTipVersion() && KivSettings::instance()->getIsClassFileTip())
        adjustFileTipPos();
    adjustBtnsPos();
}

void GroupChatWidget::resizeEvent(QResizeEvent *event)
{
    ConversationPage::resizeEvent(event);
    if (isClassFileTipVersion() && KivSettings::instance()->getIsClassFileTip())
        adjustFileTipPos();
    adjustBtnsPos();
    adjustChatUnreadNumberLabelPos();
    adjustHomepageRedDotPos();
    updateMemberRedDot();
    showHomepageRightsGuidance(true);
}

QWidget *GroupChatWidget::dialogParent(bool detached)
{
    // Asked anew each time: which window is wanted depends on the page that asks.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (detached ? qobject_cast<DetachWindow *>(window) != nullptr : qobject_cast<QMainWindow *>(window) != nullptr)
            return window;
    }
    return nullptr;
}

bool GroupChatWidget::isClassFileTipVersion()
{
    // Compared part by part as numbers: 4.2.10 comes after 4.2.7.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return version >= QVersionNumber(4, 2, 6) && version < QVersionNumber(4, 2, 8);
}

void GroupChatWidget::adjustFileTipPos()
{
    if (!m_fileTip || !m_fileTip->isVisible())
        return;
    const double middle = m_btnFile->x() + m_btnFile->width() / 2;
    const int x = int(middle - 0.2 * (m_fileTip->width() - 30) - 9.0);
    m_fileTip->move(x, 80);
    m_fileTip->show();
    m_fileTip->raise();
}
