/*
 * Builds one conversation page and routes what happens on it. A splitter holds the message list
 * above and, below, a pane that shows the composer, the assistant's menu bar or the multi-select
 * bar. Signals from the model's rows arrive in slots here, most of which hand the work to action
 * objects sharing one ChatPageContext. chatWith moves the page to another conversation: it sets
 * m_clusterId first, then the composer, the bars and the view, while the rows load on a later
 * turn. Ticked messages live in m_selectedMsgs and must stay in step with the model's check
 * states.
 */
#include "chatpage/NewChatWidget.h"

#include "carditems/ChatMessageAssistantItem.h"
#include "carditems/ChatMessageTempClassroomItem.h"
#include "chatpage/AssistantMenuWidget.h"
#include "chatpage/ChatPageContext.h"
#include "chatpage/ClassroomActions.h"
#include "chatpage/ClusterNoticeActions.h"
#include "chatpage/FileMessageActions.h"
#include "chatpage/MemberActions.h"
#include "chatpage/OutsidePageActions.h"
#include "chatpage/MessageBatchActions.h"
#include "chatpage/MessageForwarder.h"
#include "chatpage/MessageMenuReader.h"
#include "chatpage/MessageMenuRules.h"
#include "chatpage/MessageResender.h"
#include "chatpage/MessageSaveAs.h"
#include "chatpage/MultiSelectWidget.h"
#include "chatpage/QRCodeRoute.h"
#include "chatpage/TempClassTip.h"
#include "common/EngineCodes.h"
#include "common/PopupTimes.h"
#include "composer/ChatSendWidget.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMsgView.h"
#include "messageview/ChatMsgViewItem.h"
#include "messageview/ChatMsgViewModel.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "textitems/ChatMessageTextItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtDebug>

#include <set>

using namespace KivEngine;

namespace {

constexpr int MessagePaneHeight = 544;
constexpr int SendPaneHeight = 156;
constexpr int AssistantBarHeight = 58;
constexpr std::size_t MaxSelectedMessages = 50;

// The pages in multi-select: the host hears that messages are being ticked while any page ticks.
std::set<const NewChatWidget *> &multiSelectingPages()
{
    // One set shared by the pages of the process, created at first use. The pointers serve as keys
    // and are not followed; a page takes itself out when it stops ticking or is destroyed.
    static std::set<const NewChatWidget *> pages;
    return pages;
}

// A layout with no margins and no spacing, set on the widget.
template<typename Layout>
Layout *bareLayout(QWidget *widget)
{
    // Constructing the layout with the widget installs it there, so the widget must not have a
    // layout yet.
    auto *layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

NewChatWidget::NewChatWidget(QWidget *parent)
    : QWidget(parent)
    , m_textIdentifyQRCode(tr("ID_imagepreviewmenu_IdentifyQRCode"))
    , m_textCopy(tr("ID_Copy"))
    , m_textUndo(tr("ID_Undo_WithDraw"))
    , m_textSaveAs(tr("ID_SAVE_SaveAs"))
    , m_textTransmit(tr("ID_imagepreviewmenu_Transmit"))
    , m_textResend(tr("ID_NewChat_Resend"))
    , m_textLookInfo(tr("ID_NewChat_LookInfo"))
    , m_textEnterClass(tr("ID_NewChat_EnterClass"))
    , m_textTranslate(tr("ID_translate"))
    , m_textRestoreOriginal(tr("ID_restore_original"))
    , m_textUpload(tr("ID_Upload"))
    , m_textCancelUpload(tr("ID_ChatMessageExam_CancelUpload"))
    , m_textDownload(tr("ID_Download"))
    , m_textCancelDownload(tr("ID_ChatMessageExam_CancelDownload"))
    , m_textRedownload(tr("ID_ChatMessageExam_Redownload"))
    , m_textSaveToCloud(tr("ID_savetocloud"))
    , m_textSaveToQuestionBank(tr("ID_SavetoQuestionBank"))
    , m_textOpen(tr("ID_ChatMessageExam_Open"))
    , m_textOpenFolder(tr("ID_NewChat_openFolder"))
    , m_textEnterMeeting(tr("ID_NewChat_EnterMeeting"))
    , m_textBlock(tr("ID_NewChat_Block"))
    , m_textShare(tr("ID_Share"))
    , m_textEdit(tr("ID_Edit"))
    , m_textReply(tr("ID_NewChat_MsgReply"))
    , m_textMultiSelect(tr("ID_NewChat_MultiSelect"))
    , m_textOpenLinkInClassroom(tr("ID_OpenLink_InClassRoom"))
    , m_textPleaseUnmuteRetry(tr("ID_NewChat_PleaseUnmuteRetry"))
{
    // The context comes first, because the action objects below are built on it.
    m_context = new ChatPageContext(this, m_clusterId);
    connect(m_context, &ChatPageContext::clusterDrawerAsked, this, &NewChatWidget::drawerClusterInfo);
    m_saveAs = new MessageSaveAs(m_context);
    m_fileActions = new FileMessageActions(m_context);
    m_noticeActions = new ClusterNoticeActions(m_context);
    m_batchActions = new MessageBatchActions(m_context);
    // The init steps create what later lines use: initView makes the splitter that takes the lower
    // pane, and initSendWidget makes the composer that MemberActions is given.
    initView();
    initAssistantMenu();
    initSendWidget();
    initMultiSelect();
    m_memberActions = new MemberActions(m_context, m_sendWidget);
    m_classroomActions = new ClassroomActions(m_context);
    m_outsidePages = new OutsidePageActions(m_context);

    m_sendContainer = new QWidget;
    m_sendContainer->setObjectName(QStringLiteral("SendWidgetContainer"));
    m_sendContainer->setStyleSheet(QStringLiteral("QWidget#SendWidgetContainer{background: #F5F5F5; border: none;}"));
    auto *sendLayout = bareLayout<QVBoxLayout>(m_sendContainer);
    // The three holders share one column. A hidden widget takes no room in a layout, so the pane
    // changes its content by showing and hiding them.
    sendLayout->addWidget(m_assistantMenuHolder);
    sendLayout->addWidget(m_sendHolder);
    sendLayout->addWidget(m_multiSelectHolder);
    m_sendContainer->adjustSize();

    // Added second, the container has index 1 in the splitter, so handle(1) elsewhere in the code
    // is the divider between messages and composer.
    m_splitter->addWidget(m_sendContainer);
    m_splitter->setSizes({MessagePaneHeight, SendPaneHeight});
    bareLayout<QVBoxLayout>(this)->addWidget(m_splitter);
    setAcceptDrops(true);

    // Connected last, when the widgets and helpers that the engine slots use exist.
    connectEngines();
}

// The file actions close an open image preview when they go.
NewChatWidget::~NewChatWidget()
{
    // A page destroyed while ticking would leave its pointer in the shared set, and the host would
    // go on believing that messages are being ticked. This runs in the destructor's body, before
    // the child objects are deleted.
    if (multiSelectingPages().count(this) != 0)
        setMultiSelecting(false);
}

void NewChatWidget::initView()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setHandleWidth(0);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { image: none; }"));

    m_view = new ChatMsgView(this);
    // The model is given the view, so the view must be created first; the view gets the model back
    // through setModel below.
    m_model = new ChatMsgViewModel(this, m_view);
    m_view->setStyleSheet(QStringLiteral("ChatMsgView{background: #F5F5F5; border: none;}"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by whole rows would jump past a message taller than the window; by pixel, its
    // parts can be reached.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Switches off Qt's own scrolling when the pointer is dragged near the view's edge.
    m_view->setAutoScroll(false);
    m_view->setMouseTracking(true);
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ChatMsgViewItem(this));

    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("ChatViewContainer"));
    container->setStyleSheet(QStringLiteral("QWidget#ChatViewContainer{background: #F5F5F5; border: none;}"));
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(m_view);
    m_splitter->addWidget(container);

    connectModel();
}

void NewChatWidget::connectModel()
{
    connect(m_model, &ChatMsgViewModel::editInfo, this, &NewChatWidget::onEditInfo);
    connect(m_model, &ChatMsgViewModel::invitation, this, &NewChatWidget::onInvitation);
    connect(m_model, &ChatMsgViewModel::verify, this, &NewChatWidget::onVerify);
    connect(m_model, &ChatMsgViewModel::lookInfo, this, &NewChatWidget::onLookInfo);
    connect(m_model, &ChatMsgViewModel::transmit, this, &NewChatWidget::onTransmit);
    connect(m_model, &ChatMsgViewModel::enterClassroom, this, &NewChatWidget::onEnterClassRoom);
    connect(m_model, &ChatMsgViewModel::enterFreeMeeting, this, &NewChatWidget::onEnterFreeMeeting);
    connect(m_model, &ChatMsgViewModel::viewNoticeDetails, this, &NewChatWidget::onViewNoticeDetails);
    connect(m_model, &ChatMsgViewModel::remindStudentNotice, this, &NewChatWidget::onRemindStudentNotice);
    connect(m_model, &ChatMsgViewModel::viewAssistantDetails, this, &NewChatWidget::onViewAssistantDetails);
    connect(m_model, &ChatMsgViewModel::viewQuoteMessage, this, &NewChatWidget::onViewQuoteMessage);
    connect(m_model, &ChatMsgViewModel::itemCheckStateChange, this, &NewChatWidget::onItemCheckStateChange);
    connect(m_model, &ChatMsgViewModel::viewClusterHomepage, this, &NewChatWidget::onViewClusterHomepage);
    connect(m_model, &ChatMsgViewModel::fraudComplaints, this, &NewChatWidget::onFraudComplaints);
    connect(m_model, &ChatMsgViewModel::enterMeeting, this, &NewChatWidget::onEnterMeeting);
    connect(m_model, &ChatMsgViewModel::previewImage, this, &NewChatWidget::onPreviewImage);
    connect(m_model, &ChatMsgViewModel::resend, this, &NewChatWidget::onResend);
    connect(m_model, &ChatMsgViewModel::showMenu, this, &NewChatWidget::onShowMenu);
    connect(m_model, &ChatMsgViewModel::headMenu, this, &NewChatWidget::onHeadMenu);
    connect(m_model, &ChatMsgViewModel::fileUpload, this, &NewChatWidget::onFileUpload);
    connect(m_model, &ChatMsgViewModel::fileCancelUpload, this, &NewChatWidget::onFileCancelUpload);
    connect(m_model, &ChatMsgViewModel::fileDownload, this, &NewChatWidget::onFileDownload);
    connect(m_model, &ChatMsgViewModel::fileCancelDownload, this, &NewChatWidget::onFileCancelDownload);
    connect(m_model, &ChatMsgViewModel::fileReDownload, this, &NewChatWidget::onFileReDownload);
    connect(m_model, &ChatMsgViewModel::fileSaveToCloud, this, &NewChatWidget::onFileSaveToCloud);
    connect(m_model, &ChatMsgViewModel::fileOpen, this, &NewChatWidget::onFileOpen);
    connect(m_model, &ChatMsgViewModel::filePreview, this, &NewChatWidget::onFilePreview);
    connect(m_model, &ChatMsgViewModel::undoneEdit, this, &NewChatWidget::onUndoneEdit);

    // These signals concern the view's own tools, so they go to it directly, not through the page.
    connect(m_model, &ChatMsgViewModel::updateTopTool, m_view, &ChatMsgView::onUpdateTopTool);
    connect(m_model, &ChatMsgViewModel::updateNewTool, m_view, &ChatMsgView::onUpdateNewTool);
    connect(m_model, &ChatMsgViewModel::showMentions, m_view, &ChatMsgView::onUpdateMentionsTool);
    // Queued, as is the next one, so that the view reacts on a later turn and not in the middle of
    // the model's own work.
    connect(m_model, &ChatMsgViewModel::scrollDownProcessOver, m_view, &ChatMsgView::onScrollDownProcessOver,
            Qt::QueuedConnection);
    connect(m_model, &ChatMsgViewModel::userGuidanceMessageAppend, m_view, &ChatMsgView::onUserGuidanceMessageAppend,
            Qt::QueuedConnection);
    connect(m_view, &ChatMsgView::needAddTrackMessageToTop, this, &NewChatWidget::onNeedAddTrackMessageToTop);
}

void NewChatWidget::initAssistantMenu()
{
    m_assistantMenu = new AssistantMenuWidget(this);
    m_assistantMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_assistantMenuParent = new QWidget;
    m_assistantMenuParent->setObjectName(QStringLiteral("AssistantMenuParent"));
    // With the holder's bottom margin of 16 this makes 42 + 16 = 58, the value of
    // AssistantBarHeight. A change to either height has to be carried over to that constant, which
    // sizes the splitter pane.
    m_assistantMenuParent->setFixedHeight(42);
    m_assistantMenuParent->setStyleSheet(QStringLiteral(
        "QWidget#AssistantMenuParent{background: #FFFFFF;border-radius: 4px;border: 1px solid #E4E4E4;}"));

    // The separator and the button share one parent, so a single setVisible in showAssistantMenu
    // hides or shows them together.
    m_inputSwitch = new QWidget;
    auto *switchLayout = new QHBoxLayout(m_inputSwitch);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(16);
    auto *separator = new QWidget;
    separator->setFixedSize(1, 16);
    separator->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 25);"));
    auto *showTextInput = new QPushButton;
    showTextInput->setObjectName(QStringLiteral("showTextInputButton"));
    showTextInput->setFixedSize(22, 22);
    showTextInput->setStyleSheet(
        QStringLiteral("QPushButton{background-color: white; border: none; "
                       "image: url(':/chat/images/chat/AssistantExpandButtonIcon.svg');}"
                       "QPushButton:hover{image: url(':/chat/images/chat/AssistantExpandButtonHoverIcon.svg');}"));
    switchLayout->addWidget(separator);
    switchLayout->addWidget(showTextInput);
    // Two slots on one click, run in the order connected: the pane is switched first, then the
    // action is tracked. Keeping them apart lets the switch be used without being counted.
    connect(showTextInput, &QPushButton::clicked, this, &NewChatWidget::onShowSendTextEdit);
    connect(showTextInput, &QPushButton::clicked, this, &NewChatWidget::onTrackShowSendTextEditMenu);

    auto *barLayout = bareLayout<QHBoxLayout>(m_assistantMenuParent);
    barLayout->addWidget(m_assistantMenu);
    barLayout->addWidget(m_inputSwitch);
    barLayout->addSpacing(16);

    m_assistantMenuHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(m_assistantMenuHolder);
    holderLayout->setContentsMargins(16, 0, 16, 16);
    holderLayout->setSpacing(0);
    holderLayout->addWidget(m_assistantMenuParent);
    // Hidden until showAssistantMenu brings it up, for an assistant conversation or on request
    // from the composer.
    m_assistantMenuHolder->hide();
}

void NewChatWidget::initSendWidget()
{
    m_sendWidget = new ChatSendWidget(this);
    connect(m_sendWidget, &ChatSendWidget::forbitTempClassTip, this, &NewChatWidget::showTempClassTip);
    connect(m_sendWidget, &ChatSendWidget::hideSendWidget, this, &NewChatWidget::onShowAssistantMenu);
    connect(m_sendWidget, &ChatSendWidget::hideSendWidget, this, &NewChatWidget::onTrackShowAssistantMenu);

    m_sendHolder = new QWidget;
    auto *layout = new QVBoxLayout(m_sendHolder);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(m_sendWidget);
}

void NewChatWidget::initMultiSelect()
{
    m_multiSelectHolder = new QWidget;
    m_multiSelectHolder->setObjectName(QStringLiteral("MultiSelectWidget"));
    m_multiSelectHolder->setStyleSheet(
        QStringLiteral("QWidget#MultiSelectWidget{background: #F5F5F5; border-top: 1px solid #EAEAEA;}"));
    m_multiSelectHolder->hide();
    auto *bar = new MultiSelectWidget;
    bareLayout<QVBoxLayout>(m_multiSelectHolder)->addWidget(bar);
    // The bar reports clicks and knows nothing of messages; what is ticked, and what a batch does
    // with it, is decided on this page.
    connect(bar, &MultiSelectWidget::closeSelectWidget, this, &NewChatWidget::onCloseSelectWidget);
    connect(bar, &MultiSelectWidget::batchForward, this, &NewChatWidget::onBatchForward);
    connect(bar, &MultiSelectWidget::batchSaveAs, this, &NewChatWidget::onBatchSaveAs);
    connect(bar, &MultiSelectWidget::batchSaveTocloud, this, &NewChatWidget::onBatchSaveToCloud);
}

void NewChatWidget::connectEngines()
{
    auto *chat = ChatEngine::instance();
    // A message undone and one shielded have the same effect here, the loss of its tick, so both
    // signals share a slot.
    connect(chat, &ChatEngine::undoChatMsg, this, &NewChatWidget::onUndoOrSheildingChatMsg);
    connect(chat, &ChatEngine::shieldingChatMsg, this, &NewChatWidget::onUndoOrSheildingChatMsg);
    // Queued, so that a popup raised by a transfer's end does not appear from inside the engine's
    // emit.
    connect(
        chat, &ChatEngine::updateTransferStatus, this,
        [this](const ChatMsgPtr &msg, int status) { onTransferStatus(msg, status); }, Qt::QueuedConnection);
    connect(ContactsEngine::instance(), &ContactsEngine::signalDelCluster, this, &NewChatWidget::onChangedCluster);
}

// ---- What the pages call ----

void NewChatWidget::chatWith(const ClusterID &id, bool openTempClass, bool markRead)
{
    // Set before the rest, because showAssistantMenu below reads it to fetch the menu of the new
    // conversation.
    m_clusterId = id;
    // The rows follow on the next turn, after everything below; an open conversation with the
    // same id is not loaded again.
    QMetaObject::invokeMethod(
        this, [this, id, markRead]() { m_model->chatWith(id, false, markRead); }, Qt::QueuedConnection);
    // The model learns the new id now, though its rows are loaded on a later turn. The posted call
    // captures its arguments by value, since this function will have returned by then.
    m_model->setClusterID(id);
    m_sendWidget->setCluster(id, openTempClass);
    const bool noComposer = id.type() == ClusterType::Questionnaire || id.type() == ClusterType::Assistant;
    // Questionnaire and assistant conversations have no composer. The same test stands in
    // onCloseSelectWidget, and the two must agree, or closing the multi-select bar would bring up
    // a composer that the switch had hidden.
    m_sendHolder->setVisible(!noComposer);
    // This page's multi-select ends with the switch; another page's goes on.
    if (m_model->isMultiSelecting())
        endMultiSelect();
    m_multiSelectHolder->hide();
    // Ticks are keyed by message id without the conversation, so none may be carried over into the
    // next one.
    m_selectedMsgs.clear();
    if (id.type() == ClusterType::Assistant) {
        // False leaves out the button back to the composer, as this kind of conversation has none
        // to go back to.
        showAssistantMenu(false);
    } else {
        m_assistantMenuHolder->hide();
        // Undoes what showAssistantMenu did to the divider, in case the page comes from an
        // assistant conversation or had its menu bar showing.
        m_splitter->handle(1)->setEnabled(true);
    }
    m_view->setClusterID(id);
}

void NewChatWidget::activateInput(bool checkDraft)
{
    m_sendWidget->activateInput(checkDraft);
}

void NewChatWidget::openTempClassIfVisible()
{
    m_sendWidget->openTempClassIfVisible();
}

void NewChatWidget::refreshSendState()
{
    m_sendWidget->refreshState();
}

QTextDocumentFragment NewChatWidget::draft() const
{
    return m_sendWidget->draftFragment();
}

void NewChatWidget::setDraft(const QTextDocumentFragment &fragment)
{
    m_sendWidget->restoreDraft(fragment);
}

void NewChatWidget::setDetached(bool detached)
{
    m_sendWidget->setDetached(detached);
}

void NewChatWidget::setActiveItem(int index)
{
    m_view->setActiveItem(index);
}

void NewChatWidget::updateToolsPosition()
{
    m_view->updateToolsPosition();
}

bool NewChatWidget::isConversationInvalid() const
{
    return m_context->isConversationInvalid();
}

// ---- The temporary-classroom tip ----

void NewChatWidget::showTempClassTip(bool show)
{
    // Created at the first call, so resizeEvent has to allow for a page that has no tip yet.
    if (!m_tempClassTip)
        m_tempClassTip = new TempClassTip(this);
    if (!show) {
        m_tempClassTip->hide();
        return;
    }
    const int y = height() - m_sendWidget->height() - m_tempClassTip->height() - 10;
    // The composer's x() is relative to its holder, which spans the page, so it also holds in page
    // coordinates. The right edges line up: with a composer at 16, 668 wide, and a tip of 200, x
    // is 484 and both end at 684.
    const int x = m_sendWidget->x() + m_sendWidget->width() - m_tempClassTip->width();
    m_tempClassTip->showAt(QPoint(x, y));
}

void NewChatWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    qInfo() << "chat page resized, composer pane height" << m_sendWidget->parentWidget()->height();
    // The tip was placed for the old size. It is hidden, not moved, and the next showTempClassTip
    // works out a new place.
    if (m_tempClassTip && m_tempClassTip->isVisible())
        m_tempClassTip->hideNow();
}

// ---- Drops go to the composer ----

void NewChatWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the drop only if the drag was accepted here, so the composer is asked first
    // whether it can use the data.
    if (!isConversationInvalid() && m_sendWidget->canInsertFromMimeData(event->mimeData()))
        event->acceptProposedAction();
}

void NewChatWidget::dropEvent(QDropEvent *event)
{
    // Checked again, because the conversation may have become invalid while the drag was under
    // way.
    if (!isConversationInvalid())
        m_sendWidget->insertFromMimeData(event->mimeData());
}

// ---- The assistant menu bar ----

void NewChatWidget::showAssistantMenu(bool showInputSwitch)
{
    // The account's menu as the engine holds it now.
    m_assistantMenu->setMenuInfo(ContactsEngine::instance()->assistantMenu(m_clusterId));
    m_sendHolder->hide();
    m_assistantMenuHolder->show();
    // The bar gets its fixed height and the messages the rest: a splitter of 700 is divided into
    // 642 and 58.
    m_splitter->setSizes({m_splitter->height() - AssistantBarHeight, AssistantBarHeight});
    // The switch back to the composer is offered when the composer asked for the bar, not when
    // chatWith opened an assistant conversation.
    m_inputSwitch->setVisible(showInputSwitch);
    m_assistantMenu->update();
    // The divider stays put while the menu bar shows.
    m_splitter->handle(1)->setEnabled(false);
}

void NewChatWidget::onShowAssistantMenu()
{
    showAssistantMenu(true);
    // The mode is recorded here and in onShowSendTextEdit, not in showAssistantMenu, because
    // chatWith calls that one too and opening a conversation must not count as the user's choice.
    setAIbotMode(AssistantInputModes::MenuBar);
}

void NewChatWidget::onTrackShowAssistantMenu()
{
    AssistantMenuWidget::trackOfficialAccount(QString::fromUtf8("显示菜单栏"));
}

void NewChatWidget::onShowSendTextEdit()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    // Read before the panes change. Once the message pane shrinks, the bar's maximum can grow
    // while its value stays, and a list that stood at its end would no longer look so.
    const bool atBottom = bar->value() == bar->maximum();
    m_sendHolder->show();
    m_assistantMenuHolder->hide();
    m_splitter->setSizes({MessagePaneHeight, SendPaneHeight});
    m_splitter->handle(1)->setEnabled(true);
    // The message pane shrank: the newest message stays in sight.
    if (atBottom)
        bar->setValue(bar->maximum());
    setAIbotMode(AssistantInputModes::Composer);
}

void NewChatWidget::onTrackShowSendTextEditMenu()
{
    AssistantMenuWidget::trackOfficialAccount(QString::fromUtf8("显示对话框"));
}

void NewChatWidget::onShowNone()
{
    m_sendHolder->hide();
    m_assistantMenuHolder->hide();
    m_splitter->setSizes({m_splitter->height(), 0});
}

void NewChatWidget::setAIbotMode(int mode)
{
    // Stored with the uid of the signed-in user, so the choice goes with the account and not with
    // the page.
    m_aiBotModes.set(CoreEngine::instance()->myUid(), mode);
}

void NewChatWidget::onViewAssistantDetails(QModelIndex index)
{
    // Only the assistant's own conversation opens a card's page: a card forwarded elsewhere
    // stays a card.
    ChatMessageItem *item = clickedItem(index);
    if (!item || m_clusterId.type() != ClusterType::Assistant || !qobject_cast<ChatMessageAssistantItem *>(item))
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    // A card that is not in the Sent state opens nothing.
    if (!msg || msg->sentStatus() != ChatMsg::Sent)
        return;
    const QString link = msg->decodeFromContent(QStringLiteral("linkUrl")).toString();
    const QString title = msg->decodeFromContent(QStringLiteral("title")).toString();
    // The log gets the link's length, not the link itself.
    qInfo() << "assistant details of message" << msg->msgID() << "link length" << link.size();
    auto *bus = ImSignalObject::instance();
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, true, link, title);
}

// ---- Multi-select ----

void NewChatWidget::onMenuActionSelect()
{
    ChatMessageItem *item = menuItem();
    // Only a message already sent can start a selection, and not in a conversation that has become
    // invalid.
    if (!item || isConversationInvalid() || item->constChatMessage()->sentStatus() != ChatMsg::Sent)
        return;
    m_sendHolder->hide();
    m_multiSelectHolder->show();
    // The model records ticks only while its page multi-selects.
    setMultiSelecting(true);
    // The message whose menu was used becomes the first tick, through the same toggle as a click
    // on a row. It has to follow setMultiSelecting, or the model would not record it.
    onItemCheckStateChange(m_menuIndex);
    trackMessageOperation(item->constChatMessage(), QStringLiteral("多选"));
}

void NewChatWidget::onItemCheckStateChange(QModelIndex index)
{
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || isConversationInvalid())
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    Qt::CheckState state = Qt::Unchecked;
    // A toggle based on the item's present state: anything but Unchecked is taken off. This comes
    // before the limit is looked at, so with 50 ticked a message can still be unticked to make
    // room.
    if (item->checkState() != Qt::Unchecked) {
        m_selectedMsgs.erase(msg->msgID());
    } else if (m_selectedMsgs.size() < MaxSelectedMessages) {
        m_selectedMsgs.emplace(msg->msgID(), msg);
        state = Qt::Checked;
    } else {
        // The 51st tick is refused with a popup, and the return leaves the item, the model and the
        // selection as they were.
        SimpleMessagePopup::popupSimpleMessage(tr("ID_MsgSelect_MaxSelectTip").arg(MaxSelectedMessages), this,
                                               KivChat::TipPopupMs);
        return;
    }
    // The item and the model are both told, so that the row on screen and the model's record agree
    // with m_selectedMsgs.
    item->setItemCheckState(state);
    m_model->setMsgCheckState(msg, state);
}

void NewChatWidget::onCloseSelectWidget()
{
    // Ending the selection hides its bar, and the composer then takes the place back where the
    // conversation has one.
    endMultiSelect();
    const bool noComposer =
        m_clusterId.type() == ClusterType::Questionnaire || m_clusterId.type() == ClusterType::Assistant;
    m_sendHolder->setVisible(!noComposer);
}

void NewChatWidget::endMultiSelect()
{
    // The three records of a selection are cleared together: the messages, the model's check
    // states and the mode. The composer is left to the caller, because chatWith has by then set it
    // for the new conversation.
    m_selectedMsgs.clear();
    m_model->clearCheckState();
    setMultiSelecting(false);
    m_multiSelectHolder->hide();
}

void NewChatWidget::setMultiSelecting(bool selecting)
{
    m_model->setMultiSelecting(selecting);
    std::set<const NewChatWidget *> &pages = multiSelectingPages();
    // Inserting or erasing twice does no harm in a set, so callers need not know the present
    // state.
    if (selecting)
        pages.insert(this);
    else
        pages.erase(this);
    // The host gets the state of the pages together, not of this one: with pages A and B ticking,
    // A's end leaves B in the set and the state stays true.
    ImSignalObject::instance()->setMultiSelectingState(!pages.empty());
}

std::vector<ChatMsgPtr> NewChatWidget::selectedMessages() const
{
    // A separate list for the batch actions: a message recalled meanwhile leaves m_selectedMsgs
    // without disturbing the list being worked on. The order is that of the container, not the
    // order of ticking.
    std::vector<ChatMsgPtr> out;
    out.reserve(m_selectedMsgs.size());
    for (const auto &entry : m_selectedMsgs)
        out.push_back(entry.second);
    return out;
}

void NewChatWidget::onBatchForward()
{
    // The page may be destroyed while the batch action runs, so self is tested before the page is
    // touched again. A false result leaves the selection standing, and the user can try again or
    // choose another action. The two slots below follow the same pattern.
    const QPointer<NewChatWidget> self(this);
    if (m_batchActions->forward(selectedMessages()) && self)
        onCloseSelectWidget();
}

void NewChatWidget::onBatchSaveAs()
{
    const QPointer<NewChatWidget> self(this);
    if (m_batchActions->saveAs(selectedMessages()) && self)
        onCloseSelectWidget();
}

void NewChatWidget::onBatchSaveToCloud()
{
    const QPointer<NewChatWidget> self(this);
    if (m_batchActions->saveToCloud(selectedMessages()) && self)
        onCloseSelectWidget();
}

// ---- Engine changes ----

void NewChatWidget::onUndoOrSheildingChatMsg(ChatMsgPtr msgPtr)
{
    // The conversation is compared first, because the selection is keyed by message id alone and a
    // message elsewhere with the same id must not lose a tick here. Erasing an id that is not
    // ticked does nothing.
    if (msgPtr && msgPtr->clusterID() == m_clusterId)
        m_selectedMsgs.erase(msgPtr->msgID());
}

void NewChatWidget::onChangedCluster(std::vector<ClusterID> clusters)
{
    for (const ClusterID &id : clusters) {
        if (id != m_clusterId)
            continue;
        // Of the clusters reported, the open one matters, and then only a course whose
        // conversation is now invalid. Closing the bar also drops the ticks, so no batch action
        // can start from them.
        if (isConversationInvalid() && id.type() == ClusterType::Course)
            onCloseSelectWidget();
    }
}

void NewChatWidget::onTransferStatus(const ChatMsgPtr &msg, int status)
{
    // Concerns the row whose menu was opened last, so that a failure is told for the file the user
    // acted on and not for other transfers.
    const auto *item = m_menuIndex.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || !msg)
        return;
    const ChatMsgPtr &menuMsg = item->constChatMessage();
    // The row must still hold the message the menu was opened on, that message must be a file, and
    // the status must be about it. A finished or cancelled transfer is no failure and stays
    // silent.
    if (menuMsg->msgID() != m_menuMsgId || menuMsg->type() != ChatMsgType::File || msg->msgID() != m_menuMsgId
        || status == KivChat::EngineCodes::TransferDone || status == ChatEngine::TransferCancelled)
        return;
    // The row's model has told the user already (20777, a cloud error): once is enough.
    if (m_model->tellsTransferEnd(msg, status))
        return;
    // This status asks for a newer program, so the upgrade prompt takes the place of the popup
    // with an error text.
    if (status == KivChat::EngineCodes::UpgradeErrorNo) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalShowUpgrade(this, true, QString());
        return;
    }
    SimpleMessagePopup::popupSimpleMessage(WebProxyError::convertGeneralError(0, status), this, KivChat::TipPopupMs);
}

// ---- Actions of the rows' menus and bars ----

void NewChatWidget::onEditInfo()
{
    // The slots from here to onHeadMenu pass the call on. The behaviour is in the action objects;
    // the page is the common receiver of the model's signals.
    m_classroomActions->editInfo();
}

void NewChatWidget::onInvitation(int index)
{
    m_classroomActions->invitation(index);
}

void NewChatWidget::onVerify()
{
    m_classroomActions->verify();
}

void NewChatWidget::onLookInfo(QModelIndex index, bool isCardItem)
{
    m_memberActions->lookInfo(index, isCardItem);
}

void NewChatWidget::onEnterFreeMeeting(QModelIndex index)
{
    m_classroomActions->enterFreeMeeting(index);
}

void NewChatWidget::onViewNoticeDetails(QModelIndex index)
{
    m_noticeActions->viewDetails(itemAt(index));
}

void NewChatWidget::onRemindStudentNotice(QModelIndex index)
{
    m_noticeActions->remind(itemAt(index));
}

void NewChatWidget::onViewClusterHomepage(QModelIndex index)
{
    m_outsidePages->viewClusterHomepage(index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
}

void NewChatWidget::onFraudComplaints(QModelIndex index)
{
    m_outsidePages->fraudComplaints(index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
}

void NewChatWidget::onEnterMeeting(QModelIndex index)
{
    m_classroomActions->enterMeeting(index);
}

void NewChatWidget::onHeadMenu(QModelIndex index, QPoint pos)
{
    m_memberActions->showHeadMenu(index, pos);
}

// ---- Menu entries whose actions come with their own features ----

void NewChatWidget::onMenuOpenLinkInClassroom()
{
    m_classroomActions->openLinkInClassroom(menuItem());
}

void NewChatWidget::onMenuActionEnterMeeting()
{
    m_classroomActions->enterTrialMeeting(menuItem());
}

void NewChatWidget::onMenuActionDetail()
{
    m_memberActions->showDetails(menuItem());
}

void NewChatWidget::onMenuShareClusterNotice()
{
    ChatMessageItem *item = menuItem();
    // The role is checked when the entry is clicked, in addition to whatever the menu showed,
    // because it may have changed while the menu was open. The same holds for editing below.
    if (item && ClusterNoticeActions::isTeacherOf(m_clusterId))
        m_noticeActions->share(item->constChatMessage());
}

void NewChatWidget::onMenuEditClusterNotice()
{
    ChatMessageItem *item = menuItem();
    if (item && ClusterNoticeActions::isTeacherOf(m_clusterId))
        m_noticeActions->edit(item->constChatMessage());
}

void NewChatWidget::onMenuUndoClusterNotice()
{
    // Asked before the box is built, so that no question appears for a row that is gone or a user
    // who is not a teacher of this conversation.
    if (!menuItem() || !ClusterNoticeActions::isTeacherOf(m_clusterId))
        return;
    auto *box = ThemeMessageBox<1>::create(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                           tr("ID_Notice_RecallNoticeTip"), KivMessageBox::Yes | KivMessageBox::No,
                                           KivMessageBox::Yes);
    // The box deletes itself after closing, so the pointer must not be used once exec() has
    // returned.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The standard buttons keep their roles, and exec() still returns Yes or No; just the wording
    // is replaced.
    if (QPushButton *yes = box->button(KivMessageBox::Yes))
        yes->setText(tr("ID_Yes_Sure"));
    if (QPushButton *no = box->button(KivMessageBox::No))
        no->setText(tr("ID_No_Cancle"));
    // Rows may change or go while the box is open: the row is looked up again after it.
    if (box->exec() != KivMessageBox::Yes)
        return;
    ChatMessageItem *item = menuItem();
    if (!item)
        return;
    // Keeps the message itself alive for the steps below, whatever happens to its row.
    const ChatMsgPtr msg = item->constChatMessage();
    // Tracked ahead of the last check, so a confirmed attempt counts even if the withdrawal is
    // then refused.
    trackMessageOperation(msg, QStringLiteral("撤回"));
    // Tested after the box and not before it, because the answer may have changed while the
    // question stood open.
    if (!canShowUndo(msg))
        return;
    m_noticeActions->withdraw(msg, ClusterNoticeActions::Withdrawal::Recall);
}
