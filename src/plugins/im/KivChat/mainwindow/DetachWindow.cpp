#include "mainwindow/DetachWindow.h"

#include "common/WindowButtonStyle.h"
#include "mainwindow/AssistantChatWidget.h"
#include "mainwindow/FriendChatWidget.h"
#include "mainwindow/GroupChatWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivProfileCards/ClusterInfoDrawerWidget.h>
#include <KivProfileCards/ClusterInfoWidget.h>
#include <KivUtils/IClassRoomMgr.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/NativeWindowStyle.h>
#include <KivWidgets/TaskbarAlert.h>

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVariant>
#include <QWindow>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr int ButtonWidth = 30;
constexpr int ButtonHeight = 24;
constexpr int ButtonSpacing = 2;
constexpr int ToolbarRightMargin = 14;
constexpr int ToolbarTop = 12;
constexpr int InitialSide = 576;
constexpr int AvatarSide = 300;
// A drawer narrower than this counts as closed.
constexpr int ClosedDrawerWidth = 10;

// Messages no one is told of: none, events, system notices, blocked and sensitive ones.
bool isSilentType(ChatMsgType type)
{
    const int value = int(type);
    return value == -1 || value == int(ChatMsgType::Event) || (value >= 100 && value <= 106);
}

} // namespace

DetachWindow::DetachWindow(const ClusterID &id, QWidget *chatStack, QWidget *parent)
    : QWidget(parent)
    , m_clusterId(id)
    , m_chatStack(chatStack)
{
    setProperty("isDetachWindow", true);
    initToolbar();

    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(InitialSide, InitialSide);
    QSize initial(InitialSide, InitialSide);
    if (const QScreen *shown = screen())
        initial = initial.boundedTo(shown->geometry().size());
    resize(initial);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralwidget"));
    m_centralLayout = new QHBoxLayout(m_centralWidget);
    m_centralLayout->setSpacing(0);
    m_centralLayout->setContentsMargins(0, 0, 0, 0);
    auto *windowLayout = new QHBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(m_centralWidget);
    if (chatStack)
        m_centralLayout->insertWidget(0, chatStack);

    if (id.type() == ClusterType::Private) {
        connect(AvatarManager::instance(), &AvatarManager::userAvatarChanged, this, &DetachWindow::updatePersonInfo,
                Qt::QueuedConnection);
        connect(ContactsEngine::instance(), &ContactsEngine::updateUserInfo, this, &DetachWindow::updatePersonInfo);
    } else {
        auto *courses = CourseEngine::instance();
        connect(courses, &CourseEngine::signalCourseInfoChanged, this, &DetachWindow::updateClusterInfo);
        connect(courses, &CourseEngine::signalCoursePixmapChanged, this, &DetachWindow::updateClusterInfo);
        m_drawer = ClusterInfoWidget::createDrawerWidget(m_centralWidget);
        m_drawer->chatWith(id, true);
        m_drawer->setTargetWidget(this);
        m_drawer->hide();
    }

    connect(ChatEngine::instance(), &ChatEngine::noticeChatMsg, this, &DetachWindow::chatMessageNotice,
            Qt::QueuedConnection);
    installEventFilter(this);
    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::signalDrawerDetachClusterInfoWidget, this, &DetachWindow::onDrawerRequest);
    connect(bus, &ImSignalObject::hideDetachWindowOnScreenshot, this, &DetachWindow::onScreenshotRequest);

    FramelessManager::createWindowHandle(this);
    FramelessManager::Options options;
    options.titleHeight = MoveStripHeight;
    options.resizable = true;
    const QPointer<QWidget> toolbar(m_toolbarWidget);
    options.isOnButtons = [toolbar](const QPoint &pos) { return toolbar && toolbar->geometry().contains(pos); };
    FramelessManager::instance()->addWindow(windowHandle(), options);

    updateTaskBar();
}

void DetachWindow::initToolbar()
{
    m_toolbarWidget = new QWidget(this);
    m_toolbarWidget->setObjectName(QStringLiteral("toolbarWidget"));
    m_toolbarWidget->setFixedSize(ToolbarRightMargin + 3 * ButtonWidth + 2 * ButtonSpacing, ButtonHeight);
    m_toolbarWidget->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(m_toolbarWidget);
    layout->setSpacing(ButtonSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Button
    {
        const char *name;
        const char *tip;
        const char *icon;
        void (DetachWindow::*slot)();
    };
    const Button buttons[] = {
        {"minButton", QT_TR_NOOP("ID_min"), "min", &DetachWindow::onShowMinimized},
        {"maxButton", QT_TR_NOOP("ID_max"), "max1", &DetachWindow::onShowMaximized},
        {"closeButton", QT_TR_NOOP("ID_Close"), "close", &DetachWindow::closeWidget},
    };
    for (const Button &entry : buttons) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(entry.name));
        button->setFixedSize(ButtonWidth, ButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tr(entry.tip));
        button->setStyleSheet(KivChat::windowButtonStyle(QLatin1String(entry.icon)));
        connect(button, &QPushButton::clicked, this, entry.slot);
        layout->addWidget(button);
        if (qstrcmp(entry.name, "maxButton") == 0)
            m_maxButton = button;
    }
    layout->addSpacing(ToolbarRightMargin);
    m_toolbarWidget->raise();
}

// ---- Title, icon and task bar ----

void DetachWindow::updateTaskBar()
{
    auto *contacts = ContactsEngine::instance();
    const qreal ratio = KivUtils::screenDeviceRatio(this);
    const QSize side(AvatarSide, AvatarSide);
    switch (m_clusterId.type()) {
    case ClusterType::Private:
    case ClusterType::SchoolTeacher: {
        const UserInfoPtr user = m_clusterId.type() == ClusterType::Private ? contacts->targetUserInfo(m_clusterId)
                                                                          : contacts->userInfo(m_clusterId.id(), 0);
        if (!user) {
            qWarning() << "DetachWindow::updateTaskBar" << "get person info error" << m_clusterId.toString();
            return;
        }
        const quint64 uid = m_clusterId.type() == ClusterType::Private ? user->uid : m_clusterId.id();
        setWindowIcon(QIcon(ImageOp::magicAvatarSvg(AvatarManager::instance()->getUserAvatar(uid), side, ratio)));
        setWindowTitle(user->displayName);
        return;
    }
    case ClusterType::Questionnaire:
        setWindowIcon(QIcon(
            ImageOp::magicAvatarSvg(QPixmap(QStringLiteral(":/chat/images/chat/questionnaires_avatar.png")), side, ratio)));
        setWindowTitle(SurveyManager::instance()->desc(0));
        return;
    default:
        break;
    }
    const QPixmap avatar = AvatarManager::instance()->getClusterAvatar(ClusterID(m_clusterId.id(), ClusterType::Course), false);
    setWindowIcon(QIcon(ImageOp::roundedRectCoursePixmap(avatar, side, 1.0)));
    if (const ClusterInfoPtr info = contacts->clusterInfo(m_clusterId, false))
        setWindowTitle(info->name);
    else
        requestCourseTitle();
}

void DetachWindow::requestCourseTitle()
{
    auto *courses = CourseEngine::instance();
    const quint64 school = courses->courseSchoolId(m_clusterId.id());
    qInfo() << " GetCourseInfoRequest request " << school << m_clusterId.id();
    auto *watcher = new QFutureWatcher<CourseInfoPtr>(this);
    connect(watcher, &QFutureWatcher<CourseInfoPtr>::finished, this, [this, watcher]() {
        watcher->deleteLater();
        if (watcher->future().resultCount() == 0)
            return;
        const CourseInfoPtr course = watcher->future().result();
        if (course)
            setWindowTitle(course->name);
    });
    watcher->setFuture(courses->requestCourseInfo(school, m_clusterId.id(), 0));
}

void DetachWindow::updatePersonInfo(std::vector<quint64> users)
{
    const UserInfoPtr user = ContactsEngine::instance()->targetUserInfo(m_clusterId);
    if (!user) {
        qWarning() << "DetachWindow::updatePersonInfo" << "get person info error" << m_clusterId.toString();
        return;
    }
    if (std::find(users.begin(), users.end(), user->uid) != users.end())
        updateTaskBar();
}

void DetachWindow::updateClusterInfo(qulonglong schoolId, qulonglong courseId)
{
    Q_UNUSED(schoolId)
    if (courseId == m_clusterId.id())
        updateTaskBar();
}

void DetachWindow::chatMessageNotice(ChatMsgPtr msg)
{
    if (!msg || isSilentType(msg->type()) || msg->talkerUID() == CoreEngine::instance()->myUid()
        || msg->clusterID() != m_clusterId)
        return;
    const IClassRoomMgr *classroom = findPoolObject<IClassRoomMgr>();
    if ((classroom && classroom->isClassroomActive()) || isActiveWindow())
        return;
    TaskbarAlert::alert(this);
}

// ---- Buttons and window states ----

void DetachWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        updateMaxButtonStyle(windowState() == Qt::WindowMaximized);
    QWidget::changeEvent(event);
}

void DetachWindow::updateMaxButtonStyle(bool maximized)
{
    if (!m_maxButton)
        return;
    m_maxButton->setToolTip(maximized ? tr("ID_Restore") : tr("ID_max"));
    m_maxButton->setStyleSheet(KivChat::windowButtonStyle(maximized ? QStringLiteral("max2") : QStringLiteral("max1")));
    m_maxButton->update();
}

void DetachWindow::closeOpenDrawer()
{
    if (m_drawer && m_drawer->isVisible())
        m_drawer->forceClose();
}

void DetachWindow::onShowMaximized()
{
    closeOpenDrawer();
    if (windowState() & Qt::WindowMaximized)
        showNormal();
    else
        showMaximized();
}

void DetachWindow::onShowMinimized()
{
    closeOpenDrawer();
    showMinimized();
}

void DetachWindow::closeWidget()
{
    // The host hears of the close once, when the window is gone (the messages page tells it).
    close();
}

bool DetachWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void DetachWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

void DetachWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_drawer && !m_drawer->isRuning() && m_drawer->isVisible() && m_drawer->width() > ClosedDrawerWidth)
        m_drawer->setWidth(0);
    const bool place = m_clusterId.type() == ClusterType::Private
        || (m_toolbarWidget && m_drawer && !m_drawer->isRuning());
    if (place && m_toolbarWidget) {
        m_toolbarWidget->move(width() - m_toolbarWidget->width(), ToolbarTop);
        m_toolbarWidget->raise();
    }
}

// ---- The cluster drawer ----

void DetachWindow::onDrawerClusterInfoWidget()
{
    if (!m_drawer || (m_drawer->isVisible() && m_drawer->width() > ClosedDrawerWidth))
        return;
    const QRect g = geometry();
    QRect rect(g.right(), g.top(), DrawerWidth, g.height());
    const QScreen *shown = screen();
    const QRect available = shown ? shown->availableGeometry() : rect;
    if (rect.right() <= available.right()) {
        m_drawer->setParent(nullptr);
        if (QLayoutItem *taken = m_centralLayout->takeAt(1))
            delete taken;
        m_centralLayout->addWidget(m_drawer);
        m_drawer->drawer(rect, ClusterInfoDrawerWidget::Outward);
    } else {
        rect = QRect(g.right() - DrawerWidth, g.top(), DrawerWidth + 1, g.height());
        m_centralLayout->removeWidget(m_drawer);
        m_drawer->setParent(this);
        m_drawer->drawer(rect, ClusterInfoDrawerWidget::Inward);
        m_drawer->raise();
    }
    if (m_toolbarWidget)
        m_toolbarWidget->raise();
}

void DetachWindow::onDrawerRequest(const ClusterID &id, bool autoOpen)
{
    if (id != m_clusterId || !m_drawer)
        return;
    m_drawer->setAutoOpenClassManagement(autoOpen);
    onDrawerClusterInfoWidget();
}

void DetachWindow::onScreenshotRequest(const ClusterID &id, bool hide)
{
    if (id != m_clusterId)
        return;
    if (hide) {
        NativeWindowStyle::setCaption(this, false);
        QWidget::hide();
    } else {
        NativeWindowStyle::setCaption(this, true);
        showWindow();
    }
}

// ---- The conversation ----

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
    if (m_drawer)
        m_drawer->chatWith(id, true);
}

void DetachWindow::activeDetachWindow()
{
    if (auto *page = qobject_cast<ConversationPage *>(shownPage()))
        page->activateInput();
}

void DetachWindow::clearUnreadCount()
{
    ChatEngine::instance()->setUnreadCount(m_clusterId, 0);
}
