/*
 * Runs the messages page: a conversation list on the left, a stack of pages on the right, and
 * windows for conversations taken out of that stack. Requests arrive as signals of ImSignalObject,
 * ChatEngine and ChatListModel. A request for a conversation goes to its own window if
 * m_detachWindowMap has one, and otherwise to a page chosen by cluster type, with
 * m_currentClusterId naming what the main stack holds. Drafts move between the pages and
 * ChatListModel at each switch, so they have to be taken before a page is given another
 * conversation. Pages are made on first request and found again by their index in the stack.
 */
#include "mainwindow/messagemainwidget.h"

#include "chatlist/ChatListModel.h"
#include "chatlist/ChatListWidget.h"
#include "common/EngineCodes.h"
#include "common/PopupTimes.h"
#include "common/WebAddressRule.h"
#include "common/WindowPlacement.h"
#include "mainwindow/AssistantChatWidget.h"
#include "mainwindow/DetachWindow.h"
#include "mainwindow/FriendChatWidget.h"
#include "mainwindow/GroupChatWidget.h"
#include "mainwindow/SearchClassWidget.h"
#include "mainwindow/SearchPublicCourseWidget.h"
#include "microlecture/MicroLectureJoinWidget.h"
#include "microlecture/MicrolectureTabWidget.h"
#include "notices/ClusterNoticeDetailsWidget.h"
#include "notices/CreateClusterNoticeWidget.h"
#include "textitems/MicrolectureJoinPanel.h"
#include "web/AssistantHelpWidget.h"
#include "web/ClusterHomepageWidget.h"
#include "web/HelpWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContacts/RightBlankWidget.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

// Width of the conversation list when the host gives the page's size.
constexpr int ListWidth = 330;
// Delay after construction before the pages for the first detached window are built. Until then
// onShowSingleChat() turns requests away.
constexpr int DetachPrepareMs = 1000;
// The tab item stored for a course whose LMS course tab was open last.
constexpr int LmsCourseTab = 4;
// Open notice details windows, and notice editors, each at most.
constexpr int MaxNoticeWindows = 10;
// The host's to-do list, which follows the details windows it opened.
constexpr int ToDoListPage = 3;

void reportMessagesModuleActive()
{
    auto *bus = ImSignalObject::instance();
    emit bus->activeSubmodule(KivChat::EngineCodes::MessagesModule);
}

// The owner test comes before the lesson identity, so an owner who is also a Teacher is reported
// as the owner. An identity without a case gives an empty string.
QString roleOf(const ClusterInfo &info, const ClusterMemberInfo &member, quint64 me)
{
    if (info.ownerUID == me)
        return QString::fromUtf8("班主任");
    switch (member.lessonIdentity) {
    case ClusterMemberInfo::Student:
        return QString::fromUtf8("学生");
    case ClusterMemberInfo::Auditor:
        return QString::fromUtf8("旁听生");
    case ClusterMemberInfo::Teacher:
        return QString::fromUtf8("教师");
    default:
        return QString();
    }
}

// A conversation opened without a record (found again with the search box after it was
// deleted, say) gets one, as a message to it would: the list shows it again and its page reads
// it. Only for the kinds the chat engine keeps, and for clusters the user is in.
void recordOpenedConversation(const ClusterID &id)
{
    // Questionnaire and SchoolTeacher conversations, which share the friend page, take the default
    // branch and get no record.
    switch (id.type()) {
    case ClusterType::Course:
    case ClusterType::Private:
    case ClusterType::Group:
    case ClusterType::Assistant:
        break;
    default:
        return;
    }
    // The test for id 0 keeps out the empty ClusterID that onShowSingleChat() passes to chatWith()
    // to leave a conversation.
    auto *chat = ChatEngine::instance();
    if (id.id() == 0 || chat->session(id) || !ContactsEngine::instance()->clusterInfo(id, false))
        return;
    qInfo() << "opening a conversation without a record:" << id.toString();
    chat->openSession(id);
}

} // namespace

MessageMainWidget::MessageMainWidget(QWidget *parent)
    : QWidget(parent)
{
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(QStringLiteral("#EFF1F5")));
    setPalette(background);
    // A child widget leaves its own background unpainted unless this is set, and the palette
    // colour above would not show.
    setAutoFillBackground(true);

    // The invitation cards of the message rows open the micro-lecture pages' panel.
    MicrolectureJoinPanel::setMaker([](quint64 collectionId, quint64 inviterUid, int joinStatus) -> QWidget * {
        return new MicroLectureJoinWidget(collectionId, inviterUid, joinStatus);
    });

    // The splitter and its look first, then the stacks made inside it: a widget moved to another
    // parent, or under a new style sheet, has the style sheets of its whole tree worked out again.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(0);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { image: none; }"));
    initLeft();
    initRight();
    // With this page as the context object, the timer's call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(DetachPrepareMs, this, &MessageMainWidget::initDetachWidget);

    // Both stacks are already children of the splitter. addWidget() moves a widget it already
    // holds to the end, so these two calls fix the order: list first, pages second.
    m_splitter->addWidget(m_leftStack);
    m_splitter->addWidget(m_rightStack);
    // With a host width of 1200 the list gets 330 and the pages 870. Without the property the
    // splitter divides the width by its own rules.
    const QVariant stackedSize = qApp->property("ImStackedSize");
    if (stackedSize.isValid())
        m_splitter->setSizes({ListWidth, stackedSize.toSize().width() - ListWidth});

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // Last, because the handlers use m_chatListWidget and m_rightStack without a null test.
    connectBus();
}

// Closes the windows this page opened while its members are still there for their handlers to use.
MessageMainWidget::~MessageMainWidget()
{
    // Gone now, not later: a detached page leaves its draft in the conversation list, which
    // goes with this page.
    const auto detached = m_detachWindowMap;
    // Cleared before the windows go, and the loop runs over a copy. onDetachWindowDestroyed() then
    // finds no entry, so it neither changes a map being walked nor announces closeSingleChat.
    m_detachWindowMap.clear();
    for (const auto &entry : detached) {
        // If close() has already destroyed the window, the pointer reads null and the delete below
        // does nothing.
        const QPointer<DetachWindow> window(entry.second);
        window->close();
        delete window.data();
    }
    for (const QPointer<QWidget> &window : qAsConst(m_noticeDetailsWindows)) {
        if (window)
            window->close();
    }
    m_noticeDetailsWindows.clear();
    for (const QPointer<QWidget> &popup : qAsConst(m_homepagePopups)) {
        if (popup)
            popup->close();
    }
    m_homepagePopups.clear();
    for (const QPointer<QWidget> &editor : qAsConst(m_noticeEditors)) {
        if (editor)
            editor->close();
    }
    m_noticeEditors.clear();
    if (m_assistantHelpWidget)
        m_assistantHelpWidget->close();
    // The prepared pages that no window took.
    if (m_detachStack && !m_detachStack->parent())
        delete m_detachStack;
}

void MessageMainWidget::initLeft()
{
    // The list is made inside the stack: moved in, its whole tree would work out its style sheet
    // again.
    m_leftStack = new QStackedWidget(m_splitter);
    m_chatListWidget = new ChatListWidget(m_leftStack);
    m_chatListWidget->setMainWidget(this);
    // ListWidth (330) lies between these bounds, so the width asked for in the constructor is not
    // clipped. A change to one of the three values has to keep that.
    m_leftStack->setMinimumWidth(300);
    m_leftStack->setMaximumWidth(450);
    m_leftStack->addWidget(m_chatListWidget);
}

void MessageMainWidget::initRight()
{
    m_rightStack = new QStackedWidget(m_splitter);
    m_rightStack->setMinimumWidth(610);
    // Connected before the first page is added, so m_currentActiveItem is set for the help page as
    // well.
    connect(m_rightStack, &QStackedWidget::currentChanged, this, &MessageMainWidget::onStackWidgetCurrentChanged);
    // Queued, so the group page is made from the event loop and not as part of this constructor.
    QMetaObject::invokeMethod(this, &MessageMainWidget::prepareGroupPage, Qt::QueuedConnection);
    setActiveItem(Help, true);
}

// Makes the group page ahead of its first use, without showing it. A page that is visible but not
// yet painted puts the work off: the flag makes paintEvent() queue this method again. While the
// page is hidden no frame is waiting, so the group page is made at once.
void MessageMainWidget::prepareGroupPage()
{
    // Made before the first frame, it would delay the frame by as long as it takes to make.
    if (isVisible() && !m_painted) {
        m_groupPageAfterPaint = true;
        return;
    }
    setActiveItem(GroupChat, false);
}

void MessageMainWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    m_painted = true;
    if (m_groupPageAfterPaint) {
        m_groupPageAfterPaint = false;
        // Queued, so that the group page is built after this paint event has returned. The flag is
        // reset first, which keeps later paint events from queuing the call again.
        QMetaObject::invokeMethod(this, &MessageMainWidget::prepareGroupPage, Qt::QueuedConnection);
    }
}

void MessageMainWidget::connectBus()
{
    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::chatWith, this, &MessageMainWidget::onChatWith);
    // The class search takes the course request and the public-class search the class request.
    connect(bus, &ImSignalObject::menuSearchOpenClass, this, &MessageMainWidget::onSearchOpenClass);
    connect(bus, &ImSignalObject::menuSearchOpenCourse, this, &MessageMainWidget::onSearchClass);
    connect(bus, &ImSignalObject::menuSearchOpenCourseForUrlInvoke, this,
            &MessageMainWidget::onMenuSearchOpenCourseForUrlInvoke);
    connect(bus, &ImSignalObject::menuSearchLmsCourse, this, &MessageMainWidget::onSearchLmsCourse);
    connect(bus, &ImSignalObject::showMicrolecture, this, &MessageMainWidget::onShowMicrolecture);
    connect(bus, &ImSignalObject::signalHelpWidgetShow, this, &MessageMainWidget::onHelpWidgetShow);
    connect(bus, &ImSignalObject::chatModuleDoubleClicked, ChatListModel::instance(), &ChatListModel::onPollUnread);
    connect(ChatEngine::instance(), &ChatEngine::deleteSessions, this, &MessageMainWidget::onDeleteSessions);
    connect(ChatListModel::instance(), &ChatListModel::resetRight, this, &MessageMainWidget::onResetRight);
    // Queued, so the sender's code has returned before the conversation leaves its page and a
    // window is made for it. The argument is copied into an event, which requires ClusterID to be
    // known to Qt's meta-type system.
    connect(bus, &ImSignalObject::showSingleChat, this, &MessageMainWidget::onShowSingleChat, Qt::QueuedConnection);
    connect(bus, &ImSignalObject::openNoticeSubWidget, this, &MessageMainWidget::onOpenNoticeSubWidget,
            Qt::QueuedConnection);
    connect(bus, &ImSignalObject::signalCreateClusterNotice, this, &MessageMainWidget::onCreateClusterNotice);
    connect(bus, &ImSignalObject::signalViewClusterNoticeDetails, this, &MessageMainWidget::onViewClusterNoticeDetails);
    connect(bus, &ImSignalObject::signalShowAssistantHelpWidget, this, &MessageMainWidget::onShowAssistantHelpWidget);
    connect(bus, &ImSignalObject::signalSendAssistantText, this, &MessageMainWidget::onSendAssistantText);
    connect(bus, &ImSignalObject::signalPopupClusterHomepage, this, &MessageMainWidget::onPopupClusterHomepage);
    connect(bus, &ImSignalObject::signalClusterHomepageTitleChanged, this,
            &MessageMainWidget::onClusterHomepageTitleChanged);
}

// ---- The page stack ----

QWidget *MessageMainWidget::makePage(ActiveItem item)
{
    // Each page is made inside the stack that takes it, so its style sheets are worked out once.
    switch (item) {
    case Help:
        m_helpWidget = new HelpWidget(m_rightStack);
        connect(m_helpWidget, &HelpWidget::close, this, &MessageMainWidget::onHelpWidgetClose);
        return m_helpWidget;
    case Blank:
        return m_blankWidget = new RightBlankWidget(m_rightStack, RightBlankWidget::MessagesBlank);
    case FriendChat:
        return m_friendChatWidget = new FriendChatWidget(m_rightStack);
    case GroupChat:
        // The second argument is false for the page of the main stack and true for the one made
        // for a detached window in initDetachWidget().
        return m_groupChatWidget = new GroupChatWidget(m_rightStack, false);
    case SearchPublicCourse:
        return m_searchPublicCourseWidget = new SearchPublicCourseWidget(m_rightStack);
    case SearchClass:
        return m_searchClassWidget = new SearchClassWidget(m_rightStack);
    case Microlecture:
        m_microlectureWidget = new MicrolectureTabWidget(m_rightStack);
        // Passes the page's signal on to the bus, so listeners need no pointer to a page that may
        // not have been made yet.
        connect(m_microlectureWidget, &MicrolectureTabWidget::completeDraftRecord, ImSignalObject::instance(),
                &ImSignalObject::completeDraftRecord);
        return m_microlectureWidget;
    case AssistantChat:
        return m_assistantChatWidget = new AssistantChatWidget(m_rightStack);
    }
    return nullptr;
}

// Makes the page if it is not there yet, and brings it to the front if show is set. After a call
// with show the page's member pointer can be used, which chatWith() and reChatWith() rely on.
void MessageMainWidget::setActiveItem(ActiveItem item, bool show)
{
    if (show) {
        // Opening the help page remembers the page it covers.
        ActiveItem shown = Blank;
        // Help is left out, so asking for help while it is already shown does not make help the
        // page that closing it returns to.
        if (shownPage(shown) && shown != Help)
            m_lastActiveItem = shown;
    }
    if (item < Help || item > AssistantChat)
        return;
    auto it = m_pageIndexes.find(item);
    if (it == m_pageIndexes.end()) {
        // The index first: the stack reports its first page as current while it is added.
        it = m_pageIndexes.emplace(item, m_rightStack->count()).first;
        m_rightStack->addWidget(makePage(item));
    }
    if (show)
        m_rightStack->setCurrentIndex(it->second);
}

// Looks up the page by the stack's current index. If no entry matches, as with the index -1 of an
// empty stack, it returns false and leaves item as the caller set it.
bool MessageMainWidget::shownPage(ActiveItem &item) const
{
    const int current = m_rightStack->currentIndex();
    for (const auto &entry : m_pageIndexes) {
        if (entry.second == current) {
            item = entry.first;
            return true;
        }
    }
    return false;
}

// Keeps m_currentActiveItem in step with the stack. An index without an entry, such as -1, leaves
// the last value in place.
void MessageMainWidget::onStackWidgetCurrentChanged(int index)
{
    for (const auto &entry : m_pageIndexes) {
        if (entry.second == index) {
            m_currentActiveItem = entry.first;
            return;
        }
    }
}

// The page under help was noted by setActiveItem() when help came up, and is not overwritten while
// help is the page shown.
void MessageMainWidget::onHelpWidgetClose()
{
    setActiveItem(m_lastActiveItem, true);
}

void MessageMainWidget::onHelpWidgetShow()
{
    // The content is loaded again when help comes back into view, but not under a user who is
    // already reading it.
    if (m_helpWidget && !m_helpWidget->isVisible())
        m_helpWidget->initHtml();
    setActiveItem(Help, true);
    reportMessagesModuleActive();
}

// ---- Conversation switching ----

MessageMainWidget::ActiveItem MessageMainWidget::pageOf(const ClusterID &id)
{
    // Gives one of three pages, whatever the type: Course, Group and each type not named here end
    // at the group page. chatWith() depends on this, since its default branch takes anything that
    // is neither group nor friend as the assistant page.
    switch (id.type()) {
    case ClusterType::Assistant:
        return AssistantChat;
    case ClusterType::Private:
    case ClusterType::Questionnaire:
    case ClusterType::SchoolTeacher:
        return FriendChat;
    default:
        return GroupChat;
    }
}

// Calls f with the page's concrete widget, or not at all if that page has not been made. A generic
// lambda passed here is compiled for all three widget classes, so whatever it calls, such as
// draft() or setDraft(), must exist in each of them.
template<typename F>
void MessageMainWidget::withConversationPage(ActiveItem page, F &&f)
{
    switch (page) {
    case FriendChat:
        if (m_friendChatWidget)
            f(m_friendChatWidget);
        break;
    case GroupChat:
        if (m_groupChatWidget)
            f(m_groupChatWidget);
        break;
    case AssistantChat:
        if (m_assistantChatWidget)
            f(m_assistantChatWidget);
        break;
    default:
        break;
    }
}

// Tries three routes in order: the conversation's own window, a repeat request for the one already
// held by the main stack, then a real switch. The window comes first so that a detached
// conversation is not opened in the main stack as well. bScroll matters to the last route alone.
void MessageMainWidget::onChatWith(ClusterID id, bool bScroll, bool bOpenHomework, bool bCreateTempClassroom)
{
    const auto detached = m_detachWindowMap.find(id);
    if (detached != m_detachWindowMap.end()) {
        reportMessagesModuleActive();
        detached->second->showWindow(bOpenHomework, bCreateTempClassroom);
    } else if (id == m_currentClusterId) {
        reChatWith(id, bOpenHomework, bCreateTempClassroom);
    } else {
        chatWith(id, bScroll, bOpenHomework, bCreateTempClassroom);
    }
}

// Switches the main stack to another conversation, or to none when given an empty id. The old
// conversation's draft and quit event are handled while m_currentClusterId still names it, and the
// pages get their new ids after that.
void MessageMainWidget::chatWith(const ClusterID &id, bool bScroll, bool bOpenHomework, bool bCreateTempClassroom)
{
    // First, so that the list and the page find the record when they are given the id below.
    recordOpenedConversation(id);
    const ActiveItem page = pageOf(id);
    // Makes the page if needed, so the calls through its pointer in the switch further down are
    // valid.
    setActiveItem(page, true);
    ChatListModel *list = ChatListModel::instance();
    // The typed text has to be read now: the chatWith() calls below give the pages other
    // conversations.
    withConversationPage(pageOf(m_currentClusterId),
                         [this, list](auto *left) { list->setDraft(m_currentClusterId, left->draft()); });
    if (m_currentClusterId.id() != 0)
        trackEvent(QStringLiteral("QuitChatPageView"), m_currentClusterId, 0);
    if (id.id() != 0) {
        // Only the stored value 4 counts as the course tab here; 0, 2 or 5 are all reported as the
        // chat tab.
        const int tab = ContactsEngine::instance()->clusterTabItem(id, true) == LmsCourseTab ? LmsCourseTab : 0;
        trackEvent(QStringLiteral("EnterChatPageView"), id, tab);
    }
    m_currentClusterId = id;
    reportMessagesModuleActive();
    m_chatListWidget->chatWith(m_currentClusterId, bScroll);

    // At most one page names a conversation: the others leave theirs.
    const ClusterID none;
    if (page != AssistantChat && m_assistantChatWidget)
        m_assistantChatWidget->chatWith(none);
    if (page != FriendChat && m_friendChatWidget)
        m_friendChatWidget->chatWith(none, false);
    if (page != GroupChat && m_groupChatWidget)
        m_groupChatWidget->chatWith(none, false, false);
    switch (page) {
    case GroupChat:
        m_groupChatWidget->chatWith(id, bOpenHomework, bCreateTempClassroom);
        break;
    case FriendChat:
        m_friendChatWidget->chatWith(id, bCreateTempClassroom);
        break;
    default:
        m_assistantChatWidget->chatWith(id);
        break;
    }

    // The draft is put in after the page has taken the new id. The stored copy is then cleared, so
    // the page holds the text while the conversation is shown, until the next switch stores it
    // again.
    const QTextDocumentFragment stored = list->draft(id);
    if (!stored.isEmpty())
        withConversationPage(page, [&stored](auto *entered) { entered->setDraft(stored); });
    list->setDraft(id, QTextDocumentFragment());
}

// For a conversation the main stack already holds. Its page may be covered, by help or a search
// page for instance, so it is brought to the front again. The assistant page needs nothing more,
// and drafts are not touched because the page keeps its text.
void MessageMainWidget::reChatWith(const ClusterID &id, bool bOpenHomework, bool bCreateTempClassroom)
{
    reportMessagesModuleActive();
    const ActiveItem page = pageOf(id);
    setActiveItem(page, true);
    if (page == GroupChat)
        m_groupChatWidget->reChatWith(id, bOpenHomework, bCreateTempClassroom);
    else if (page == FriendChat)
        m_friendChatWidget->reChatWith(id, bCreateTempClassroom);
}

// Moves a conversation from oldId to newId where it is open: inside its detached window if it has
// one, otherwise by a switch of the main stack.
void MessageMainWidget::onResetRight(ClusterID oldId, ClusterID newId)
{
    const auto detached = m_detachWindowMap.find(oldId);
    if (detached != m_detachWindowMap.end()) {
        DetachWindow *window = detached->second;
        // The window pointer was copied out above because erase() invalidates the iterator.
        // Entries of other types stay under their old key, and onDetachWindowDestroyed() can still
        // find those by the window itself.
        if (oldId.type() == ClusterType::SchoolTeacher) {
            m_detachWindowMap.erase(detached);
            m_detachWindowMap[newId] = window;
        }
        ChatEngine::instance()->setCurrentChat(newId, oldId);
        window->resetChatWith(newId);
        return;
    }
    // What is being typed in the conversation shown follows it to its new key; the switch
    // below restores it from there.
    ChatListModel *list = ChatListModel::instance();
    // Equal ids need no transfer, as chatWith() stores and restores the draft under the same key.
    // For different ids the typed text is copied to newId before the switch, unless newId already
    // has a draft, which is then the one restored.
    const bool shown = oldId == m_currentClusterId && oldId != newId;
    if (shown)
        withConversationPage(pageOf(oldId), [list, &newId](auto *page) {
            const QTextDocumentFragment typed = page->draft();
            if (!typed.isEmpty() && !list->hasDraft(newId))
                list->setDraft(newId, typed);
        });
    chatWith(newId, false, false, false);
    // On leaving the page chatWith() also stored the typed text under oldId, which was still
    // current at that point. This removes that second copy.
    if (shown)
        list->setDraft(oldId, QTextDocumentFragment());
    auto *bus = ImSignalObject::instance();
    if (bus->testWeChatCallBackForLmsFlags(newId.id())) {
        emit bus->signalCallWeChatCallBackForLms(newId.id());
    } else {
        // Any stored tab other than 0 opens as the LMS course tab, so 2 becomes 4. This is wider
        // than the test in chatWith(), which accepts 4 alone.
        const int tab = ContactsEngine::instance()->clusterTabItem(newId, true) != 0 ? LmsCourseTab : 0;
        emit bus->chatWithAndActive(newId, tab, false);
    }
}

// For each deleted session, closes its window and, if the main stack holds it, empties the page.
// Null entries are skipped.
void MessageMainWidget::onDeleteSessions(Sessions sessions)
{
    for (const SessionPtr &session : sessions) {
        if (!session)
            continue;
        const ClusterID id = session->clusterID();
        const auto detached = m_detachWindowMap.find(id);
        if (detached != m_detachWindowMap.end()) {
            // The entry goes before the window closes, so onDetachWindowDestroyed() finds nothing
            // and sends no closeSingleChat for a deleted conversation.
            DetachWindow *window = detached->second;
            m_detachWindowMap.erase(detached);
            window->close();
        }
        if (id != m_currentClusterId)
            continue;
        // Emptied before anything else, so that a later chatWith() does not store a draft under
        // the deleted id. The local copy in id still tells which page to empty.
        m_currentClusterId = ClusterID();
        m_chatListWidget->chatWith(m_currentClusterId, true);
        // The page that showed the conversation leaves it, whichever kind it was.
        const ClusterID none;
        switch (pageOf(id)) {
        case FriendChat:
            if (m_friendChatWidget)
                m_friendChatWidget->chatWith(none, false);
            break;
        case AssistantChat:
            if (m_assistantChatWidget)
                m_assistantChatWidget->chatWith(none);
            break;
        default:
            if (m_groupChatWidget)
                m_groupChatWidget->chatWith(none, false, false);
            break;
        }
        // Help and the two search pages stay in front; a conversation page or the micro-lecture
        // page gives way to the blank one. On the way setActiveItem() notes the page being left as
        // m_lastActiveItem, and the test at the end of the loop turns that back to Blank if it is
        // the deleted conversation's page.
        ActiveItem shown = Blank;
        if (!shownPage(shown) || (shown != Help && shown != SearchPublicCourse && shown != SearchClass))
            setActiveItem(Blank, true);
        // The help page stays over a conversation page that shows nothing now: closing it
        // comes back to the blank page.
        if (m_lastActiveItem == pageOf(id))
            m_lastActiveItem = Blank;
    }
}

// Sends one event with properties chosen by the kind of conversation: course, assistant, temporary
// or friend. A cluster the contacts engine does not return gives no event.
void MessageMainWidget::trackEvent(const QString &eventName, const ClusterID &id, int tab)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info)
        return;
    const quint64 me = CoreEngine::instance()->myUid();
    const UserGuidanceHelper *guidance = UserGuidanceHelper::getInstance();
    const bool guidanceCourse = info->id.id() == guidance->getCourseId();
    const ClusterType type = info->id.type();
    const bool course = type == ClusterType::Course;
    // What is left after courses and assistants counts as temporary unless it is marked friendly.
    const bool temporary = !course && type != ClusterType::Assistant && !info->isFriendly;

    QMap<QString, QVariant> properties;
    // Called for courses and temporary conversations alone. setCurrentChatInfo() below reads both
    // ids back out of the map under that same condition.
    const auto schoolAndClass = [&properties, &info]() {
        properties.insert(QStringLiteral("school_id"), QString::number(info->schoolId));
        properties.insert(QStringLiteral("class_id"), QString::number(info->id.id()));
    };
    if (course) {
        properties.insert(QStringLiteral("chat_type"), QString::fromUtf8(guidanceCourse ? "体验班级" : "群聊"));
        properties.insert(QStringLiteral("class_name"), info->name);
        schoolAndClass();
        // Auditors count as students. A member who is neither teacher, student nor auditor appears
        // in the total alone: 30 members with 2 teachers and 27 students leave one in neither
        // count.
        int teachers = 0;
        int students = 0;
        const auto members = info->vaildMmembers();
        for (const ClusterMemberInfoPtr &member : members) {
            if (member->isTeacher())
                ++teachers;
            else if (member->lessonIdentity == ClusterMemberInfo::Student
                     || member->lessonIdentity == ClusterMemberInfo::Auditor)
                ++students;
        }
        properties.insert(QStringLiteral("class_total_num"), int(members.size()));
        properties.insert(QStringLiteral("class_teacher_num"), teachers);
        properties.insert(QStringLiteral("class_student_num"), students);
    } else if (type == ClusterType::Assistant) {
        properties.insert(QStringLiteral("chat_type"), QString::fromUtf8("助手号"));
        properties.insert(QStringLiteral("class_name"), info->name);
    } else if (!temporary) {
        properties.insert(QStringLiteral("chat_type"), QString::fromUtf8("单聊"));
    } else {
        properties.insert(QStringLiteral("chat_type"), QString::fromUtf8("临时会话"));
        schoolAndClass();
        // Without a peer the event goes out with no class_name.
        if (const ClusterMemberInfoPtr peer = info->targetMember(me))
            properties.insert(QStringLiteral("class_name"),
                              ContactsEngine::instance()->userDisplayName(peer->id, false));
    }
    if (course || temporary) {
        if (const ClusterMemberInfoPtr mine = info->getMember(me)) {
            KivTrack::instance()->setCurrentChatInfo(properties.value(QStringLiteral("school_id")).toString(),
                                                     properties.value(QStringLiteral("class_id")).toString(),
                                                     roleOf(*info, *mine, me));
        }
    }
    if (guidanceCourse)
        properties.insert(QStringLiteral("program_packages"), guidance->getPackageName());
    // Tab 0 is reported as chat and any other value as course. chatWith() passes 0 with each quit
    // event, whichever tab was open.
    properties.insert(QStringLiteral("default_positioning_tab"), QString::fromUtf8(tab == 0 ? "聊天" : "课程"));
    KivTrack::instance()->track(eventName, properties);
}

// ---- Detached windows ----

void MessageMainWidget::initDetachWidget()
{
    // A prepared stack that no window took yet serves the next one.
    if (m_detachStack && !m_detachStack->parent())
        return;
    // The stack has no parent until a window takes it, which is how the test above and the
    // destructor tell a spare one from one in use. The order of adding matters: onShowSingleChat()
    // picks the pages by number, 0 for friend, 1 for group and 2 for assistant.
    m_detachStack = new QStackedWidget;
    m_detachFriendWidget = new FriendChatWidget;
    m_detachStack->addWidget(m_detachFriendWidget);
    m_detachGroupWidget = new GroupChatWidget(nullptr, true);
    m_detachStack->addWidget(m_detachGroupWidget);
    m_detachAssistantWidget = new AssistantChatWidget;
    m_detachStack->addWidget(m_detachAssistantWidget);
    m_detachStack->hide();
}

// Moves a conversation into a window of its own, using the prepared stack, and prepares the next
// stack right away. If the main stack holds the conversation, its draft and tab are taken along
// and the main stack goes blank.
void MessageMainWidget::onShowSingleChat(ClusterID id)
{
    if (!m_detachStack || !m_detachFriendWidget || !m_detachGroupWidget || !m_detachAssistantWidget) {
        qInfo() << "just a moment";
        return;
    }
    // A conversation with a window keeps it: the prepared pages are left alone.
    if (m_detachWindowMap.find(id) != m_detachWindowMap.end()) {
        qInfo() << id.toString() << "clusterId has exist";
        return;
    }
    // Stays -1 for anything but a course, and then no tab is activated at the end.
    int tab = -1;
    ChatListModel *list = ChatListModel::instance();
    if (id == m_currentClusterId) {
        withConversationPage(pageOf(id), [list, &id](auto *shown) { list->setDraft(id, shown->draft()); });
        // Read before chatWith() below leaves the conversation, while the engine's current tab
        // still belongs to it.
        if (id.type() == ClusterType::Course)
            tab = ChatEngine::instance()->currentTabItem();
        // chatWith() brings up the page that matches an empty id, so the blank page has to be set
        // after it.
        chatWith(ClusterID(), false, false, false);
        setActiveItem(Blank, true);
    } else if (id.type() == ClusterType::Course) {
        tab = ContactsEngine::instance()->clusterTabItem(id, true);
    }
    // Read after the main stack has let go of the conversation, so the text just stored for it is
    // included.
    const QTextDocumentFragment draft = list->draft(id);

    switch (pageOf(id)) {
    case FriendChat:
        m_detachFriendWidget->chatWith(id, false);
        m_detachFriendWidget->setDetached(true);
        if (!draft.isEmpty())
            m_detachFriendWidget->setDraft(draft);
        m_detachStack->setCurrentIndex(0);
        break;
    case AssistantChat:
        m_detachAssistantWidget->chatWith(id);
        m_detachAssistantWidget->setDetached(true);
        m_detachStack->setCurrentIndex(2);
        break;
    default:
        m_detachGroupWidget->chatWith(id, false, false);
        m_detachGroupWidget->setDetached(true);
        if (!draft.isEmpty())
            m_detachGroupWidget->setDraft(draft);
        m_detachStack->setCurrentIndex(1);
        break;
    }

    // Kept in a local because initDetachWidget() below points m_detachStack at a new stack once
    // the window has taken this one.
    QStackedWidget *stack = m_detachStack;
    auto *window = new DetachWindow(id, stack);
    m_detachWindowMap[id] = window;
    // The window is captured for comparison alone. By the time destroyed is emitted its
    // DetachWindow part is gone, so the handler must not call into it.
    connect(window, &QObject::destroyed, this, [this, id, window]() { onDetachWindowDestroyed(id, window); });
    // The next window gets pages of its own, whatever comes before the next turn.
    initDetachWidget();

    // Under the pointer, where the whole window fits on the pointer's screen.
    const QPoint cursor = QCursor::pos();
    // A null position leaves the window where it is. Otherwise it is centred under the pointer
    // with its top 30 pixels above: a pointer at (800, 400) and a width of 600 ask for (500, 370).
    if (!cursor.isNull())
        KivChat::placeOnScreen(window, QPoint(cursor.x() - window->width() / 2, cursor.y() - 30), cursor);
    // initDetachWidget() hid the stack explicitly, and Qt does not show such a child along with
    // its window.
    stack->show();
    window->show();
    window->raise();
    window->activeDetachWindow();

    if (tab >= 0) {
        // A course tab of 0 stays 0 and any other becomes 4. The signal is queued so that it goes
        // out after this method has finished with the window.
        const int activeTab = tab != 0 ? LmsCourseTab : 0;
        QMetaObject::invokeMethod(
            this,
            [id, activeTab]() {
                auto *bus = ImSignalObject::instance();
                emit bus->chatWithAndActive(id, activeTab, false);
            },
            Qt::QueuedConnection);
    }
}

// Drops the window's entry and tells the bus which conversation was closed. An entry already
// removed, as after onDeleteSessions(), means nothing is sent.
void MessageMainWidget::onDetachWindowDestroyed(const ClusterID &id, const QObject *window)
{
    ClusterID key = id;
    // onResetRight() may have moved a SchoolTeacher entry to the user's cluster id, so that id is
    // tried first when the contacts engine has it.
    if (id.type() == ClusterType::SchoolTeacher) {
        if (const ClusterInfoPtr info = ContactsEngine::instance()->userClusterInfo(id.id()))
            key = info->id;
    }
    auto entry = m_detachWindowMap.find(key);
    // A key the window took later (a re-keyed conversation) is found by the window itself.
    if (entry == m_detachWindowMap.end() || entry->second != window)
        entry = std::find_if(m_detachWindowMap.begin(), m_detachWindowMap.end(),
                             [window](const auto &candidate) { return candidate.second == window; });
    if (entry == m_detachWindowMap.end())
        return;
    // Copied before erase() destroys the entry. It is the key the map held last, which can differ
    // from the id the window was opened with.
    const ClusterID closed = entry->first;
    m_detachWindowMap.erase(entry);
    auto *bus = ImSignalObject::instance();
    emit bus->closeSingleChat(closed);
}

// ---- Windows and pages opened for the host: they come with their own pages ----

void MessageMainWidget::onShowMicrolecture(QString url, int tabType)
{
    setActiveItem(Microlecture, true);
    if (m_microlectureWidget)
        m_microlectureWidget->setCurrentTab(tabType, url);
    // m_currentClusterId is kept, so choosing the same conversation again goes through
    // reChatWith(), which brings its page back.
    m_chatListWidget->clearSelection();
    reportMessagesModuleActive();
}

void MessageMainWidget::onOpenNoticeSubWidget(QWidget *fromWidget, qulonglong contentId)
{
    Q_UNUSED(fromWidget)
    onViewClusterNoticeDetails(ToDoListPage, contentId);
}

// Drops the entries of destroyed windows before counting, so they take up no room. With 9 windows
// left another may open; with 10 the user gets a tip and the caller must not make one.
bool MessageMainWidget::roomForNoticeWindow(QList<QPointer<QWidget>> &windows)
{
    windows.removeAll(QPointer<QWidget>());
    if (windows.size() < MaxNoticeWindows)
        return true;
    SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_CloseNoticeWidgetTip"), this, KivChat::TipPopupMs);
    return false;
}

// The connection keeps a reference to the list, so the list must be a member of this page and not
// a local. Each destroyed window takes out one null entry.
void MessageMainWidget::keepNoticeWindow(QList<QPointer<QWidget>> &windows, QWidget *window)
{
    windows.append(window);
    // The entry of a window being destroyed already reads null.
    connect(window, &QObject::destroyed, this, [&windows]() { windows.removeOne(QPointer<QWidget>()); });
}

void MessageMainWidget::onViewClusterNoticeDetails(int fromPage, qulonglong contentId)
{
    // Tested before the window is made, so a refused request creates nothing.
    if (!roomForNoticeWindow(m_noticeDetailsWindows))
        return;
    auto *window = new ClusterNoticeDetailsWidget(fromPage, contentId);
    window->setAttribute(Qt::WA_DeleteOnClose);
    keepNoticeWindow(m_noticeDetailsWindows, window);
    // The to-do list is told about the closing of windows it opened itself; for other origins
    // nothing is connected.
    if (fromPage == ToDoListPage) {
        connect(window, &ClusterNoticeDetailsWidget::closedThis, this, [](qulonglong closed) {
            auto *bus = ImSignalObject::instance();
            emit bus->signalUpdateTodoItem(closed);
        });
    }
    KivChat::placeOverOpener(window, KivChat::openerWindow(this));
    window->show();
}

void MessageMainWidget::onCreateClusterNotice(bool isEdit, qulonglong contentId, ClusterID id, QWidget *parent)
{
    if (!roomForNoticeWindow(m_noticeEditors))
        return;
    auto *editor = new CreateClusterNoticeWidget(isEdit, contentId, id, parent);
    keepNoticeWindow(m_noticeEditors, editor);
    // Placed over the parent the caller gave, or over this page's window when there is none.
    KivChat::placeOverOpener(editor, parent ? parent : KivChat::openerWindow(this));
    editor->show();
}

// Keeps one help window and reuses it for each request, so widgetType takes effect only when the
// window is made. webParam is an address if isByLink is set, and otherwise a document number in
// decimal.
void MessageMainWidget::onShowAssistantHelpWidget(HelpWidgetType widgetType, bool isByLink, QString webParam,
                                                  QString title)
{
    if (!m_assistantHelpWidget) {
        auto *window = new AssistantHelpWidget(widgetType);
        m_assistantHelpWidget = window;
        // An open help centre stays where the user put it.
        KivChat::placeOverOpener(window, KivChat::openerWindow(this));
    }
    // The cast is unchecked, so nothing but an AssistantHelpWidget may be stored in
    // m_assistantHelpWidget.
    auto *window = static_cast<AssistantHelpWidget *>(m_assistantHelpWidget.data());
    if (isByLink) {
        window->openUrl(webParam, title);
    } else {
        bool number = false;
        // Text that is no number gives 0, and the window is then opened with document id 0. The
        // log gets the length of the text, not the text.
        const uint docId = webParam.toUInt(&number, 10);
        if (!number)
            qWarning() << "help document that is no number, length:" << webParam.size();
        window->openHelpDoc(docId, title);
    }
    window->show();
    window->raise();
    // Clears the minimised bit and keeps the others, so a window that was maximised before it was
    // minimised comes back maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

// Sends to the conversation of the main stack. Assistant conversations in detached windows are not
// considered.
void MessageMainWidget::onSendAssistantText(QString text, QString id)
{
    if (m_currentClusterId.type() != ClusterType::Assistant) {
        qInfo() << "assistant text dropped: no assistant conversation shown, text length:" << text.size();
        return;
    }
    ChatEngine::instance()->sendText(m_currentClusterId, text, {}, 0, id, 0);
}

// Keeps one pop-up per cluster. If one is open it is brought to the front as it is, and url is not
// loaded into it.
void MessageMainWidget::onPopupClusterHomepage(ClusterID id, QString url)
{
    ClusterHomepageWidget *window = homepagePopup(id);
    if (!window) {
        // Only the service's own pages get the pop-up's bridge.
        if (!KivChat::isForWebView(QUrl(url, QUrl::StrictMode), CoreEngine::instance()->webBaseUrl(),
                                   "homepage pop-up:"))
            return;
        window = new ClusterHomepageWidget(ClusterHomepageWidget::Popup);
        m_homepagePopups.append(window);
        window->reset(id, url);
        KivChat::placeOverOpener(window, KivChat::openerWindow(this));
    }
    window->show();
    window->raise();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

void MessageMainWidget::onClusterHomepageTitleChanged(ClusterID id, QString title)
{
    if (ClusterHomepageWidget *window = homepagePopup(id))
        window->setTitle(title);
}

// Entries whose window is gone stay in the list as null pointers, and the cast passes over them.
ClusterHomepageWidget *MessageMainWidget::homepagePopup(const ClusterID &id) const
{
    for (const QPointer<QWidget> &popup : m_homepagePopups) {
        auto *window = qobject_cast<ClusterHomepageWidget *>(popup.data());
        if (window && window->getClusterId() == id)
            return window;
    }
    return nullptr;
}

void MessageMainWidget::onSearchClass(const QString &text)
{
    setActiveItem(SearchClass, true);
    if (!m_searchClassWidget)
        return;
    presetClassSearch(text, QString(), 0, {});
}

void MessageMainWidget::onSearchOpenClass(const QString &text, bool flag)
{
    setActiveItem(SearchPublicCourse, true);
    if (!m_searchPublicCourseWidget)
        return;
    presetPublicCourseSearch(text, flag);
}

// Fills in the class search page if it has been made; it does not bring it up, so callers do that
// first. The log records lengths instead of the texts. data is moved into the page and is empty
// afterwards.
void MessageMainWidget::presetClassSearch(const QString &text, const QString &url, quint64 courseId,
                                          QSharedPointer<QVariant> data)
{
    qInfo() << "class search page preset, text length:" << text.size() << "link length:" << url.size()
            << "course:" << courseId;
    if (m_searchClassWidget) {
        m_searchClassWidget->setDefaultText(text, url, courseId, std::move(data));
        m_searchClassWidget->setSearchLineEditFocus();
    }
    reportMessagesModuleActive();
}

void MessageMainWidget::presetPublicCourseSearch(const QString &text, bool flag)
{
    qInfo() << "public-course search page preset, text length:" << text.size() << "flag:" << flag;
    if (m_searchPublicCourseWidget) {
        m_searchPublicCourseWidget->setDefaultText(text, flag);
        m_searchPublicCourseWidget->setSearchLineEditFocus();
    }
    reportMessagesModuleActive();
}

// Returns the course if it is valid for the user, or if it is not valid at all but still has the
// user as a member. A course that is valid in general but not for this user gives null, like one
// that is unknown.
ClusterInfoPtr MessageMainWidget::courseOfMine(quint64 courseId)
{
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(ClusterID(courseId, ClusterType::Course), false);
    if (info && (info->isValid(me) || (!info->isValid() && info->hasMember(me))))
        return info;
    return nullptr;
}

// Opens the user's own course at its LMS tab. Text that is no number, or the number of another
// course, becomes a class search for the text as given.
void MessageMainWidget::onMenuSearchOpenCourseForUrlInvoke(const QString &courseId)
{
    bool number = false;
    const quint64 id = courseId.toULongLong(&number, 10);
    if (number && courseOfMine(id)) {
        const ClusterID course(id, ClusterType::Course);
        auto *bus = ImSignalObject::instance();
        // The conversation is opened first, then its tab activated. This goes over the bus, so
        // other listeners hear of it too; onChatWith() takes the first four arguments and leaves
        // the fifth.
        emit bus->chatWith(course, false, false, false, false);
        emit bus->chatWithAndActive(course, LmsCourseTab, false);
        return;
    }
    onSearchClass(courseId);
}

// For a course of the user's the link is handed on together with the school id from the contacts
// engine. Otherwise the class search page gets the course number as its text, along with the link
// and data.
void MessageMainWidget::onSearchLmsCourse(const QString &url, quint64 courseId, QSharedPointer<QVariant> data)
{
    if (const ClusterInfoPtr info = courseOfMine(courseId)) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalWeChatCallBackForLms(url, info->schoolId, courseId, data);
        return;
    }
    setActiveItem(SearchClass, true);
    if (m_searchClassWidget)
        presetClassSearch(QString::number(courseId), url, courseId, data);
}
