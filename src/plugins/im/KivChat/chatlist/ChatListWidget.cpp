/*
 * Builds the conversation column and turns what the user does in it into signals on ImSignalObject
 * and engine calls. Clicks and arrow keys end in triggerChatWith, which checks the data, selects
 * the row and emits the open request. In the other direction the model's chatWith signal reaches
 * onChatWith, which selects and scrolls but opens nothing. The menu's slots share m_menuIndex,
 * which is set before the menu runs and cleared after it. The constructor installs the
 * application-wide key filter last, because the filter reads widgets that initUI creates.
 */
#include "chatlist/ChatListWidget.h"

#include "chatlist/ChatListModel.h"
#include "chatlist/ChatListViewItem.h"
#include "chatlist/StartWidget.h"
#include "common/ClassRoleLabel.h"
#include "mainwindow/messagemainwidget.h" // upward on purpose: setMainWidget, getCurrentActiveItem

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ContactsSortFilterModel.h>
#include <KivCommon/ContactsTreeModel.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContacts/SearchWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/KivListView.h>
#include <KivWidgets/KivMenuEx.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

#include <memory>

using namespace KivEngine;

namespace {

const char StyleSheet[] = ":/im/qss/ChatList/ChatListWidget.qss";
// The page a conversation is opened from, for the chat page's usage events.
const char ForwardPage[] = "Nembrix首页";

// An invalid index yields an empty variant and so a default-constructed ClusterID. Callers that
// need a real conversation have to check the index themselves.
ClusterID clusterIdOf(const QModelIndex &index)
{
    return index.data(ChatListRole::ClusterIdRole).value<ClusterID>();
}

// The model stores the enumerator as an int. An index without data reads as 0.
FakeSessionType fakeTypeOf(const QModelIndex &index)
{
    return FakeSessionType(index.data(ChatListRole::FakeSessionTypeRole).toInt());
}

// Gives the chat_type label of the pin event. A private chat is 单聊 only if the info is valid for
// me and marked friendly, otherwise 临时会话. Types other than these two give an empty string.
QString chatType(const ClusterInfo &info, ClusterType type, quint64 me)
{
    switch (type) {
    case ClusterType::Course:
        return QStringLiteral("群聊");
    case ClusterType::Private:
        return info.isValid(me) && info.isFriendly ? QStringLiteral("单聊") : QStringLiteral("临时会话");
    default:
        return QString();
    }
}

} // namespace

ChatListWidget::ChatListWidget(QWidget *parent)
    : QWidget(parent)
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The sheet before the parts: each part is styled once, as it is made.
    QFile qss(QString::fromLatin1(StyleSheet));
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));
    else
        qWarning() << "cannot read the style sheet" << qss.fileName();
    initUI();
    // Installed on the application, so Up and Down reach eventFilter whichever widget has the
    // focus.
    qApp->installEventFilter(this);
}

ChatListWidget::~ChatListWidget()
{
    // The model comes from instance() and is not a child made here, so it is given back
    // explicitly. The child widgets, the list view among them, still exist at this point and are
    // destroyed afterwards by the base class.
    ChatListModel::release();
}

void ChatListWidget::initListView()
{
    m_model = ChatListModel::instance();
    connect(m_model, &ChatListModel::chatWith, this, &ChatListWidget::onChatWith);

    // One tooltiper serves both sides: the delegate is handed it, and the viewport's events pass
    // through it by the event filter installed below.
    auto *tooltiper = new AbstractItemViewTooltiper(this);
    auto *delegate = new ChatListViewItem(tooltiper, this);
    // Queued, so the slot runs from the event loop once the delegate's own event handling has
    // returned. The homework and exam signals below call their slots directly.
    connect(delegate, &ChatListViewItem::enterClassRoom, this, &ChatListWidget::onEnterClassRoom, Qt::QueuedConnection);
    connect(delegate, &ChatListViewItem::enterHomework, this, &ChatListWidget::onEnterHomework);
    connect(delegate, &ChatListViewItem::enterExam, this, &ChatListWidget::onEnterExam);
    connect(Org::SchoolSettingManager::getInstance(), &Org::SchoolSettingManager::getSchoolSettingFinished, this,
            [this]() { update(); });

    m_listView = new KivListView(m_stackedWidget);
    m_listView->setObjectName(QStringLiteral("leftChatListView"));
    m_listView->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Makes the view emit customContextMenuRequested. The point it carries is in viewport
    // coordinates, which is what indexAt and mapToGlobal in onCustomContextMenu expect.
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(delegate);
    // Moves are reported with no button pressed, and together with the viewport's hover attribute
    // this lets rows follow the pointer.
    m_listView->setMouseTracking(true);
    m_listView->viewport()->setAttribute(Qt::WA_Hover);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Otherwise the view would scroll by itself when a drag comes near its edge.
    m_listView->setAutoScroll(false);
    // Rows are selected only through the selection model, by this widget.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    // The list takes the focus on a click but is left out of Tab navigation.
    m_listView->setFocusPolicy(Qt::ClickFocus);
    m_listView->viewport()->installEventFilter(tooltiper);

    // Queued: the delegate handles the same release first (enter buttons, drag-out). The call
    // carries the conversation, not the row: the list may move or be rebuilt before it runs.
    connect(m_listView, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const ClusterID id = clusterIdOf(index);
        const FakeSessionType fake = fakeTypeOf(index);
        // With this as the context object, a click still waiting in the queue is dropped when the
        // widget is destroyed.
        QMetaObject::invokeMethod(
            this, [this, id, fake]() { onClickedConversation(id, fake); }, Qt::QueuedConnection);
    });
    connect(m_listView, &QWidget::customContextMenuRequested, this, &ChatListWidget::onCustomContextMenu);
    connect(m_model, &ChatListModel::scrollToTop, m_listView, &QAbstractItemView::scrollToTop);
}

void ChatListWidget::initLoadingWidget()
{
    m_loadingWidget = new QWidget(this);
    m_loadingWidget->setObjectName(QStringLiteral("widgetLoading"));
    m_loadingWidget->setFixedHeight(34);
    // Stays hidden until onContactsInitComplete finds the synchronisation still running. The movie
    // is likewise only started there, so nothing animates unseen.
    m_loadingWidget->hide();
    m_loadingMovie = new QMovie(QStringLiteral(":/chat/images/chat/data_loading.gif"), QByteArray(), this);

    auto *movieLabel = new QLabel(m_loadingWidget);
    movieLabel->setMovie(m_loadingMovie);
    auto *desc = new QLabel(qtTrId("ID_ChatList_InTheCharge"), m_loadingWidget);
    desc->setObjectName(QStringLiteral("labelLoadingDesc"));

    auto *layout = new QHBoxLayout(m_loadingWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(movieLabel);
    layout->addSpacing(10);
    layout->addWidget(desc);
}

QWidget *ChatListWidget::initBlankWidget()
{
    auto *blank = new QWidget(m_stackedWidget);
    blank->setObjectName(QStringLiteral("blankWidget"));
    auto *image = new QLabel(blank);
    image->setObjectName(QStringLiteral("blankWidgetImage"));
    image->setFixedHeight(38);
    auto *desc = new QLabel(qtTrId("ID_ChatList_Welcome") + KivUtils::getAppTitle(), blank);
    desc->setObjectName(QStringLiteral("blankWidgetDesc"));
    desc->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(blank);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(20);
    // The bottom margin lifts the centred content by half its size, about 53 pixels.
    layout->setContentsMargins(0, 0, 0, 107);
    layout->addWidget(image);
    layout->addWidget(desc, 0, Qt::AlignCenter);
    return blank;
}

void ChatListWidget::initUI()
{
    // The view and the blank page are made inside their stack: moved in, they would be styled again.
    m_stackedWidget = new QStackedWidget(this);
    initListView();
    // The order of these two calls fixes the page numbers that onItemCountChanged uses: the list
    // is 0 and the blank page is 1.
    m_stackedWidget->addWidget(m_listView);
    m_stackedWidget->addWidget(initBlankWidget());

    m_startWidget = new StartWidget(qtTrId("ID_CreatePublicCourse_PublicCourse"), QString(),
                                    qtTrId("ID_course_CreateClass2"), this);
    initLoadingWidget();
    // Gathers everything below the search box into one widget, which is then handed to the search
    // box as its reference.
    auto *container = new QWidget(this);
    m_searchWidget = new SearchWidget(this);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_searchWidget);
    outer->addWidget(container);

    auto *inner = new QVBoxLayout(container);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_startWidget);
    inner->addWidget(m_loadingWidget);
    inner->addWidget(m_stackedWidget);
    m_searchWidget->setReferWidget(container);

    // No view shows this filter. It only tells onItemCountChanged whether there are any contacts.
    m_contactsFilter = new ContactsSortFilterModel(ContactsSortFilterModel::Contacts, this);
    m_contactsFilter->setSourceModel(ContactsTreeModel::instance());

    // The choice of page depends on the conversations and on the contacts, so both models are
    // watched. Until one of these signals arrives the stack stays on its first page, the list.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ChatListWidget::onItemCountChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ChatListWidget::onItemCountChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChatListWidget::onItemCountChanged);
    connect(ContactsTreeModel::instance(), &QAbstractItemModel::modelReset, this, &ChatListWidget::onItemCountChanged);
    auto *contacts = ContactsEngine::instance();
    // Queued, so both slots run from this widget's event loop and not inside the engine's emit.
    connect(contacts, &ContactsEngine::initComplete, this, &ChatListWidget::onContactsInitComplete,
            Qt::QueuedConnection);
    connect(contacts, &ContactsEngine::syncComplete, this, &ChatListWidget::onContactsSyncComplete,
            Qt::QueuedConnection);
}

// Nothing is selected here. The selection follows in onChatWith, when the model emits its own
// chatWith signal.
void ChatListWidget::chatWith(const ClusterID &id, bool bScroll)
{
    m_model->onChatWith(id, bScroll);
}

// Kept in a QPointer, which turns null when the page is destroyed, so each use tests it first.
void ChatListWidget::setMainWidget(MessageMainWidget *mainWidget)
{
    m_mainWidget = mainWidget;
}

void ChatListWidget::clearSelection()
{
    // Selecting an invalid index with ClearAndSelect leaves the selection empty. The view's
    // NoSelection mode does not interfere, as it bars only selection by the user.
    m_listView->selectionModel()->select(QModelIndex(), QItemSelectionModel::ClearAndSelect);
}

void ChatListWidget::triggerChatWith(const QModelIndex &index, bool bScroll, bool bOpenHomework)
{
    if (!index.isValid())
        return;
    ClusterID id = clusterIdOf(index);
    auto *contacts = ContactsEngine::instance();
    // Stops only when there is no cluster info and a sync for this id is pending. Missing info
    // with nothing pending goes on and opens. School teacher and questionnaire rows skip the test
    // altogether.
    if (id.type() != ClusterType::SchoolTeacher && id.type() != ClusterType::Questionnaire
        && !contacts->clusterInfo(id, false) && contacts->isSyncPending(id)) {
        // For a course the info is requested again with the flag set. The result is not used and
        // this attempt still ends here, so the user has to click again.
        if (id.type() == ClusterType::Course)
            contacts->clusterInfo(id, true);
        qWarning() << "waiting sync data:" << id.toString();
        return;
    }
    QItemSelectionModel *selection = m_listView->selectionModel();
    // A selected row counts as open only while the main page shows the group chat. With another
    // page in front, or no main widget set, the request is emitted again, so a click on the
    // selected row can bring its conversation back.
    if (selection->isSelected(index) && m_mainWidget
        && m_mainWidget->getCurrentActiveItem() == MessageMainWidget::GroupChat)
        return;

    // Set before the signals below, so the forward page is in place when their receivers open the
    // chat.
    KivTrack::instance()->setEnterChatForwardPage(QString::fromUtf8(ForwardPage));
    selection->select(index, QItemSelectionModel::ClearAndSelect);
    m_listView->scrollTo(index, QAbstractItemView::EnsureVisible);
    // A single lesson is shown in its course's conversation.
    if (id.type() == ClusterType::SingleLessonCourse)
        id.setType(ClusterType::Course);
    // Read after the type change, so a single lesson uses the tab of its course.
    const int tab = contacts->clusterTabItem(id, true);
    auto *bus = ImSignalObject::instance();
    emit bus->chatWith(id, bScroll, bOpenHomework, false, false);
    // Every tab other than 0 is sent as 4: a result of 2 becomes 4, and 0 stays 0. These are also
    // the two values for which eventFilter lets the arrow keys move through the list.
    emit bus->chatWithAndActive(id, tab != 0 ? 4 : 0, false);
}

void ChatListWidget::onClickedItem(QModelIndex index)
{
    // Called a turn after the click, or from outside: the index may be stale.
    if (!index.isValid() || index.model() != m_model || index.row() >= m_model->rowCount())
        return;
    // The rectangle and the cursor are both in viewport coordinates. The cursor is read now and
    // not at the time of the click, so its present position decides which part of the row was hit.
    const QRect rect = m_listView->visualRect(index);
    const QPoint pos = m_listView->viewport()->mapFromGlobal(QCursor::pos());
    // The delegate handles the enter buttons of lessons itself.
    if (ChatListViewItem::lessonButtonAt(index, pos, rect) != -1)
        return;
    switch (fakeTypeOf(index)) {
    case FakeSessionType::None:
        // A hit on the row's task area also sets the open-homework flag of the request.
        triggerChatWith(index, false, ChatListViewItem::isOnTaskItem(index, pos, rect));
        break;
    case FakeSessionType::AddFriendsTip:
        emit ImSignalObject::instance()->menuAddContacts(QString(), QString());
        break;
    // Other synthetic rows do not react to a click.
    default:
        break;
    }
}

void ChatListWidget::onClickedConversation(const ClusterID &id, FakeSessionType fake)
{
    if (fake != FakeSessionType::None) {
        // A synthetic row stands for its kind, wherever it has moved.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, 0);
            if (fakeTypeOf(index) == fake) {
                onClickedItem(index);
                return;
            }
        }
        // No row of this kind is left, so the click is dropped.
        return;
    }
    // Nothing opens when the conversation has gone meanwhile.
    onClickedItem(m_model->indexOfConversation(id));
}

// Follows a conversation opened elsewhere: it emits no open request, so it cannot set off another
// one. An invalid index clears the selection. Scrolling centres the row, whereas triggerChatWith
// moves the list only as far as needed.
void ChatListWidget::onChatWith(QModelIndex index, bool bScroll)
{
    m_listView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid() && bScroll)
        m_listView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Read from the persistent index at each call, so it follows the row if the list moves while the
// menu is open.
ClusterID ChatListWidget::menuClusterId() const
{
    return clusterIdOf(m_menuIndex);
}

void ChatListWidget::onCustomContextMenu(QPoint point)
{
    m_menuIndex = m_listView->indexAt(point);
    if (!m_menuIndex.isValid())
        return;
    auto menu = std::make_unique<KivMenuEx>(false);
    const ClusterID id = menuClusterId();
    // These two types need no cluster info and offer deletion only. Other rows need both the info
    // and its user configuration, or they get no entries.
    if (id.type() == ClusterType::Questionnaire || id.type() == ClusterType::SchoolTeacher) {
        menu->addAction(qtTrId("ID_ChatList_Delete"), this, &ChatListWidget::onDeleteChat);
    } else if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
               info && info->userConfig) {
        // Conversations with lessons or homework stay in the list.
        const bool deletable = !m_model->hasLesson(id) && !HomeworkManager::instance()->hasHomework(id.id());
        // Pinning and message-free are offered only while the info is valid for the current user.
        // Each label names the change, so a pinned chat shows the unstick text.
        if (info->isValid(CoreEngine::instance()->myUid())) {
            menu->addAction(info->userConfig->isMsgTop ? qtTrId("ID_ChatListWidget_UnstickChat")
                                                       : qtTrId("ID_ChatListWidget_StickChat"),
                            this, &ChatListWidget::onStickChat);
            menu->addAction(info->userConfig->isMsgFree ? qtTrId("ID_MeetingPersonInfo_UnMessageFree")
                                                        : qtTrId("ID_Chat_MessageFree"),
                            this, &ChatListWidget::onMsgFreeChat);
        }
        if (deletable)
            menu->addAction(qtTrId("ID_ChatList_Delete"), this, &ChatListWidget::onDeleteChat);
    }
    // The menu can be empty: a conversation no longer valid for this user but still holding a
    // lesson gets neither the switches nor deletion.
    if (!menu->isEmpty())
        menu->exec(m_listView->viewport()->mapToGlobal(point));
    // The menu's slots read this index, so it may be cleared only after exec has returned.
    m_menuIndex = QPersistentModelIndex();
}

void ChatListWidget::onDeleteChat()
{
    if (!m_menuIndex.isValid())
        return;
    // Copied before the switch, because hiding a session may remove the row and invalidate
    // m_menuIndex.
    const ClusterID id = menuClusterId();
    switch (id.type()) {
    case ClusterType::Questionnaire:
        SurveyManager::instance()->hide();
        break;
    case ClusterType::SchoolTeacher:
        m_model->hideSchoolTeacherSession(id);
        break;
    default:
        // The row goes when the engine reports the conversation deleted.
        ChatEngine::instance()->removeSession(id);
        break;
    }
    // Only deleting the selected row clears the selection. If the row has already gone,
    // m_menuIndex is invalid and equals no selected index, so the selection is left as it is.
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    if (!selected.isEmpty() && selected.first() == m_menuIndex)
        clearSelection();
}

// Info without a user configuration counts as missing, so both callers can read userConfig without
// a test of their own.
ClusterInfoPtr ChatListWidget::menuClusterConfig() const
{
    if (!m_menuIndex.isValid())
        return nullptr;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(menuClusterId(), false);
    return info && info->userConfig ? info : nullptr;
}

void ChatListWidget::onStickChat()
{
    const ClusterInfoPtr info = menuClusterConfig();
    if (!info)
        return;
    const ClusterID id = menuClusterId();
    const bool pinned = info->userConfig->isMsgTop;
    if (info->id.type() == ClusterType::Assistant) {
        // For an assistant only pinning is tracked, while the other types report both directions
        // through is_open.
        if (!pinned)
            KivTrack::instance()->track(QStringLiteral("ChatSetTop"),
                                        {{QStringLiteral("chat_type"), QStringLiteral("官方号")}});
    } else {
        const quint64 me = CoreEngine::instance()->myUid();
        const ClusterMemberInfoPtr member = info->getMember(me);
        // Without a member entry for this user neither the event is sent nor the pin switched.
        if (!member)
            return;
        const bool course = id.type() == ClusterType::Course;
        // is_open holds the state after the switch, so an unpinned chat reports true. The school
        // id is left empty for anything but a course.
        KivTrack::instance()->track(
            QStringLiteral("ChatSetTop"),
            {{QStringLiteral("school_id"), course ? QString::number(info->schoolId) : QString()},
             {QStringLiteral("is_open"), !pinned},
             {QStringLiteral("chat_type"), chatType(*info, id.type(), me)},
             {QStringLiteral("class_id"), QString::number(id.id())},
             {QStringLiteral("class_role"), KivChat::classRoleLabel(*info, *member, me)}});
    }
    // The engine turns the current state over.
    ContactsEngine::instance()->switchMsgTop(id, pinned);
}

void ChatListWidget::onMsgFreeChat()
{
    // The present state is passed, not the wanted one, as in onStickChat.
    if (const ClusterInfoPtr info = menuClusterConfig())
        ContactsEngine::instance()->switchMsgFree(menuClusterId(), info->userConfig->isMsgFree);
}

void ChatListWidget::onItemCountChanged()
{
    if (!m_stackedWidget || !m_contactsFilter)
        return;
    // Both must be empty: with no conversations but one contact, the list page stays in front.
    const bool blank = m_model->rowCount() == 0 && m_contactsFilter->isEmpty(QModelIndex());
    m_stackedWidget->setCurrentIndex(blank ? 1 : 0);
}

void ChatListWidget::onContactsInitComplete()
{
    // This slot is queued, so the sync may be over by the time it runs. Showing the strip then
    // could leave it up with no later signal to hide it.
    if (ContactsEngine::instance()->isSyncComplete())
        return;
    m_loadingMovie->start();
    m_loadingWidget->show();
}

void ChatListWidget::onContactsSyncComplete()
{
    m_loadingMovie->stop();
    m_loadingWidget->hide();
    // Sent at each syncComplete signal, whether or not the strip was shown.
    KivTrack::instance()->track(QStringLiteral("HomeDataInitializationCompleted"));
}

void ChatListWidget::onEnterClassRoom(qulonglong schoolId, qulonglong classId, qulonglong courseId)
{
    emit ImSignalObject::instance()->signalStartupClassroom(schoolId, classId, courseId, RoomType::Lesson, false,
                                                            QString(), QSharedPointer<OpaqueCommonPod>(), true);
}

void ChatListWidget::onEnterHomework(HomeworkInfoPtr hwInfo)
{
    if (!hwInfo)
        return;
    // Both ids stay 0 unless the info is tagged as an entity and the cast succeeds. The request
    // goes out either way, identified by hwInfo->id.
    quint64 homeworkId = 0;
    quint64 lessonId = 0;
    if (hwInfo->infoType == HomeworkInfo::Entity) {
        if (const auto entity = std::dynamic_pointer_cast<HomeworkEntity>(hwInfo)) {
            homeworkId = entity->homeworkId;
            lessonId = entity->lessonId;
        }
    }
    emit ImSignalObject::instance()->openHomework(hwInfo->id, homeworkId, lessonId, QString());
}

void ChatListWidget::onEnterExam(ExamInfoPtr examInfo)
{
    if (!examInfo)
        return;
    emit ImSignalObject::instance()->openExam(examInfo->clusterId, examInfo->examId, examInfo->paperId);
}

// Sees the events of the whole application, so the cheap tests come first. Returning true consumes
// the key, and every other path lets it travel on to the widget it was meant for.
bool ChatListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    // The list takes the keys only while it is visible and no popup, modal dialog or search result
    // is open.
    if (!m_listView || !isVisible() || QApplication::activePopupWidget() || QApplication::activeModalWidget()
        || !m_searchWidget || m_searchWidget->isPopup())
        return QWidget::eventFilter(watched, event);
    // An editor, a picker or a menu that wants the key has marked it.
    if (!event->isAccepted())
        return false;
    // Detached chat windows keep their keys.
    if (!qobject_cast<QMainWindow *>(QApplication::activeWindow()))
        return QWidget::eventFilter(watched, event);

    const bool up = key == Qt::Key_Up;
    // Each selection made in this class replaces the one before, so the first index is the whole
    // selection.
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    const QModelIndex current = selected.isEmpty() ? QModelIndex() : selected.first();
    if (up && !current.isValid())
        return QWidget::eventFilter(watched, event);
    // The group page's other tabs keep the keys.
    if (m_mainWidget && m_mainWidget->getCurrentActiveItem() == MessageMainWidget::GroupChat) {
        // On tab 2, for example, the key goes on to that page. Without a selection the lookup uses
        // a default id.
        const int tab = ContactsEngine::instance()->clusterTabItem(clusterIdOf(current), false);
        if (tab != 0 && tab != 4)
            return false;
    }
    // Down without a selection starts before the first row.
    const int row = current.isValid() ? current.row() + (up ? -1 : 1) : 0;
    // Up from row 2 asks for row 1. Up from row 0 asks for -1 and Down from the last row asks for
    // rowCount(); neither exists, so the index is invalid and the key is passed on.
    const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
    // The add-friends row is no conversation: the list ends before it.
    if (!target.isValid() || fakeTypeOf(target) != FakeSessionType::None)
        return QWidget::eventFilter(watched, event);
    triggerChatWith(target, false, false);
    // The key is used up even if triggerChatWith returned early, for instance because the data is
    // still pending.
    return true;
}

void ChatListWidget::hideEvent(QHideEvent *event)
{
    // A search is dropped when the column is hidden, so the column comes back without old results.
    m_searchWidget->clear();
    QWidget::hideEvent(event);
}
