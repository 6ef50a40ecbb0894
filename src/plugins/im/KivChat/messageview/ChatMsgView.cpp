/*
 * Shows a conversation as a list of rows of differing height and lays them out itself: m_rows
 * holds each row's measured height, and the scroll range, hit tests, painting and keyboard moves
 * are computed from it. Anything that reads a position goes through ensureLayout() first, since
 * model changes may only mark the layout stale. Scrolling drives the rest: reaching an end asks
 * the model for another page, and rows that come on or go off screen are told so. Over the rows
 * float the jump buttons, a tip and the pinned message, whose height is kept clear as
 * m_coveredTop.
 */
#include "ChatMsgView.h"

#include "common/EngineCodes.h"
#include "common/GroupChatPageIndex.h"
#include "common/NoticeTracking.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMsgViewModel.h"
#include "messageview/MessageStickWidget.h"
#include "messageview/SWTipWidget.h"
#include "messageview/ToolItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollEvent>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;
using Kind = ChatMessageItem::ItemType;

namespace {

constexpr int ToolMargin = 8;     // the jump buttons from the top and bottom edges
constexpr int ToolGap = 5;        // the top button under the tip or the bar
constexpr int TipInset = 12;      // the tip is this much narrower than the view
constexpr int TipTop = 6;         // until it is placed under the bar
constexpr int StickInset = 20;    // the bar is this much narrower than the view
constexpr int StickTop = 2;       // the bar's top, and the tip's when there is no bar
constexpr int TipUnderStick = -4; // the tip overlaps the bar's shadow
constexpr int ScrollStep = 20;    // pixels per wheel line
// How long after a notice is pinned in front of the user it is marked read.
constexpr int PinnedReadDelayMs = 500;
// Wait after a change of conversation before the rows on screen are told they were shown.
constexpr int RecheckDelayMs = 100;
constexpr int RecentRowsKept = 32; // rows near the screen keep what they made to be painted

// One touch drag asks for older messages once, in whichever message view it happens.
bool g_touchRequested = false;

// Null when the index is invalid or its data holds no item, so callers test the result.
ChatMessageItem *itemOf(const QModelIndex &index)
{
    return index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

// Decides who may take a pin away for the whole group; the teacher list of a notice confirmation
// is built from a narrower set of roles plus the owner.
bool isTeacherRole(int lessonIdentity)
{
    return lessonIdentity == ClusterMemberInfo::Teacher || lessonIdentity == ClusterMemberInfo::AssistantTeacher
        || lessonIdentity == ClusterMemberInfo::TeachingRole;
}

// A copy of the pinned message that travels with the usage signal.
ChatMsgPtr trackCopy(const ChatMsgPtr &msg)
{
    // A full copy, because setting the type on the shared message would change it for everyone who
    // holds it.
    auto copy = std::make_shared<ChatMsg>(*msg);
    copy->setType(ChatMsgType::MessageTop);
    return copy;
}

// The form the confirm request takes its lists in: "12" and "34" become "12,34".
QString joinedIds(const QStringList &ids)
{
    return ids.join(QLatin1Char(','));
}

} // namespace

ChatMsgView::ChatMsgView(QWidget *parent)
    : KivListView(parent)
    , m_topTool(new ToolItem(true, true, this))
    , m_newTool(new ToolItem(false, true, this))
    , m_mentionsTool(new ToolItem(true, false, this))
    , m_tipWidget(new SWTipWidget(this))
    , m_stickWidget(new MessageStickWidget(this))
    , m_recentRows(RecentRowsKept)
{
    // A child that is not hidden explicitly would appear together with the view; each of these
    // waits for its own event.
    for (QWidget *child :
         {static_cast<QWidget *>(m_topTool), static_cast<QWidget *>(m_newTool), static_cast<QWidget *>(m_mentionsTool),
          static_cast<QWidget *>(m_tipWidget), static_cast<QWidget *>(m_stickWidget)})
        child->hide();

    // The buttons only forward to the model found at the time of the click, so these connections
    // stay good when setModel() puts in another one.
    connect(m_topTool, &ToolItem::click, this, &ChatMsgView::onToolToTop);
    connect(m_newTool, &ToolItem::click, this, &ChatMsgView::onToolToNew);
    connect(m_mentionsTool, &ToolItem::click, this, &ChatMsgView::onToolToMentions);
    connect(m_stickWidget, &MessageStickWidget::closeStickWidget, this, &ChatMsgView::onCloseStickWidget);
    connect(m_stickWidget, &MessageStickWidget::clickStickWidget, this, &ChatMsgView::onClickStickWidget);
    connect(m_tipWidget, &SWTipWidget::hidenThis, this, &ChatMsgView::onSWTipWidgetHidenThis);
    connect(m_topTool, &ToolItem::close, this, [this]() {
        if (ChatMsgViewModel *model = msgModel())
            model->onHideTop();
    });
    connect(m_newTool, &ToolItem::close, this, [this]() {
        if (ChatMsgViewModel *model = msgModel())
            model->onHideNew();
    });
    connect(m_mentionsTool, &ToolItem::close, this, [this]() {
        if (ChatMsgViewModel *model = msgModel())
            model->onHideMention();
    });
    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::imWindowActivated, this, &ChatMsgView::onImWindowActivated);
    connect(bus, &ImSignalObject::activeSubmodule, this, &ChatMsgView::onSubmoduleChanged);
    auto *chat = ChatEngine::instance();
    // Queued, so the engine's reports are handled on a later turn of the view's event loop and not
    // inside the engine's own call.
    connect(chat, &ChatEngine::capturedSensitiveInfo, this, &ChatMsgView::onCapturedSensitiveInfo,
            Qt::QueuedConnection);
    connect(chat, &ChatEngine::stickMessage, this, &ChatMsgView::onStickMessage, Qt::QueuedConnection);
    connect(chat, &ChatEngine::hideStickMessage, this, &ChatMsgView::onHideStickMessage, Qt::QueuedConnection);
    connect(chat, &ChatEngine::messageToTopChatMsg, this, &ChatMsgView::onMessageToTopChatMsg, Qt::QueuedConnection);
    // Separate from the virtual verticalScrollbarValueChanged(): this one asks for newer pages and
    // is not held back by m_scrollPassEnabled.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &ChatMsgView::onValueChanged);

    KivGesture::grab(viewport(), KivGesture::KineticScroll);
}

ChatMsgView::~ChatMsgView() = default;

// Null when no model is set or it is of another kind; callers must check.
ChatMsgViewModel *ChatMsgView::msgModel() const
{
    return dynamic_cast<ChatMsgViewModel *>(model());
}

// The test for counting something as seen by the user: the view is shown, the chat page is the
// active one and the messages module is selected. All three are kept up to date by events, so a
// handler that changes one must do so before it asks.
bool ChatMsgView::isChatInFront() const
{
    return m_shown && m_activeItem == int(GroupChatPageIndex::Chat) && m_submoduleIndex == KivChat::EngineCodes::MessagesModule;
}

// An index without a place in the layout has a null rectangle, which intersects nothing, so it
// counts as off screen.
bool ChatMsgView::isOnScreen(const QModelIndex &index) const
{
    return rect().intersects(visualRect(index));
}

// Zero while the bar is hidden; the buttons are centred in the width that is left beside it.
int ChatMsgView::scrollBarWidth() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar && bar->isVisible() ? bar->width() : 0;
}

// ---- Operations of the page ----

void ChatMsgView::setClusterID(const ClusterID &id)
{
    // One view serves every conversation of its page: the pin of the one left goes with it (the
    // engine announces the new conversation's pin, if it has one, once the rows load).
    const bool dropPin = id != m_clusterID && !m_stickWidget->isHidden();
    // Forgetting the id lets onStickMessage() accept the next pin; a call with the same
    // conversation keeps both id and bar. dropPin had to be worked out before m_clusterID is
    // overwritten below.
    if (id != m_clusterID)
        m_stickMsgID = 0;
    m_clusterID = id;
    m_tipWidget->hide();
    if (dropPin) {
        m_stickWidget->hide();
        // With the bar gone the top button moves up and the covered strip shrinks.
        updateToolsPosition();
    }
    // The view is the timer's context, so nothing runs if it is destroyed first; visibility is
    // tested when the timer fires, not now.
    QTimer::singleShot(RecheckDelayMs, this, [this]() {
        if (isVisible())
            checkVisibleItems();
    });
}

void ChatMsgView::setActiveItem(int index)
{
    m_activeItem = index;
    if (index != int(GroupChatPageIndex::Chat))
        return;
    // The rows already on screen were not told while another page was in front.
    if (isVisible())
        checkVisibleItems();
    checkPinnedNotice();
}

bool ChatMsgView::isNewToolVisible() const
{
    return !m_newTool->isHidden();
}

void ChatMsgView::setModel(QAbstractItemModel *model)
{
    // Heights measured for the former model must not answer for the new one.
    invalidateLayout();
    KivListView::setModel(model);
    if (!model)
        return;
    // Connected after the base has connected its own dataChanged(), so the rows are measured again
    // before onDataChanged() runs and m_resizedRow is ready for it.
    connect(model, &QAbstractItemModel::dataChanged, this,
            qOverload<const QModelIndex &, const QModelIndex &, const QVector<int> &>(&ChatMsgView::onDataChanged));
    // A model set before keeps its connections: only the current one moves rows.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this, model](const QModelIndex &parent, int first, int last) {
                if (model == this->model())
                    onRowsRemoved(parent, first, last);
            });
    // A new order makes the heights belong to the wrong rows, so everything is measured again.
    connect(model, &QAbstractItemModel::layoutChanged, this, &ChatMsgView::invalidateLayout);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ChatMsgView::invalidateLayout);
}

// ---- Older messages at the top, newer at the bottom ----

void ChatMsgView::wheelEvent(QWheelEvent *event)
{
    // The base scrolls first; the bar is then read to see whether the list stands at its top.
    KivListView::wheelEvent(event);
    const QScrollBar *bar = verticalScrollBar();
    if (!bar || bar->value() != 0)
        return;
    // Each wheel event at the top flips m_wheelSkip, so only every second one can ask: four upward
    // notches in a row give two requests, not four.
    if (!m_wheelSkip && event->angleDelta().y() > 0) {
        if (ChatMsgViewModel *model = msgModel())
            model->onShowMore(false);
    }
    m_wheelSkip = !m_wheelSkip;
}

bool ChatMsgView::event(QEvent *event)
{
    if (event->type() != QEvent::Scroll)
        return KivListView::event(event);
    auto *scroll = static_cast<QScrollEvent *>(event);
    // A new drag may ask again. The flag is shared by all message views, so it is cleared by
    // whichever view sees the next drag start.
    if (scroll->scrollState() == QScrollEvent::ScrollStarted && g_touchRequested)
        g_touchRequested = false;
    if (g_touchRequested) {
        // The rest of the gesture that asked does not move the list.
        event->ignore();
        return true;
    }
    // The drag has reached the top of the content: one older page is asked for and the flag set,
    // which makes the branch above swallow the remaining events of this drag.
    if (scroll->scrollState() == QScrollEvent::ScrollUpdated && scroll->contentPos().y() == 0.0) {
        ChatMsgViewModel *model = msgModel();
        if (!model)
            return KivListView::event(event);
        model->onShowMore(false);
        event->ignore();
        g_touchRequested = true;
        return true;
    }
    return KivListView::event(event);
}

void ChatMsgView::onValueChanged(int value)
{
    // Only the end of the range matters here; the model decides whether a newer page exists below.
    if (value < verticalScrollBar()->maximum())
        return;
    if (ChatMsgViewModel *model = msgModel())
        model->loadNewerPage(false);
}

void ChatMsgView::onScrollDownProcessOver()
{
    // Acts only while the button is still held, that is, during a drag that has left the list.
    if (!isMousePressed())
        return;
    QScrollBar *bar = verticalScrollBar();
    const QPoint cursor = QCursor::pos();
    const QPoint barCorner = bar->mapToGlobal(bar->rect().bottomRight());
    const QPoint viewCorner = mapToGlobal(rect().bottomRight());
    qInfo() << "dragged below the list, cursor:" << cursor << "scroll bar:" << barCorner << "view:" << viewCorner;
    // The pointer must be below both the scroll bar and the view, compared in screen coordinates.
    if (cursor.y() <= barCorner.y() || cursor.y() <= viewCorner.y())
        return;
    // Reaching the maximum emits valueChanged, and onValueChanged() then loads the newer page. The
    // flag only keeps the row pass from running for this jump.
    if (bar->value() != bar->maximum()) {
        m_scrollPassEnabled = false;
        bar->setValue(bar->maximum());
        m_scrollPassEnabled = true;
    } else if (ChatMsgViewModel *model = msgModel()) {
        // The bar is already at its end, so setting it again would emit nothing; the page is asked
        // for directly.
        model->loadNewerPage(false);
    }
}

// ---- Rows on screen ----

void ChatMsgView::verticalScrollbarValueChanged(int value)
{
    // Replaces the base's handling: the model fetches no more rows and hover follows the pointer.
    Q_UNUSED(value)
    if (!m_scrollPassEnabled)
        return;
    ChatMsgViewModel *model = msgModel();
    if (!model)
        return;
    // The layout has to be current before any row is tested for being on screen.
    ensureLayout();
    measureRowsOnScreen();

    // The unread separator has been scrolled into view, so the jump buttons have served their
    // purpose. Both states are read before the model is told, since its handlers may change the
    // buttons.
    const QModelIndex separator = model->separatorIndex();
    const bool newShown = m_newTool->isVisible();
    const bool topShown = m_topTool->isVisible();
    if (separator.isValid() && (newShown || topShown) && isOnScreen(separator)) {
        if (newShown)
            model->onHideNew();
        if (topShown)
            model->onHideTop();
        hideUnreadTools();
    }

    // Done whether or not the chat is in front: this concerns what rows need for being painted,
    // not whether they were read.
    tellRowsOnScreen();
    // Rows scrolled into view, and only those, count as read and shown.
    if (isChatInFront())
        checkVisibleItems();
}

// Calls onShown() on the item of each row on screen. It does not test whether the chat is in
// front; callers that need this test it first.
void ChatMsgView::checkVisibleItems()
{
    if (!model())
        return;
    const auto onScreen = rowsOnScreen();
    for (int row = onScreen.first; row < onScreen.second; ++row) {
        if (ChatMessageItem *item = itemOf(rowIndex(row)))
            item->onShown(m_clusterID);
    }
}

void ChatMsgView::onUserGuidanceMessageAppend()
{
    // The guide rows on screen record that they were shown (ChatMessageItem::onShown).
    if (isChatInFront() && m_clusterID.type() == ClusterType::Course)
        checkVisibleItems();
}

void ChatMsgView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    // Taken first: the rows told they were seen may announce changes of their own.
    const bool resized = roles.contains(Qt::SizeHintRole) || (m_resizedRow.isValid() && m_resizedRow == topLeft);
    // Used for one announcement only, so a later change of the same row is judged by its own
    // roles.
    m_resizedRow = QPersistentModelIndex();
    if (m_submoduleIndex == KivChat::EngineCodes::MessagesModule
        && (m_activeItem == int(GroupChatPageIndex::Chat) || m_clusterID.type() == ClusterType::Assistant)
        && isVisible())
        checkVisibleItems();

    // Only a change of one single row can scroll the list; a range would give no clear row to
    // follow.
    if (!resized || !topLeft.isValid() || !bottomRight.isValid() || topLeft != bottomRight)
        return;
    const ChatMessageItem *item = itemOf(topLeft);
    if (!item)
        return;
    switch (item->type()) {
    case Kind::Text:
    case Kind::Image:
    case Kind::File:
    case Kind::Homework:
    case Kind::Exam:
    case Kind::TestPaper:
    case Kind::ClusterNotice:
        // A row on screen that grew (a translation, a picture, a transfer state) is brought into view.
        if (isOnScreen(topLeft))
            scrollTo(topLeft, EnsureVisible);
        // Other kinds of row may grow without moving the list.
        break;
    default:
        break;
    }
}

// Without roles the change counts as a resize only if dataChanged() found another height and left
// the row in m_resizedRow.
void ChatMsgView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    onDataChanged(topLeft, bottomRight, {});
}

// ---- Module, window and page ----

void ChatMsgView::onSubmoduleChanged(int submoduleIndex)
{
    // Stored before anything else, because isChatInFront() reads it in the checks below.
    m_submoduleIndex = submoduleIndex;
    if (submoduleIndex != KivChat::EngineCodes::MessagesModule)
        return;
    onImWindowActivated();
    if (m_activeItem == int(GroupChatPageIndex::Chat)) {
        if (isVisible())
            checkVisibleItems();
        // A notice pinned while another module was in front was not marked read then; it is looked
        // at again now.
        checkPinnedNotice();
    } else if (m_clusterID.type() == ClusterType::Assistant && isVisible()) {
        // An assistant conversation counts as seen whatever page is active.
        checkVisibleItems();
    }
}

void ChatMsgView::onImWindowActivated()
{
    // The signal reaches every view on the bus, and only a visible one tells its model.
    if (!isVisible())
        return;
    if (ChatMsgViewModel *model = msgModel())
        model->onActive();
}

void ChatMsgView::showEvent(QShowEvent *event)
{
    KivListView::showEvent(event);
    // Must precede checkPinnedNotice(), which does nothing while isChatInFront() is false.
    m_shown = true;
    checkVisibleItems();
    checkPinnedNotice();
}

void ChatMsgView::hideEvent(QHideEvent *event)
{
    KivListView::hideEvent(event);
    m_shown = false;
}

// ---- Copy, pointer and size ----

void ChatMsgView::keyPressEvent(QKeyEvent *event)
{
    // The selection is asked from row 0, which answers for the whole list, so at least one row is
    // needed.
    if (event->matches(QKeySequence::Copy) && model() && model()->rowCount(rootIndex()) > 0) {
        const QModelIndexList selected =
            rowIndex(0).data(ChatItemModelRole::SelectedTextRowsRole).value<QModelIndexList>();
        // The row's copy holds every selected row, each with its sender.
        if (const ChatMessageItem *item = selected.isEmpty() ? nullptr : itemOf(selected.first())) {
            // The clipboard takes ownership of the data, so it is not deleted here. Null means
            // there was nothing to copy and the clipboard keeps its contents.
            if (QMimeData *data = item->createMimeDataFromSelection())
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        }
    }
    // Goes past the list view's own handling; cursor keys come back through moveCursor().
    QAbstractItemView::keyPressEvent(event);
}

void ChatMsgView::mouseMoveEvent(QMouseEvent *event)
{
    KivListView::mouseMoveEvent(event);
    // A drag with the left button can change how several rows are drawn, so the whole viewport is
    // repainted and not just the row under the pointer.
    if (event->buttons() & Qt::LeftButton)
        viewport()->update();
}

void ChatMsgView::mouseDoubleClickEvent(QMouseEvent *event)
{
    KivListView::mouseDoubleClickEvent(event);
    viewport()->update();
}

void ChatMsgView::enterEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    KivListView::enterEvent(event);
}

void ChatMsgView::resizeEvent(QResizeEvent *event)
{
    KivListView::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int sb = scrollBarWidth();
    // Centred beside the scroll bar: in a view 400 wide with a bar of 10, a button of 100 stands
    // at x = (400 - 100 - 10) / 2 = 145.
    m_topTool->move((w - m_topTool->width() - sb) / 2, ToolMargin);
    m_newTool->move((w - m_newTool->width() - sb) / 2, h - m_newTool->height() - ToolMargin);
    // The width is set before the move, since centring uses the new width. The same goes for the
    // pinned bar, which updateToolsPosition() moves.
    m_tipWidget->setWidth(w - TipInset);
    m_tipWidget->move((w - m_tipWidget->width()) / 2, TipTop);
    m_stickWidget->setWidth(w - StickInset);
    updateToolsPosition();

    // Rows are measured at the viewport's width.
    if (m_layoutValid && viewport()->width() != m_layoutWidth)
        measureForWidth();
}

// ---- Jump buttons and tip ----

void ChatMsgView::updateToolsPosition()
{
    // Places what floats at the top from above downwards: bar, tip, button. Each takes its y from
    // the one above, so the order matters, and hidden ones are left out. isHidden() is used
    // because isVisible() would also be false whenever the whole view is hidden.
    const int w = width();
    if (!m_stickWidget->isHidden())
        m_stickWidget->move((w - m_stickWidget->width()) / 2, StickTop);
    if (!m_tipWidget->isHidden()) {
        // A bar at y 2 and 40 high has its bottom() at 41, so the tip goes to 41 - 4 = 37.
        const int y = m_stickWidget->isHidden() ? StickTop : m_stickWidget->geometry().bottom() + TipUnderStick;
        m_tipWidget->move((w - m_tipWidget->width()) / 2, y);
    }
    if (!m_topTool->isHidden()) {
        if (!m_tipWidget->isHidden())
            m_topTool->move(m_topTool->x(), m_tipWidget->geometry().bottom() + ToolGap);
        else if (!m_stickWidget->isHidden())
            m_topTool->move(m_topTool->x(), m_stickWidget->geometry().bottom() + ToolGap);
        else
            m_topTool->move((w - m_topTool->width() - scrollBarWidth()) / 2, ToolMargin);
    }
    // Every change in the bar or the tip ends here, so the rows make room for what now covers
    // them.
    updateCoveredTop();
}

void ChatMsgView::hideUnreadTools()
{
    m_topTool->hide();
    m_newTool->hide();
}

void ChatMsgView::onUpdateTopTool(int unreadCount)
{
    // The count is stored even if the mentions button keeps this one from showing;
    // onUpdateMentionsTool() reads it when that button goes.
    m_topTool->setCount(unreadCount);
    if (unreadCount != 0)
        showTopTip(unreadCount);
    else
        m_topTool->hide();
}

void ChatMsgView::onUpdateNewTool(int unreadCount)
{
    // Stored first for the same reason as the top button's count.
    m_newTool->setCount(unreadCount);
    if (unreadCount != 0)
        showNewTip(unreadCount);
    else
        m_newTool->hide();
}

void ChatMsgView::onUpdateMentionsTool(const QString &display)
{
    if (display.isEmpty()) {
        // Must be hidden before the unread buttons are brought back, because showNewTip() and
        // showTopTip() give way to it while it is up. If both counts are set, the bottom button
        // wins.
        m_mentionsTool->hide();
        // The unread buttons had only stepped aside.
        if (m_newTool->count() >= 1)
            onUpdateNewTool(m_newTool->count());
        else if (m_topTool->count() >= 1)
            onUpdateTopTool(m_topTool->count());
        return;
    }
    hideUnreadTools();
    showMentionsTip(display);
}

void ChatMsgView::showTopTip(int numNew)
{
    if (!m_mentionsTool->isHidden())
        return;
    m_topTool->setText(qtTrId("ID_ChatInClassMsgView_NewMessage", numNew));
    // Moved to its plain place first; updateToolsPosition() then lowers it if the tip or the bar
    // is shown.
    m_topTool->move((width() - m_topTool->width() - scrollBarWidth()) / 2, ToolMargin);
    m_topTool->show();
    updateToolsPosition();
}

void ChatMsgView::showNewTip(int numNew)
{
    if (!m_mentionsTool->isHidden())
        return;
    // The bottom button takes the place of the top one.
    m_topTool->hide();
    m_newTool->setText(qtTrId("ID_ChatMsgView_new", numNew));
    m_newTool->move((width() - m_newTool->width() - scrollBarWidth()) / 2, height() - m_newTool->height() - ToolMargin);
    m_newTool->show();
}

void ChatMsgView::showMentionsTip(const QString &display)
{
    // The text must be a number, which picks the plural form; anything else is counted as 0.
    m_mentionsTool->setText(qtTrId("ID_ChatMsgView_mention", display.toInt()));
    m_mentionsTool->move((width() - m_mentionsTool->width() - scrollBarWidth()) / 2,
                         height() - m_mentionsTool->height() - ToolMargin);
    m_mentionsTool->show();
}

void ChatMsgView::onToolToTop()
{
    if (ChatMsgViewModel *model = msgModel())
        model->onShowTop();
}

void ChatMsgView::onToolToNew()
{
    if (ChatMsgViewModel *model = msgModel())
        model->onShowNew();
}

void ChatMsgView::onToolToMentions()
{
    if (ChatMsgViewModel *model = msgModel())
        model->onShowMention();
}

void ChatMsgView::onCapturedSensitiveInfo(const ClusterID &id, int infoType)
{
    if (id != m_clusterID)
        return;
    // A tip that is already up keeps its kind and only stays shown.
    if (m_tipWidget->isHidden()) {
        m_tipWidget->setInfoType(infoType);
        m_tipWidget->setWidth(width() - TipInset);
        m_tipWidget->move((width() - m_tipWidget->width()) / 2, TipTop);
    }
    // Shown before the placing, which skips hidden widgets.
    m_tipWidget->show();
    updateToolsPosition();
}

void ChatMsgView::onSWTipWidgetHidenThis()
{
    updateToolsPosition();
}

// ---- The pinned message ----

void ChatMsgView::onStickMessage(const ChatMsgPtr &msg)
{
    // The same pin can be announced several times; one already in the bar is not handled again, so
    // its notice is not confirmed twice from here. Pins of other conversations are ignored.
    if (!msg || msg->msgID() == m_stickMsgID || msg->clusterID() != m_clusterID)
        return;
    if (isChatInFront() && msg->type() == ChatMsgType::ClusterNotice) {
        // The handler holds its own reference to the message. markNoticeRead() tests hasRead when
        // it runs, so a notice marked in the meantime is not marked again.
        QTimer::singleShot(PinnedReadDelayMs, this, [this, msg]() {
            markNoticeRead(msg, QStringLiteral("班级置顶消息"), "update extra in ChatMsgView::onStickMessage, extra:");
        });
        // A missing hasComplete reads as -1 and counts as still to be confirmed; only a stored 0,
        // written after a successful reply, stops the request.
        if (msg->decodeFromContent(QStringLiteral("isConfirm"), -1).toInt() == 1
            && msg->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt() != 0)
            sendNoticeConfirmation(msg, "update extra in ChatMsgView::onStickMessage confirm response, extra:");
    }
    m_stickMsgID = msg->msgID();
    m_stickWidget->setMsg(msg);
    m_stickWidget->setShowSender(true);
    m_stickWidget->setWidth(width() - StickInset);
    m_stickWidget->move((width() - m_stickWidget->width()) / 2, StickTop);
    m_stickWidget->update();
    // Shown before updateToolsPosition(), which would otherwise skip the bar and not count it as
    // covering the rows.
    m_stickWidget->show();
    updateToolsPosition();
}

void ChatMsgView::onMessageToTopChatMsg(const ChatMsgPtr &msg, bool isTop)
{
    if (!msg)
        return;
    // Before the conversation is compared: a close the user asked for is finished even if the view
    // has moved to another conversation since.
    if (!isTop)
        closeRequestDone(msg->clusterID(), msg->msgID());
    if (msg->clusterID() != m_clusterID)
        return;
    if (isTop)
        onStickMessage(msg);
    else if (msg->msgID() == m_stickMsgID)
        onHideStickMessage(msg->clusterID());
}

void ChatMsgView::onHideStickMessage(const ClusterID &id)
{
    // An id of 0 stands for whichever message is being closed in that conversation.
    closeRequestDone(id, 0);
    if (id != m_clusterID)
        return;
    m_stickMsgID = 0;
    m_stickWidget->hide();
    updateToolsPosition();
}

void ChatMsgView::closeRequestDone(const ClusterID &id, quint64 msgID)
{
    // Nothing is reported unless a close was asked for here and the report fits its conversation
    // and, when one is given, its message.
    if (m_closingMsgID == 0 || id != m_closingCluster || (msgID != 0 && msgID != m_closingMsgID))
        return;
    const quint64 closed = m_closingMsgID;
    // Cleared before the signal goes out, so a slot that leads back here finds no open request and
    // the close is announced once.
    m_closingMsgID = 0;
    auto *bus = ImSignalObject::instance();
    emit bus->signalCloseMessageToTop(id, closed);
}

void ChatMsgView::onClickStickWidget(const ChatMsgPtr &msg)
{
    ChatMsgViewModel *model = msgModel();
    if (!model || !msg)
        return;
    model->locateMsg(msg->msgID());
    emit needAddTrackMessageToTop(trackCopy(msg), QStringLiteral("查看置顶消息"));
}

void ChatMsgView::onCloseStickWidget(const ChatMsgPtr &msg)
{
    if (!msg) {
        qWarning() << "close of a pinned bar without a message";
        return;
    }
    const quint64 myUid = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    // Null when the group is not known or the user is not a valid member; the close is then
    // treated like that of a member without a teaching role.
    const ClusterMemberInfoPtr me = info && info->isValid(myUid) ? info->getMember(myUid) : nullptr;
    auto *chat = ChatEngine::instance();

    bool removeForAll = false;
    if (me && isTeacherRole(me->lessonIdentity)) {
        quint64 pinned = 0;
        quint64 operatorUID = 0;
        bool closed = false;
        // Fills in which message is pinned for the group at present. The question is asked only if
        // it is still the one in the bar.
        ContactsEngine::instance()->topMessageInfo(msg->clusterID(), pinned, operatorUID, closed);
        if (pinned == msg->msgID()) {
            auto *box = ThemeMessageBox<1>::create(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                                   tr("ID_MessageToTopPromptInfo"),
                                                   KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes);
            if (QPushButton *yes = box->button(KivMessageBox::Yes))
                yes->setText(tr("ID_Remove_MessageToped"));
            if (QPushButton *no = box->button(KivMessageBox::No))
                no->setText(tr("ID_Cancle"));
            // Any answer but Yes, including closing the box, leaves the pin alone; no request has
            // been recorded yet.
            if (box->exec() != KivMessageBox::Yes)
                return;
            removeForAll = true;
        }
    }

    // The host bus hears of the close once the engine reports the pin gone.
    m_closingCluster = msg->clusterID();
    // Recorded before the engine is called, so that its report finds a request to match. The
    // conversation comes from the message, not from the view, which can change while the box is
    // open.
    m_closingMsgID = msg->msgID();
    if (removeForAll) {
        chat->setMessageToTop(msg, false);
        emit needAddTrackMessageToTop(trackCopy(msg), QStringLiteral("移除置顶"));
    } else {
        chat->closeStickMessage(msg);
        emit needAddTrackMessageToTop(trackCopy(msg), QStringLiteral("关闭置顶消息"));
    }
}

void ChatMsgView::checkPinnedNotice()
{
    // Called from every path that may bring the chat to the front, so it must be cheap and
    // harmless to repeat; hasRead and hasComplete keep a handled notice from being handled again.
    if (m_stickWidget->isHidden() || !isChatInFront())
        return;
    const ChatMsgPtr msg = m_stickWidget->msg();
    if (msg && msg->type() == ChatMsgType::ClusterNotice)
        requestStudentConfirmNotice(msg);
}

void ChatMsgView::requestStudentConfirmNotice(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    markNoticeRead(msg, QStringLiteral("聊天页面"), "update extra in ChatMsgView::requestStudentConfirmNotice, extra:");
    // The user's own notice is confirmed as well.
    if (msg->decodeFromContent(QStringLiteral("isConfirm"), -1).toInt() == 1
        && msg->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt() != 0)
        sendNoticeConfirmation(msg,
                               "update extra in ChatMsgView::requestStudentConfirmNotice confirm response, extra:");
}

// Does nothing for the user's own message or one already marked, so callers need not check.
void ChatMsgView::markNoticeRead(const ChatMsgPtr &msg, const QString &forwardPage, const char *logText)
{
    if (!msg || msg->talkerUID() == CoreEngine::instance()->myUid()
        || msg->decodeFromExtra(QStringLiteral("hasRead"), false).toBool())
        return;
    KivChat::clusterNoticeReadTrack(msg, forwardPage);
    // Set in the shared message as well as in the store: the next check reads this object, and the
    // stored value serves after a reload.
    msg->encodeToExtra(QStringLiteral("hasRead"), true);
    qInfo() << logText << "msg id:" << msg->msgID() << "extra length:" << msg->extra().size();
    ChatEngine::instance()->saveChatMsgExtra(msg->clusterID(), msg->localID(), QStringLiteral("hasRead"), true);
}

void ChatMsgView::sendNoticeConfirmation(const ChatMsgPtr &msg, const char *responseLogText)
{
    QStringList teachers;
    QStringList students;
    auto *contacts = ContactsEngine::instance();
    // Without group data both lists stay empty and the request goes out without them.
    if (const ClusterInfoPtr info = contacts->clusterInfo(m_clusterID, false)) {
        for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
            if (!member)
                continue;
            const int role = member->lessonIdentity;
            // The owner is listed as a teacher whatever role is set, so an owner with a student
            // role can stand in both lists.
            if (member->id == info->ownerUID || role == ClusterMemberInfo::Teacher
                || role == ClusterMemberInfo::AssistantTeacher)
                teachers << QString::number(member->id);
            // Accounts that are logged out for good are left out of the students.
            if (!contacts->isLoggedOutUser(member->id)
                && (role == ClusterMemberInfo::Student || role == ClusterMemberInfo::Auditor))
                students << QString::number(member->id);
        }
    }
    const quint64 noticeID = msg->decodeFromExtra(QStringLiteral("contentID"), 0).toULongLong();
    QMap<QString, QVariant> fields{{QStringLiteral("uid"), CoreEngine::instance()->myUid()},
                                   {QStringLiteral("cid"), noticeID},
                                   {QStringLiteral("group_id"), m_clusterID.id()},
                                   {QStringLiteral("pushStudents"), 1}};
    // An empty list is not sent at all, rather than sent as an empty string.
    if (!teachers.isEmpty())
        fields.insert(QStringLiteral("teacherList"), joinedIds(teachers));
    if (!students.isEmpty())
        fields.insert(QStringLiteral("studentList"), joinedIds(students));

    const QString path = KivHttpManager::ClusterNoticeConfirmPath;
    // Taken now, because the view may show another conversation by the time the reply comes.
    const ClusterID cluster = m_clusterID;
    const QString logText = QString::fromLatin1(responseLogText);
    // The handler keeps copies and the message the check read; it never touches the view.
    const auto done = [path, cluster, noticeID, msg, logText](HandlerParam pod) {
        if (!pod)
            return;
        // The reply's numbers and length only: its body may carry what people wrote.
        qInfo() << "confirm cluster notice pod" << "networkError=" << pod->networkError()
                << "length=" << pod->responseData().size() << "  path" << path;
        // Stays 1 on a network error, which is why the final test looks at networkError() as well;
        // the error text is then the request's own.
        int result = 1;
        QString error = pod->errorString();
        if (pod->networkError() == 0) {
            const QJsonObject info =
                QJsonDocument::fromJson(pod->responseData()).object().value(QStringLiteral("error_info")).toObject();
            // A reply that is not the expected JSON gives empty objects and so errno 0, which
            // counts as a failure, since success is 1.
            result = info.value(QStringLiteral("errno")).toInt();
            error = info.value(QStringLiteral("error")).toString();
            if (result == 1) {
                // Kept in the message as well, so the next check does not confirm again.
                msg->encodeToExtra(QStringLiteral("hasComplete"), 0);
                // The stored message is looked up by the notice's content id and may be another
                // object than msg, so both get the mark.
                ChatMsgPtr stored;
                if (ChatEngine::instance()->getNoticeChatMsg(cluster, noticeID, stored) && stored) {
                    qInfo().noquote() << logText << "msg id:" << stored->msgID() << "extra length:" << stored->extra().size();
                    ChatEngine::instance()->saveChatMsgExtra(stored->clusterID(), stored->localID(),
                                                             QStringLiteral("hasComplete"), 0);
                }
            }
        }
        if (pod->networkError() != 0 || result != 1)
            qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                                     .arg(pod->requestUrl().toString())
                                     .arg(result)
                                     .arg(error);
    };
    KivHttpManager::noSetHeaderCommonPost(fields, done, path,
                                          QSharedPointer<CommonPostParamPod>::create(0, this, false, false), {});
}

// ---- Row layout ----

QModelIndex ChatMsgView::rowIndex(int row) const
{
    // An invalid index without a model, which the functions taking an index accept as no row.
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

// Several calls before the next turn lead to one layout. A position asked for sooner makes
// ensureLayout() do it at once.
void ChatMsgView::invalidateLayout()
{
    m_layoutValid = false;
    scheduleDelayedItemsLayout();
}

void ChatMsgView::reset()
{
    // The remembered rows belong to the old contents and must be gone before the base starts over.
    m_rowsOnScreen.clear();
    m_recentRows.clear();
    KivListView::reset();
    // After the base, so that nothing it ran leaves the old heights marked as valid.
    m_layoutValid = false;
}

void ChatMsgView::ensureLayout() const
{
    if (m_layoutValid)
        return;
    // Const functions such as visualRect() need the layout, so constness is cast away here, in one
    // place.
    auto *self = const_cast<ChatMsgView *>(this);
    self->executeDelayedItemsLayout();
    // Nothing was pending, so the layout is done directly; afterwards m_layoutValid is true in
    // either case.
    if (!m_layoutValid)
        self->doItemsLayout();
}

void ChatMsgView::doItemsLayout()
{
    // Comes first: the base's part calls updateGeometries(), which needs the new total height.
    layoutAllRows();
    // The list view's own layout is skipped on purpose, as m_rows replaces it.
    QAbstractItemView::doItemsLayout();
    // Each row is told afresh after a full layout, off screen or not, so the former list is
    // dropped. An empty list gives the range 0 to -1 and no calls.
    m_rowsOnScreen.clear();
    tellRows(0, m_rows.count() - 1);
}

void ChatMsgView::layoutAllRows()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    // Remembered so that resizeEvent() measures again only when the width has really changed.
    m_layoutWidth = viewport()->width();
    m_rows.reset(count > 0 ? measureRows(0, count - 1) : std::vector<int>());
    // Set before tellRows() runs, whose visualRect() calls would otherwise start another layout.
    m_layoutValid = true;
}

std::vector<int> ChatMsgView::measureRows(int first, int last) const
{
    QStyleOptionViewItem option = viewOptions();
    // The width is what delegates wrap their text to; the height is what is being asked, so it is
    // 0.
    option.rect = QRect(0, 0, viewport()->width(), 0);
    std::vector<int> heights;
    heights.reserve(size_t(last - first + 1));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        QAbstractItemDelegate *delegate = itemDelegate(index);
        // The result counts from first: entry 0 is the height of row first. A row without a
        // delegate, or with a negative hint, takes no space.
        heights.push_back(delegate ? qMax(0, delegate->sizeHint(option, index).height()) : 0);
    }
    return heights;
}

void ChatMsgView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // New rows are added to the heights only if the sums agree: with 50 measured and 3 inserted
    // the model must report 53. Otherwise some change was missed and everything is laid out again.
    if (parent == rootIndex() && m_layoutValid && m_rows.count() + (end - start + 1) == model()->rowCount(parent)) {
        m_rows.insert(start, measureRows(start, end));
        updateGeometries();
        viewport()->update();
        // After the insertion, as the rows' places are only known now.
        tellRows(start, end);
    } else if (parent == rootIndex()) {
        invalidateLayout();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
}

void ChatMsgView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The list view would lay every row out again.
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void ChatMsgView::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent != rootIndex())
        return;
    // Runs when the rows are already gone from the model: with 50 measured and rows 10 to 12
    // removed it must report 47. A mismatch, or rows never measured, leads to a full layout.
    if (!m_layoutValid || m_rows.count() - (last - first + 1) != model()->rowCount(parent) || last >= m_rows.count()) {
        invalidateLayout();
        return;
    }
    m_rows.remove(first, last);
    updateGeometries();
    viewport()->update();
}

int ChatMsgView::coveredTop() const
{
    int bottom = 0;
    for (const QWidget *bar : {static_cast<const QWidget *>(m_stickWidget), static_cast<const QWidget *>(m_tipWidget)}) {
        // bottom() is the last pixel inside, hence the + 1. A bar at y 2 and 40 high covers 41 + 1
        // + 2 = 44 pixels, the last 2 being a gap before the first row.
        if (!bar->isHidden())
            bottom = qMax(bottom, bar->geometry().bottom() + 1 + StickTop);
    }
    // The bars are placed in the view's coordinates, the rows in the viewport's.
    return qMax(0, bottom - viewport()->y());
}

void ChatMsgView::updateCoveredTop()
{
    const int covered = coveredTop();
    if (covered == m_coveredTop)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    // A list too short to scroll has value and maximum both 0 and must count as being at the top,
    // not at the end.
    const bool atEnd = value > 0 && value >= bar->maximum();
    const int change = covered - m_coveredTop;
    m_coveredTop = covered;
    // The range has to grow first, or the new value would be cut off at the old maximum. When the
    // strip grows from 0 to 44, a value of 300 becomes 344.
    updateGeometries();
    // At the top the first rows come out from under the bars; at the end the newest row stays
    // in sight; in between the rows keep their places.
    if (atEnd)
        bar->setValue(bar->maximum());
    else if (value > 0)
        bar->setValue(value + change);
    viewport()->update();
}

void ChatMsgView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    // Whatever role announced a change (a repaint request, transfer progress), the rows are
    // measured again: an item that changed forgot its measure. A size change forgets it here.
    const int first = topLeft.row();
    // Rows beyond the measured ones are left to the layout that will measure them.
    const int last = qMin(bottomRight.row(), m_rows.count() - 1);
    if (m_layoutValid && topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == rootIndex()
        && first <= last) {
        // An empty role list means that anything may have changed, the size included.
        if (roles.isEmpty() || roles.contains(Qt::SizeHintRole)) {
            for (int row = first; row <= last; ++row) {
                if (ChatMessageItem *item = itemOf(rowIndex(row)))
                    item->invalidateSize();
            }
        }
        const std::vector<int> heights = measureRows(first, last);
        bool moved = false;
        for (int row = first; row <= last; ++row) {
            const int height = heights[size_t(row - first)];
            // Most announcements leave the height as it was; then neither the range nor the
            // viewport is touched here.
            if (m_rows.height(row) != height) {
                m_rows.setHeight(row, height);
                moved = true;
            }
        }
        // A row that changed size through a repaint alone is followed as a size change is
        // (onDataChanged, next).
        if (moved && first == last)
            m_resizedRow = QPersistentModelIndex(topLeft);
        if (moved) {
            updateGeometries();
            viewport()->update();
        }
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

std::pair<int, int> ChatMsgView::rowsOnScreen() const
{
    ensureLayout();
    const int offset = contentOffset();
    // Above the first row the offset is negative, so it is held at 0.
    const int first = m_rows.rowAt(qMax(0, offset));
    int end = first;
    while (end < m_rows.count() && m_rows.top(end) - offset < height())
        ++end;
    // The end is one past the last row. With rows 40, 60 and 50 high, an offset of 50 and a height
    // of 80, row 1 is the first and row 2 begins at 100 - 50 = 50, still inside, so the result is
    // {1, 3}.
    return {first, end};
}

void ChatMsgView::tellRow(const QModelIndex &index, bool onScreen)
{
    // setData() serves as a message to the row here: it says whether the row can be seen.
    if (ChatMsgViewModel *model = msgModel())
        model->setData(index, onScreen, ChatItemModelRole::EmotionVisibleRole);
    if (onScreen)
        m_recentRows.touch(itemOf(index));
}

void ChatMsgView::tellRows(int first, int last)
{
    if (!msgModel())
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        const bool onScreen = isOnScreen(index);
        tellRow(index, onScreen);
        // Only adds to the list, so a caller telling all rows must clear it first, as
        // doItemsLayout() does.
        if (onScreen)
            m_rowsOnScreen << QPersistentModelIndex(index);
    }
    // Given the number of rows on screen, after all of them have been touched.
    m_recentRows.settle(m_rowsOnScreen.size());
}

void ChatMsgView::tellRowsOnScreen()
{
    const auto onScreen = rowsOnScreen();
    // The new set is complete before any row is told, since a told row may announce changes
    // itself.
    QList<QPersistentModelIndex> now;
    for (int row = onScreen.first; row < onScreen.second; ++row) {
        const QModelIndex index = rowIndex(row);
        if (isOnScreen(index))
            now << QPersistentModelIndex(index);
    }
    for (const QPersistentModelIndex &told : qAsConst(m_rowsOnScreen)) {
        // Rows removed from the model since have invalid indexes and are passed over.
        if (told.isValid() && !now.contains(told))
            tellRow(told, false);
    }
    for (const QPersistentModelIndex &index : qAsConst(now))
        tellRow(index, true);
    // Becomes the set that the next pass compares with to find the rows that left.
    m_rowsOnScreen = now;
    m_recentRows.settle(now.size());
}

QRect ChatMsgView::visualRect(const QModelIndex &index) const
{
    // Foreign, nested or other-column indexes have no place here; the null rectangle makes
    // isOnScreen() false and scrollTo() do nothing.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn())
        return QRect();
    ensureLayout();
    const int row = index.row();
    // The model can already hold rows that are not measured yet.
    if (row >= m_rows.count())
        return QRect();
    return QRect(-horizontalOffset(), m_rows.top(row) - contentOffset(), viewport()->width(), m_rows.height(row));
}

QModelIndex ChatMsgView::indexAt(const QPoint &point) const
{
    if (!model())
        return QModelIndex();
    ensureLayout();
    const int row = m_rows.rowAt(point.y() + contentOffset());
    // A point below the last row gives a row number at or past the count.
    if (row >= m_rows.count())
        return QModelIndex();
    const QModelIndex index = rowIndex(row);
    // The row is found by height alone, so the rectangle also rules out points beside it or above
    // the first row.
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void ChatMsgView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (rect.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    // In scroll-bar units, the row's top as it stands below the bars over the list.
    const int top = rect.top() + value - m_coveredTop;
    const int rowHeight = rect.height();
    // Only the part of the viewport that the bars leave free counts as room for the row.
    const int area = viewport()->height() - m_coveredTop;
    int target = value;
    switch (hint) {
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + rowHeight - area;
        break;
    case PositionAtCenter:
        // With a free area of 456, a row at 800 that is 60 high gives 800 - 198 = 602.
        target = top - (area - rowHeight) / 2;
        break;
    case EnsureVisible:
        // A row taller than the free area is shown from its top. Otherwise the list moves just far
        // enough: at value 300 and an area of 456, a row at 800 that is 60 high ends at 860, past
        // 756, so the target is 404.
        if (top < value || rowHeight > area)
            target = top;
        else if (top + rowHeight > value + area)
            target = top + rowHeight - area;
        break;
    }
    // The bar cuts the target to its range, so no case above needs to.
    bar->setValue(target);
}

int ChatMsgView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ChatMsgView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void ChatMsgView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    const int area = viewport()->height();
    bar->setSingleStep(ScrollStep);
    bar->setPageStep(area);
    // The covered strip counts as content, so the first row can come out from under the bars: 44
    // covered, 3000 of rows and a viewport of 500 give a maximum of 2544. Changing the range can
    // move the value and so scroll the list.
    bar->setRange(0, qMax(0, m_coveredTop + m_rows.totalHeight() - area));
    // Rows are as wide as the viewport, so there is nothing to scroll sideways.
    horizontalScrollBar()->setRange(0, 0);
    // Passes over the list view's version, which would set the bars from its own layout.
    QAbstractItemView::updateGeometries();
}

void ChatMsgView::scrollContentsBy(int dx, int dy)
{
    // Rows above the screen changed height: what is on screen stays where it is.
    if (m_keepingAnchor)
        return;
    // Areas still waiting to be painted must move along with the pixels moved below.
    scrollDirtyRegion(dx, dy);
    // Moves what is already drawn and repaints only the strip that appears. The buttons, the tip
    // and the bar are children of the view, not of the viewport, so they stay in place.
    viewport()->scroll(dx, dy);
}

void ChatMsgView::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    ensureLayout();
    QPainter painter(viewport());
    QStyleOptionViewItem option = viewOptions();
    const QStyle::State state = option.state;
    const QItemSelectionModel *selection = selectionModel();
    const int offset = contentOffset();
    const QRect area = event->rect();
    // Draws only rows that reach into the exposed area, starting at the one under its top edge.
    for (int row = m_rows.rowAt(area.top() + offset); row < m_rows.count() && m_rows.top(row) - offset <= area.bottom();
         ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        if (option.rect.isEmpty())
            continue;
        // Reset for each row, or one selected row would leave all later ones drawn as selected.
        option.state = state;
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (QAbstractItemDelegate *delegate = itemDelegate(index))
            delegate->paint(&painter, option, index);
    }
}

QModelIndex ChatMsgView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers)
    ensureLayout();
    const int count = m_rows.count();
    if (count == 0)
        return QModelIndex();
    // The current index comes from the selection model and can be invalid even when there are
    // rows.
    const QModelIndex current = currentIndex();
    // Without a current row every move but End starts at the first row, as in a stock list.
    if (!current.isValid())
        return rowIndex(cursorAction == MoveEnd ? count - 1 : 0);
    int row = current.row();
    const int area = viewport()->height();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        // Pages go by pixels, not by a number of rows. With rows 50 high and a viewport of 500,
        // row 20 starts at 1000: up leads to 500 and row 10, down to 1500 and row 30.
        row = m_rows.rowAt(qMax(0, m_rows.top(row) - area));
        break;
    case MovePageDown:
        row = m_rows.rowAt(m_rows.top(row) + area);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    default:
        break;
    }
    // Steps past either end stop at the first or last row.
    return rowIndex(qBound(0, row, count - 1));
}

void ChatMsgView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    ensureLayout();
    // A drag upwards gives a rectangle with its bottom above its top.
    const QRect normal = rect.normalized();
    const int first = m_rows.rowAt(normal.top() + contentOffset());
    const int last = qMin(m_rows.rowAt(normal.bottom() + contentOffset()), m_rows.count() - 1);
    QItemSelection selection;
    // Below the last row first is past last and the selection stays empty. It is still passed on,
    // so a command that clears takes effect.
    if (first <= last)
        selection.select(rowIndex(first), rowIndex(last));
    selectionModel()->select(selection, command);
}

QRegion ChatMsgView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex())
            continue;
        const QRect top = visualRect(rowIndex(range.top()));
        const QRect bottom = visualRect(rowIndex(range.bottom()));
        // The rows of a range lie next to each other, so the first and last rectangles joined
        // cover those between; the part outside the viewport is cut off.
        region += (top | bottom) & viewport()->rect();
    }
    return region;
}

// ---- Accessibility ----

// The list view names a row by its place in its own layout, which this view does not use (it
// names none): the row's number names it here, as the list's accessible interface counts them.
void ChatMsgView::announceRow(QAccessible::Event type, const QModelIndex &index)
{
    // Without an accessibility client there is nobody to tell, and no event is built.
    if (!QAccessible::isActive() || !index.isValid() || index.parent() != rootIndex())
        return;
    QAccessibleEvent event(this, type);
    event.setChild(index.row());
    QAccessible::updateAccessibility(&event);
}

void ChatMsgView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    announceRow(QAccessible::Focus, current);
    QAbstractItemView::currentChanged(current, previous);
}

void ChatMsgView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Only the first index of each change is announced. An empty change gives an invalid index,
    // which announceRow() ignores.
    announceRow(QAccessible::SelectionAdd, selected.indexes().value(0));
    announceRow(QAccessible::SelectionRemove, deselected.indexes().value(0));
    QAbstractItemView::selectionChanged(selected, deselected);
}
