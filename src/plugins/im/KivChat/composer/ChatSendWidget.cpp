/*
 * Builds and runs the message composer: a toolbar, a rich-text editor and a send button over which
 * a blocking bar can lie. setCluster leads each switch of conversation, handing the id to the
 * mention models, the permission object and the temporary classroom before the rights and the
 * toolbar are worked out from it. Quotes and mentions live in the editor's document as pictures
 * carrying properties, a quote taking the first two positions (picture and line break), so many
 * cursor sums add or take 2. Code that changes the document itself sets m_placingObjects, which
 * keeps onEditorTextChanged from reading the change as typing.
 */
#include "ChatSendWidget.h"

#include "chatlist/ChatListModel.h" // upward on purpose: the detached composer writes its draft into the list
#include "common/ChatObjects.h"
#include "composer/ChatSendAttachments.h"
#include "composer/ChatDocumentSender.h"
#include "composer/ChatSendDocument.h"
#include "composer/ChatToolMenu.h"
#include "composer/ChatToolTracking.h"
#include "composer/ChatSendPermission.h"
#include "composer/ChatPublicClass.h"
#include "composer/ChatTempClassroom.h"
#include "common/ChatPictureFolder.h"
#include "composer/ChatScreenShotsProxy.h"
#include "composer/EmoteWidget.h"
#include "composer/MentionsItem.h"
#include "composer/MentionsModel.h"
#include "composer/MentionsSortFilterModel.h"
#include "composer/MentionsView.h"
#include "composer/MentionsWidget.h"
#include "messagelist/MessageQuote.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/BlankMessageTip.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmotionManager.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivPopupButton.h>
#include <KivWidgets/kivmessagebox>

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

// The mention query: an "@" and what follows it, up to these many characters.
constexpr int MentionQueryReach = 51;
// Checked after the text's white space is simplified, so the raw reach may be one longer: 51 typed
// characters ending in a space come down to 50 and still filter, 51 without any spare space do
// not.
constexpr int MentionQueryMax = 50;
// With more rows than this the pop-up stops growing and the list scrolls, which is why its width
// then gains a scroll bar.
constexpr int MentionRowsShown = 6;
// The least width of the pop-up; it holds even where the composer itself is narrower.
constexpr int MentionsWidth = 188;
// Height added to the rows for what surrounds the list inside the pop-up.
constexpr int MentionsChrome = 46;

const QString BlockingBarStyle = QStringLiteral(
    "QLabel{background: rgba(0, 0, 0, 0.1);; border-radius: 4px; border: 1px solid #D3D3D3; color: rgba(0, 0, 0, "
    "0.8); font-size: 12px;}");
const QString EditorStyle = QStringLiteral(
    "QTextEdit{background: #FFFFFF; border: none; color: #232323; font-size: 14px; selection-background-color: "
    "rgba(0, 146, 101, 0.2); selection-color: #232323;}");
const QString SendButtonStyle =
    QStringLiteral("QPushButton{background: #009265; border: none; border-radius: 4px; color: #FFFFFF; font-size: "
                   "12px;}QPushButton:hover{background: #0C8962;}QPushButton:pressed{background: "
                   "#00835A;}QPushButton:disabled{background: #D3D3D3;}");
const QString HideButtonStyle = QStringLiteral(
    "QPushButton{background: transparent; border: none; text-align: right; image-position: left; color: #666; "
    "font-size:12px; image: url(':/chat/images/chat/hide_send_widget.svg');}QPushButton:hover{image: "
    "url(':/chat/images/chat/hide_send_widget_hover.svg'); color: #6DCEA0;}QPushButton:pressed{image: "
    "url(':/chat/images/chat/hide_send_widget_pressed.svg'); color: #2BA76B;}QPushButton:disabled{image: "
    "url(':/chat/images/chat/hide_send_widget.svg'); color: #e1e1e1;}");

// A toolbar picture in its three states: "<Button>{...normal}<Button>:hover{...}<Button>:pressed{...}".
QString toolStyle(const char *button, const char *normal, const char *hover, const char *pressed)
{
    // One argument fills each place of its number, so the button's class is given once for three
    // rules. It must be a class the button derives from (QToolButton for a KivHoverButton,
    // QPushButton for a KivPopupButton), or none of the rules applies to it.
    return QStringLiteral("%1{background: transparent; border: none; image: url(':/chat/images/chat/%2');}"
                          "%1:hover{image: url(':/chat/images/chat/%3');}"
                          "%1:pressed{image: url(':/chat/images/chat/%4');}")
        .arg(QLatin1String(button), QLatin1String(normal), QLatin1String(hover), QLatin1String(pressed));
}

} // namespace

// ---- ChatSendWidget ----

bool ChatSendWidget::isTeachingConversation(ClusterType type)
{
    // Decides whether the composer shows the "@" button, see setCluster.
    return type == ClusterType::Course || type == ClusterType::Group;
}

// Null until the first composer is built; it has no parent, so the end of one composer does not
// take it from the others.
QTimer *ChatSendWidget::s_fileSendingTimer = nullptr;

// The order matters: m_permission exists before the body runs, initUi makes the editor that the
// later connections name, and the blocking bar is created after the toolbar and the editor because
// a later child is stacked above its earlier siblings.
ChatSendWidget::ChatSendWidget(QWidget *parent)
    : QWidget(parent)
    , m_permission(new ChatSendPermission(this))
    , m_unmuteRetryText(tr("ID_NewChat_PleaseUnmuteRetry"))
{
    if (!s_fileSendingTimer) {
        // Shared by every composer of the process, for as long as it runs.
        s_fileSendingTimer = new QTimer;
        s_fileSendingTimer->setSingleShot(true);
        // Its tip tells the seconds left: a coarse timer may run later than it says.
        s_fileSendingTimer->setTimerType(Qt::PreciseTimer);
    }
    // A subclass of QWidget does not paint the background and border of its style sheet without
    // this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumHeight(94);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("ChatSendWidget{background: #FFFFFF;border-radius: 4px;border: 1px solid #E4E4E4;}"));
    setMouseTracking(true);

    initUi();
    // Installed on the application, so eventFilter is called for the events of other widgets too,
    // not just the composer's own; it has to stay cheap and look at which object an event is for.
    QCoreApplication::instance()->installEventFilter(this);

    connect(KivSettings::instance(), &KivSettings::screenShotcutKeyChangeSignal, this,
            &ChatSendWidget::onScreenShotKeyChange);
    connect(ChatScreenShotsProxy::instance(), &ChatScreenShotsProxy::chatScreenShot, this,
            &ChatSendWidget::onScreenShotShortcut);
    auto *contacts = ContactsEngine::instance();
    connect(contacts, &ContactsEngine::updateClusterSetting, this, &ChatSendWidget::onUpdateClusterSetting);
    connect(contacts, &ContactsEngine::updateClusterMemberSetting, this, &ChatSendWidget::onUpdateClusterMemberSetting);
    // A conversation added, removed or changed leads to the same slot.
    connect(contacts, &ContactsEngine::signalAddCluster, this, &ChatSendWidget::onChangedCluster);
    connect(contacts, &ContactsEngine::signalDelCluster, this, &ChatSendWidget::onChangedCluster);
    connect(contacts, &ContactsEngine::updateClusterInfo, this, &ChatSendWidget::onChangedCluster);
    connect(ImSignalObject::instance(), &ImSignalObject::chatWith, this,
            [this](const ClusterID &id) { onBusChatWith(id); });

    // The names run from the model through the filter to the view. The view knows only the filter,
    // so a clicked index belongs to the filter and its row is not the row in m_mentionsModel.
    m_mentionsWidget = new MentionsWidget(this);
    m_mentionsModel = new MentionsModel(this);
    m_mentionsFilter = new MentionsSortFilterModel(this);
    m_mentionsFilter->setSourceModel(m_mentionsModel);
    MentionsView *view = m_mentionsWidget->view();
    view->setModel(m_mentionsFilter);
    view->setItemDelegate(new MentionsItem(this));
    m_mentionsWidget->hide();
    connect(view, &QAbstractItemView::clicked, this, &ChatSendWidget::onMentionClicked);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatSendWidget::onViewListScrollValueChanged);

    connect(m_textEdit, &QTextEdit::textChanged, this, &ChatSendWidget::onEditorTextChanged);
    if (QWindow *handle = window()->windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *) { onScreenChanged(); });
    auto *chat = ChatEngine::instance();
    // These come for messages of any conversation; the slot itself picks out the one that is
    // quoted here.
    connect(chat, &ChatEngine::undoChatMsg, this, &ChatSendWidget::onQuotedMessageChanged);
    connect(chat, &ChatEngine::shieldingChatMsg, this, &ChatSendWidget::onQuotedMessageChanged);

    initBlockingBar();
    connect(m_permission, &ChatSendPermission::countdownTicked, this, [this](qint64 secondsLeft) {
        // The text is set before the bar is shown, so it does not appear with the time of an
        // earlier tick.
        setUnmuteCountdownText(secondsLeft);
        showBar();
    });
    connect(m_permission, &ChatSendPermission::mayWriteAgain, this, &ChatSendWidget::openEditor);
    connect(m_permission, &ChatSendPermission::conversationResolved, this,
            [this](const ClusterID &id) {
                // The held send follows this signal and reads m_clusterID only when it runs, as
                // sendContactCards does. The resolved id has to be in place by then, or the send
                // would go to the conversation that was still pending.
                m_clusterID = id;
                m_tempClassroom->setCluster(id);
            });
    connect(m_permission, &ChatSendPermission::heldSendDropped, this, [this]() {
        // The waiting send is gone, so the note that its text was cleared by a switch has nothing
        // left to refer to.
        m_heldTextSwitchedOut = false;
        showTip(tr("ID_ChatSend_HeldSendDropped"));
    });
}

ChatSendWidget::~ChatSendWidget()
{
    // Taken off first, so that no event of the application reaches eventFilter while the rest of
    // the composer is being torn down.
    QCoreApplication::instance()->removeEventFilter(this);
    // The editor goes with the children, after this part of the composer: it reports to it no more.
    disconnect(m_textEdit, nullptr, this, nullptr);
    // The page of a detached window is gone with it: the composer keeps its own draft.
    if (m_detached)
        ChatListModel::instance()->setDraft(m_clusterID, draftFragment());
    // createEmoteWidget makes it without a parent, so it is not deleted with the composer's
    // children.
    if (m_emoteWidget)
        m_emoteWidget->deleteLater();
}

// Creates the buttons first, since the layouts and the two classroom helpers take them as
// arguments, then the editor and the send button, and connects them once they all exist. Which
// buttons a conversation shows is settled later, in setCluster.
void ChatSendWidget::initUi()
{
    // The tip is a text id that the callers only mark for translation; tr looks it up here.
    // Without one the button gets no tooltip.
    const auto popupButton = [this](const char *name, const char *tip, const QString &style) {
        auto *button = new KivPopupButton(this);
        button->setAccessibleName(QLatin1String(name));
        button->setFixedSize(22, 22);
        if (tip)
            button->setToolTip(tr(tip));
        button->setStyleSheet(style);
        return button;
    };
    // The small arrows beside the screenshot and file buttons pass neither name nor tip, hence the
    // two checks.
    const auto hoverButton = [this](const char *name, const char *tip, const QString &style, const QSize &size) {
        auto *button = new KivHoverButton(this);
        button->setIsSubtractShadow(true);
        if (name)
            button->setAccessibleName(QLatin1String(name));
        button->setFixedSize(size);
        if (tip)
            button->setToolTip(tr(tip));
        button->setStyleSheet(style);
        return button;
    };
    m_btnEmote = popupButton("btnemote", QT_TRID_NOOP("ID_emoji"),
                             toolStyle("QPushButton", "emoji_normal.svg", "emoji_hover.svg", "emoji_pressed.svg"));
    m_btnShot =
        hoverButton("btnshot", nullptr,
                    toolStyle("QToolButton", "shot_normal.svg", "shot_hover.svg", "shot_pressed.svg"), QSize(22, 22));
    m_btnShotMenu = hoverButton(
        nullptr, nullptr,
        toolStyle("QToolButton", "chat_up_arrow_normal.svg", "chat_up_arrow_hover.svg", "chat_up_arrow_pressed.svg"),
        QSize(8, 8));
    m_btnFile =
        hoverButton("btnFile", QT_TRID_NOOP("ID_ChatSend_SendFile"),
                    toolStyle("QToolButton", "file_normal.svg", "file_hover.svg", "file_pressed.svg"), QSize(22, 22));
    m_btnFileMenu = hoverButton(
        nullptr, nullptr,
        toolStyle("QToolButton", "chat_up_arrow_normal.svg", "chat_up_arrow_hover.svg", "chat_up_arrow_hover.svg"),
        QSize(8, 8));
    m_btnCard = popupButton("btnCard", QT_TRID_NOOP("ID_ChatMessageCard_Card"),
                            toolStyle("QPushButton", "card_normal.svg", "card_hover.svg", "card_pressed.svg"));
    m_btnMute = popupButton("btnMute", nullptr, QString());
    m_btnMute->setCursor(Qt::PointingHandCursor);
    m_btnMute->hide();
    m_btnAt = popupButton("btnAt", QT_TRID_NOOP("ID_ChatSend_AT"),
                          toolStyle("QPushButton", "chat_at_normal.svg", "chat_at_hover.svg", "chat_at_pressed.svg"));
    m_btnNotice = popupButton("btnNotice", QT_TRID_NOOP("ID_ChatSend_Notice"),
                              toolStyle("QPushButton", "notice_normal.svg", "notice_hover.svg", "notice_pressed.svg"));
    m_btnTempClass = new QPushButton(this);
    m_btnTempClass->setAccessibleName(QStringLiteral("btnTempClass"));
    m_btnTempClass->setFixedSize(22, 22);
    m_btnTempClass->setToolTip(tr("ID_ChatSend_procathedral"));
    // Both classroom helpers are given the same button, so it has to exist before either of them.
    m_tempClassroom = new ChatTempClassroom(this, m_btnTempClass);
    m_tempClassroom->updateTempClassForbidden();
    m_publicClass = new ChatPublicClass(this, m_btnTempClass);
    m_btnTempClass->installEventFilter(this);
    connect(m_btnTempClass, &QPushButton::clicked, this, &ChatSendWidget::onBtnTempClass);
    m_btnHide = new QPushButton(this);
    m_btnHide->setAccessibleName(QStringLiteral("btnHide"));
    m_btnHide->setFixedSize(22, 22);
    m_btnHide->setStyleSheet(HideButtonStyle);
    connect(m_btnHide, &QPushButton::clicked, this, &ChatSendWidget::onBtnHideSendWidget);

    auto *tools = new QHBoxLayout;
    // No common spacing: an arrow sits directly against its button, and the other gaps are added
    // one by one. These gaps stay when the button next to them is hidden.
    tools->setSpacing(0);
    tools->setContentsMargins(16, 10, 16, 5);
    tools->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tools->addWidget(m_btnEmote);
    tools->addSpacing(16);
    tools->addWidget(m_btnShot);
    tools->addWidget(m_btnShotMenu);
    tools->addSpacing(10);
    tools->addWidget(m_btnFile);
    tools->addWidget(m_btnFileMenu);
    tools->addSpacing(10);
    tools->addWidget(m_btnCard);
    tools->addSpacing(16);
    tools->addWidget(m_btnAt);
    tools->addSpacing(16);
    tools->addWidget(m_btnNotice);
    tools->addSpacing(16);
    tools->addWidget(m_btnMute);
    // The stretch takes the free width and so pushes the classroom and hide buttons to the right
    // edge.
    tools->addStretch();
    tools->addWidget(m_btnTempClass);
    tools->addWidget(m_btnHide);

    m_textEdit = new ChatTextEdit(this);
    // Hands over the function that names the folder, not a path worked out now.
    m_textEdit->setPictureFolder(&ChatPictureFolder::path);
    m_textEdit->setMinimumHeight(20);
    m_textEdit->setAcceptRichText(true);
    m_textEdit->setEmojiSize(EmoteManager::Normal);
    m_textEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    // An unbroken run, such as a long web address, is wrapped inside the word; with the horizontal
    // scroll bar off its end would otherwise be out of sight.
    m_textEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text's distance from the edges comes from the layout's 16 px margins alone.
    m_textEdit->document()->setDocumentMargin(0);
    m_textEdit->setStyleSheet(EditorStyle);
    auto *editor = new QHBoxLayout;
    editor->setSpacing(0);
    editor->setContentsMargins(16, 0, 16, 0);
    editor->addWidget(m_textEdit);

    m_btnSend = new QPushButton(tr("ID_Send"), this);
    m_btnSend->setAccessibleName(QStringLiteral("btnSend"));
    m_btnSend->setFixedSize(60, 24);
    m_btnSend->setStyleSheet(SendButtonStyle);
    auto *send = new QHBoxLayout;
    send->setSpacing(0);
    send->setContentsMargins(0, 0, 18, 10);
    send->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    send->addWidget(m_btnSend);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tools);
    layout->addLayout(editor);
    layout->addLayout(send);

    m_noticeRedDot = new RedDotLabel(this);
    m_noticeRedDot->setFixedSize(23, 16);
    // The dot is in no layout, its place is counted by hand. With the buttons before it shown, the
    // notice button starts at 16+22+16+22+8+10+22+8+10+22+16+22+16 = 210 and ends at 232, so the
    // dot at 223 covers its right part. A change to a width or gap before it means counting again.
    m_noticeRedDot->move(223, 5);
    m_noticeRedDot->raise();

    connect(m_btnEmote, &QPushButton::clicked, this, &ChatSendWidget::onBtnEmote);
    // Button and arrow share one slot, which tells them apart by the signal's sender.
    connect(m_btnShot, &KivHoverButton::hover, this, &ChatSendWidget::onBtnShot);
    connect(m_btnShotMenu, &KivHoverButton::hover, this, &ChatSendWidget::onBtnShot);
    connect(m_btnShot, &QToolButton::clicked, this, &ChatSendWidget::onBtnShotClicked);
    connect(m_btnFile, &KivHoverButton::hover, this, &ChatSendWidget::onBtnFile);
    connect(m_btnFileMenu, &KivHoverButton::hover, this, &ChatSendWidget::onBtnFile);
    connect(m_btnFile, &QToolButton::clicked, this, &ChatSendWidget::onBtnFileClicked);
    connect(m_btnMute, &QPushButton::clicked, this, &ChatSendWidget::onBtnMute);
    connect(m_btnCard, &QPushButton::clicked, this, &ChatSendWidget::onBtnCard);
    connect(m_btnAt, &QPushButton::clicked, this, &ChatSendWidget::onBtnAt);
    connect(m_btnNotice, &QPushButton::clicked, this, &ChatSendWidget::onBtnNotice);
    connect(m_btnSend, &QPushButton::clicked, this, &ChatSendWidget::onBtnSend);
    // The editor's own wish to send takes the same way as a click on the button, so both meet the
    // same checks.
    connect(m_textEdit, &ChatTextEdit::sendMessage, this, &ChatSendWidget::onBtnSend);
    connect(m_textEdit, &ChatTextEdit::fileOverstep, this, &ChatSendWidget::onImageOverstep);
    connect(m_textEdit, &ChatTextEdit::focusChanged, this, &ChatSendWidget::onFocusChanged);
    connect(m_textEdit, &ChatTextEdit::inputActived, this, &ChatSendWidget::onActived);

    updateTempClassButton();
    m_blankTip = BlankMessageTip::createInstance(this);
    m_blankTip->hide();
    // Called once by hand, because the signal of the settings comes only when the key changes.
    onScreenShotKeyChange();
}

// The bar belongs to no layout: it takes no room from the toolbar or the editor and lies over them
// when shown.
void ChatSendWidget::initBlockingBar()
{
    m_blockingBar = new SlientLabel(this);
    m_blockingBar->setAlignment(Qt::AlignCenter);
    m_blockingBar->setStyleSheet(BlockingBarStyle);
    m_blockingBar->hide();
}

// ---- The conversation ----

void ChatSendWidget::setCluster(const ClusterID &cid, bool openTempClass)
{
    // What waits to be sent into a conversation being resolved stays through the switch to it,
    // and only to it: text written for one conversation never shows in another.
    if (!m_permission->keepsTextFor(cid)) {
        // Noted before the text is cleared: a send is still waiting, and its text is about to
        // leave the editor because of this switch.
        if (m_permission->holdsSend() && !m_textEdit->isEmpty())
            m_heldTextSwitchedOut = true;
        // Clearing counts as a change of the text, so onEditorTextChanged runs, finds no "@" in
        // the empty line and closes an open mention pop-up.
        m_textEdit->clear();
    }
    // From here to the temporary classroom the new id is spread to everything that works by
    // conversation. This comes before updateSpeakPermission and updateTempClassButton, which would
    // otherwise judge the conversation just left.
    m_clusterID = cid;
    m_mentionsModel->setClusterID(cid);
    m_mentionsFilter->setClusterID(cid);
    m_permission->setCluster(cid);
    m_tempClassroom->setCluster(cid);
    updateSpeakPermission();
    updateTempClassButton();
    m_textEdit->setFocus();
    if (openTempClass)
        openTempClassIfVisible();

    // The toolbar by the kind of conversation has the last word.
    const ClusterType type = cid.type();
    // With an assistant the card, "@", screenshot, file and classroom buttons go, and the hide
    // button takes their side; in the other kinds it is the reverse, with "@" kept to courses and
    // groups.
    const bool assistant = type == ClusterType::Assistant;
    m_btnCard->setVisible(!assistant);
    m_btnAt->setVisible(isTeachingConversation(type));
    updateNoticeButton();
    m_btnTempClass->setVisible(!assistant);
    m_btnHide->setVisible(assistant);
    m_btnShot->setVisible(!assistant);
    m_btnShotMenu->setVisible(!assistant);
    m_btnFile->setVisible(!assistant);
    m_btnFileMenu->setVisible(!assistant);
    // Hiding the buttons is not enough, since pictures and files can also be pasted into the
    // editor.
    m_textEdit->setIsAllowImage(!assistant);
    m_textEdit->setIsAllowFile(!assistant);
}

// The blocking bar decides: while it is up, the editor and the send button are both disabled;
// otherwise both are enabled and the editor takes the focus. With checkActivation, text already in
// the editor counts as input.
void ChatSendWidget::activateInput(bool checkActivation)
{
    // isVisibleTo asks whether the bar would show if the composer did. isVisible would say no for
    // a composer on a hidden page and so enable an editor that is blocked.
    if (m_blockingBar->isVisibleTo(this)) {
        m_btnSend->setEnabled(false);
        m_textEdit->setEnabled(false);
        return;
    }
    // Enabled before it gets the focus, because a disabled widget does not take it.
    m_textEdit->setEnabled(true);
    m_textEdit->setFocus();
    m_btnSend->setEnabled(true);
    m_textEdit->ensureCursorVisible();
    if (checkActivation && !m_textEdit->isEmpty())
        onActived();
}

// As with the bar in activateInput, the button is judged relative to the composer, so this also
// works while the composer itself is not on screen yet.
void ChatSendWidget::openTempClassIfVisible()
{
    if (m_btnTempClass->isVisibleTo(this))
        onBtnTempClass();
}

// For changes within the same conversation: rights and classroom button are worked out again,
// while the part of the toolbar that follows from the conversation's type is left alone.
void ChatSendWidget::refreshState()
{
    updateSpeakPermission();
    updateTempClassButton();
}

void ChatSendWidget::insertMsgContent(const QString &content)
{
    // Text put back opens no mention pop-up, however many changes its emoji make of it.
    const QScopedValueRollback<bool> placing(m_placingObjects, true);
    // The cursor is moved behind a quote before the insertion. Text landing in front of it would
    // stay there, since onEditorTextChanged, which takes such text out, does nothing while
    // m_placingObjects is set.
    m_textEdit->setTextCursor(cursorAfterQuote());
    m_textEdit->insertMsgContent(content);
    m_textEdit->setFocus();
}

QTextDocumentFragment ChatSendWidget::draftFragment() const
{
    // An empty fragment stands for "no draft". The destructor passes it on as well, so an emptied
    // editor leaves an empty draft.
    if (!m_textEdit || m_textEdit->isEmpty())
        return QTextDocumentFragment();
    // The whole document with its formats, so a quote and mentions keep the properties that make
    // them more than pictures.
    return QTextDocumentFragment(m_textEdit->document());
}

void ChatSendWidget::restoreDraft(const QTextDocumentFragment &fragment)
{
    // Putting the draft in opens no mention pop-up.
    const QScopedValueRollback<bool> placing(m_placingObjects, true);
    // Its text goes in at the cursor, what was typed already kept whole; its quote goes first,
    // in place of any other.
    QTextDocument draft;
    // The draft is laid out in a document of its own first, so that its quote can be lifted out
    // there and the rest inserted without it.
    QTextCursor(&draft).insertFragment(fragment);
    const std::optional<QTextImageFormat> quote = ChatSendDocument::takeQuote(draft);
    QTextCursor cursor = cursorAfterQuote();
    cursor.insertFragment(QTextDocumentFragment(&draft));
    m_textEdit->setTextCursor(cursor);
    if (quote) {
        // The quote already in the editor gives way only if the draft brings one; otherwise it
        // stays.
        if (quotedMsgID() != 0)
            removeMessageQuote();
        // Read after an old quote was removed. The new picture and its line break put two
        // positions in front, so a cursor at 5 belongs at 7 afterwards.
        const int position = m_textEdit->textCursor().position();
        QTextCursor start(m_textEdit->document());
        start.insertImage(*quote);
        // The plain format keeps the picture's properties off the line break and off what is typed
        // after it.
        start.insertText(QStringLiteral("\n"), QTextCharFormat());
        setCursorPosition(position + 2);
    }
    if (m_detached)
        m_activated = false;
    // The draft's picture may have been drawn for another width or screen, and the fragment holds
    // only its name; this draws it again or gives the document its image.
    redrawQuote();
}

// Returns a changed copy of the editor's cursor; the editor itself does not move until the caller
// sets it. A cursor further back than the quote comes back as it is, selection included.
QTextCursor ChatSendWidget::cursorAfterQuote() const
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (quotedMsgID() != 0 && cursor.position() < 2) {
        cursor.clearSelection();
        // The picture is at position 0 and the line break at 1, so text starts at 2. If the user
        // has deleted the break, characterCount() is 2 (the picture and the closing paragraph
        // mark), the last valid position is 1, and the cursor goes there.
        cursor.setPosition(qMin(2, m_textEdit->document()->characterCount() - 1));
    }
    return cursor;
}

bool ChatSendWidget::canInsertFromMimeData(const QMimeData *source) const
{
    return m_textEdit->canInsertFromMimeData(source);
}

void ChatSendWidget::insertFromMimeData(const QMimeData *source)
{
    m_textEdit->insertFromMimeData(source);
}

int ChatSendWidget::cursorPosition() const
{
    return m_textEdit->textCursor().position();
}

// Any number is allowed: it is bound to the document, because QTextCursor refuses a position
// outside it and would stay where it was. The last valid position is characterCount() - 1, as the
// count includes the closing paragraph mark. A selection is dropped and the editor gets the focus.
void ChatSendWidget::setCursorPosition(int position)
{
    QTextCursor cursor = m_textEdit->textCursor();
    const int last = m_textEdit->document()->characterCount() - 1;
    cursor.setPosition(qBound(0, position, last));
    m_textEdit->setTextCursor(cursor);
    m_textEdit->setFocus();
}

// 0 means no quote. It is read from the document each time and kept nowhere else, so a quote the
// user deletes is gone here too with nothing to update.
quint64 ChatSendWidget::quotedMsgID() const
{
    return ChatSendDocument::quotedMsgID(*m_textEdit->document());
}

// ---- Quote and mention objects ----

void ChatSendWidget::mentionOne(const QString &name, quint64 uid, bool replaceQuery)
{
    // The spaces, the removal and the picture below are each a change of the text; unguarded,
    // onEditorTextChanged would answer them by opening the pop-up or moving the stored positions.
    const QScopedValueRollback<bool> placing(m_placingObjects, true);
    QTextDocument *document = m_textEdit->document();

    // A word directly followed by an "@" at the end of its line gets a space in between.
    static const QRegularExpression wordThenAt(QStringLiteral("[A-Za-z0-9]{1}@{1}$"));
    // Walks from the end of the document to its start, so a space put in never shifts the part
    // still to be searched.
    QTextCursor finder(document);
    finder.movePosition(QTextCursor::End);
    // Copies, because the spaces inserted below move the query while the members keep what the
    // last typing set.
    int atPosition = m_atPosition;
    int atCursorPosition = m_atCursorPosition;
    while (!finder.isNull() && !finder.atStart()) {
        finder = document->find(wordThenAt, finder, QTextDocument::FindBackward);
        if (finder.isNull() || !finder.charFormat().isCharFormat())
            break;
        const int space = finder.selectionStart() + 1;
        // Set to the start of the match before the space goes in, so that the next search goes on
        // in front of it.
        finder.setPosition(finder.selectionStart());
        QTextCursor spacer(document);
        spacer.setPosition(space);
        spacer.insertText(QStringLiteral(" "));
        // With "hi@" typed at the start, the "@" is at 2 and the cursor at 3. The match begins at
        // 1, the space goes in at 2, and the two become 3 and 4; the text removed below is then
        // just the "@", leaving "hi " before the mention.
        if (space <= atPosition)
            ++atPosition;
        if (space <= atCursorPosition)
            ++atCursorPosition;
    }

    // Fetched after the spaces went in, when the editor's cursor has moved along with them.
    QTextCursor cursor = m_textEdit->textCursor();
    // From a click in the pop-up: the "@" and the letters typed after it make way for the mention.
    // Without replaceQuery the mention goes in at the cursor and nothing typed is removed.
    if (replaceQuery) {
        const int last = document->characterCount() - 1;
        cursor.setPosition(qBound(0, atPosition, last));
        cursor.setPosition(qBound(0, atCursorPosition, last), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    const qreal r = KivUtils::screenDeviceRatio(this);
    // uid 0 mentions everyone, and the name passed in is then ignored in favour of the translated
    // word.
    const QString text = QStringLiteral("@%1  ").arg(uid != 0 ? name : tr("ID_all"));
    // Makes the style sheet's font take effect; before the editor has been polished, font() could
    // still give the default one.
    m_textEdit->ensurePolished();
    QFont font = m_textEdit->font();
    // pixelSize() is -1 for a font set in points; QFontInfo then tells the size really used.
    const int pixelSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Drawn in device pixels: the editor's 14 px at a ratio of 1.5 become 21, and the ratio passed
    // along with the image lets it be shown at its normal size.
    font.setPixelSize(int(pixelSize * r));
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and this format has no transparency, so it is filled
    // with the editor's own white.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(QColor(QStringLiteral("#202020")));
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // The picture says nothing to a program, so uid and text travel with it as properties of the
    // object.
    if (!KivChat::insertRenderedObject(cursor, image, r,
                                       {{ChatObjectProperty::KindProperty, int(ChatObjectKind::Mention)},
                                        {ChatObjectProperty::MentionUidProperty, qulonglong(uid)},
                                        {ChatObjectProperty::MentionTextProperty, text}}))
        return;
    m_mentionsWidget->hide();
    m_textEdit->setFocus();
}

// Puts the message's picture at the very start of the document, replacing an earlier quote, and in
// a course also mentions its author at the cursor. redrawQuote comes through here too and passes
// noMention, or each redraw would add another mention.
void ChatSendWidget::insertMessageQuote(ChatMsgPtr msg, bool noMention)
{
    if (!msg)
        return;
    // A quote names its message by server id, which a message not sent yet does not have yet.
    if (msg->sentStatus() != ChatMsg::Sent) {
        qInfo() << "no quote of a message not sent, local id" << msg->localID();
        return;
    }
    // Stays set through the call of mentionOne at the end: the rollback there puts back the value
    // it found, which is true.
    const QScopedValueRollback<bool> placing(m_placingObjects, true);
    if (quotedMsgID() != 0)
        removeMessageQuote();
    const qreal r = KivUtils::screenDeviceRatio(this);
    // Taken after an old quote was removed, so that the +2 below counts only the new picture and
    // its line break.
    const int position = m_textEdit->textCursor().position();
    // The lower bound keeps the width positive while the editor has not been laid out yet. The
    // pointer leads into the kept pictures and holds only until the next call of quotePicture.
    const QuotePicture *picture = quotePicture(msg, qMax(1, m_textEdit->width() - 10), r);
    if (!picture)
        return;
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    // The Quote kind is what onEditorTextChanged looks for in the first fragment; without it the
    // quote would be taken for text typed in front and removed.
    KivChat::insertPictureObject(cursor, picture->url, picture->image, r,
                                 {{ChatObjectProperty::KindProperty, int(ChatObjectKind::Quote)},
                                  {ChatObjectProperty::QuotedMsgIdProperty, qulonglong(msg->msgID())}});
    cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    setCursorPosition(position + 2);

    const quint64 talker = msg->talkerUID();
    auto *contacts = ContactsEngine::instance();
    // No mention outside a course, of oneself, or of someone whose account is logged out.
    if (noMention || m_clusterID.type() != ClusterType::Course || talker == CoreEngine::instance()->myUid()
        || contacts->isLoggedOutUser(talker))
        return;
    const std::map<quint64, QString> names =
        contacts->memberDisplayNames(m_clusterID, {talker}, std::nullopt, false, false, true, false, false);
    const auto found = names.find(talker);
    // Falls back to the name carried by the message if the members' list has none. Nothing was
    // typed to find this person, so there is no query to replace.
    mentionOne(found != names.end() && !found->second.isEmpty() ? found->second : msg->strTalker(), talker, false);
}

// Deletes the first two positions without looking at them: call it only after quotedMsgID() has
// given something other than 0, or it takes the user's own text. The cursor moves back with the
// text, from 7 to 5, and from 1 to 0.
void ChatSendWidget::removeMessageQuote()
{
    const int position = qMax(0, m_textEdit->textCursor().position() - 2);
    QTextCursor quote(m_textEdit->document());
    quote.setPosition(0);
    quote.setPosition(qMin(2, m_textEdit->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    quote.removeSelectedText();
    setCursorPosition(position);
}

// Brings the quote's picture in line with the message, the editor's width and the screen as they
// are now. It runs after a draft is restored, after a change of screen, and when the quoted
// message was withdrawn or blocked while the composer was hidden.
void ChatSendWidget::redrawQuote()
{
    const quint64 quoted = quotedMsgID();
    if (quoted == 0)
        return;
    ChatMsgPtr msg;
    if (!ChatEngine::instance()->getChatMsg(m_clusterID, quoted, msg) || !msg)
        return; // not stored: the block stays as it is
    // A block that shows its picture already stays as it is (a resize of the height alone, a
    // width seen before).
    if (msg->sentStatus() == ChatMsg::Sent) {
        const QuotePicture *picture =
            quotePicture(msg, qMax(1, m_textEdit->width() - 10), KivUtils::screenDeviceRatio(this));
        // charFormat() describes the character before the cursor, so the cursor has to stand at 1
        // to read the picture at 0.
        QTextCursor first(m_textEdit->document());
        first.movePosition(QTextCursor::NextCharacter);
        // The picture's name is its URL, and quotePicture returns the same URL as long as look,
        // width and ratio are unchanged; equal names therefore mean that nothing needs drawing.
        if (picture && first.charFormat().toImageFormat().name() == picture->url) {
            // A document emptied and given the block back (a draft) has lost its copy.
            m_textEdit->document()->addResource(QTextDocument::ImageResource, QUrl(picture->url), picture->image);
            return;
        }
    }
    insertMessageQuote(msg, true);
}

// Gives null if the picture could not be saved. Otherwise the pointer is valid only until the next
// call, which may reorder or drop entries.
const ChatSendWidget::QuotePicture *ChatSendWidget::quotePicture(const ChatMsgPtr &msg, int width, qreal ratio)
{
    // Drawn once per look of the message, width and ratio; a few are kept, so that a window
    // resized back and forth draws and saves nothing again, and files and the editor's copies
    // stay few however often it is resized.
    constexpr size_t Kept = 4;
    // The separator keeps neighbouring fields apart, so "ab" with "c" differs from "a" with "bc".
    // The three texts go in with one call, because a "%4" inside a message would be taken for a
    // placeholder by a further arg().
    const QString state = QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5")
                              .arg(int(msg->type()))
                              .arg(msg->isUndone())
                              .arg(msg->content(), msg->extra(), msg->strTalker());
    const QString key = QStringLiteral("%1/%2/%3/%4@%5")
                            .arg(msg->msgID())
                            .arg(qHash(state))
                            .arg(state.size())
                            .arg(width)
                            .arg(ratio);
    // A hit moves to the back, so the front is always the entry unused for longest and the first
    // to be dropped.
    for (auto it = m_quotePictures.begin(); it != m_quotePictures.end(); ++it) {
        if (it->key == key) {
            // The newest at the back.
            std::rotate(it, std::next(it), m_quotePictures.end());
            return &m_quotePictures.back();
        }
    }
    const QImage image = MessageQuote::createImage(msg, width, ratio);
    const QString url = KivChat::saveRenderedPicture(image);
    // Nothing is kept of a failed attempt, so the next call tries again.
    if (url.isEmpty())
        return nullptr;
    m_quotePictures.push_back({key, url, image});
    // The fifth picture pushes out the front one, both the editor's copy and the file on disk.
    while (m_quotePictures.size() > Kept) {
        const QUrl gone(m_quotePictures.front().url);
        // addResource replaces what is stored under the same URL, so the empty value lets go of
        // the image.
        m_textEdit->document()->addResource(QTextDocument::ImageResource, gone, QVariant());
        QFile::remove(gone.toLocalFile());
        m_quotePictures.pop_front();
    }
    return &m_quotePictures.back();
}

// ---- The editor's own changes ----

void ChatSendWidget::onEditorTextChanged()
{
    // The composer is changing the document itself; only what the user does goes on from here.
    if (m_placingObjects)
        return;
    QTextDocument *document = m_textEdit->document();

    // Nothing goes in front of the quote: what did is taken out again.
    if (quotedMsgID() != 0) {
        const QTextBlock first = document->begin();
        const QTextBlock::iterator fragment = first.isValid() ? first.begin() : QTextBlock::iterator();
        if (first.isValid() && !fragment.atEnd() && fragment.fragment().isValid()) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // A mention is a picture as well, so being an image is not enough: the kind has to be
            // Quote.
            if (!format.isImageFormat()
                || format.intProperty(ChatObjectProperty::KindProperty) != ChatObjectKind::Quote) {
                // Right after typing, the cursor stands behind what was typed: an "a" put before
                // the quote leaves it at 1, and 0 to 1 is removed. The removal changes the text
                // again, so this method runs once more inside itself and then finds the quote in
                // front.
                QTextCursor cursor = m_textEdit->textCursor();
                cursor.setPosition(0, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
        }
    }

    // The "@" nearest before the cursor, in its line, opens the mentions for what follows it.
    // No "@" further back can: its match ends at the next "@" at the latest. So one look in the
    // cursor's paragraph, whatever the draft holds.
    static const QRegularExpression query(QStringLiteral("@{1}[^@]{0,%1}").arg(MentionQueryReach));
    // Example: "hi @jo" in a paragraph starting at 10, with the cursor at its end, 16. The offset
    // is 6, the "@" is found at 3, the match ends at 6, and m_atPosition becomes 13.
    const int anchor = m_textEdit->textCursor().anchor();
    const QTextBlock block = document->findBlock(anchor);
    const int offset = anchor - block.position();
    const QString line = block.text();
    // Searches back from the character before the cursor. At offset 0 this would pass -1, which
    // lastIndexOf takes as the end of the line, and an "@" behind the cursor would be found.
    const int at = offset > 0 ? line.lastIndexOf(QLatin1Char('@'), offset - 1) : -1;
    if (at >= 0) {
        const QRegularExpressionMatch match = query.match(line, at, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchoredMatchOption);
        // The cursor has to be within the match. With 60 characters after an "@" at 0 the match
        // ends at 52 while the offset is 61, so the pop-up closes.
        if (match.hasMatch() && offset <= match.capturedEnd()) {
            // Kept for a later click in the pop-up: mentionOne replaces what lies between these
            // two positions.
            m_atCursorPosition = anchor;
            m_atPosition = block.position() + at;
            if (showMentions(anchor))
                return;
        }
    }
    // Reached whenever no query fits: no "@" before the cursor, too far from it, or showMentions
    // found nothing to offer.
    m_mentionsWidget->hide();
}

// Filters the names by the text between the "@" and anchor and places the pop-up. False means that
// there is nothing to show, and the caller then hides it; m_atPosition must be set before the
// call.
bool ChatSendWidget::showMentions(int anchor)
{
    QTextCursor range(m_textEdit->document());
    range.setPosition(m_atPosition + 1);
    range.setPosition(anchor, QTextCursor::KeepAnchor);
    // One run of plain text, or no query at all.
    QTextDocument scratch;
    QTextCursor(&scratch).insertFragment(range.selection());
    const QString typed = firstFragmentText(scratch.begin());
    // Only the first fragment is read, so a picture or a change of format within the range makes
    // it shorter than the distance and ends the query. An "@" alone passes, 0 being equal to 0. A
    // line separator is a soft break inside the paragraph, which a name does not cross.
    if (typed.length() != anchor - (m_atPosition + 1) || typed.contains(QChar::LineSeparator))
        return false;
    const QString text = typed.simplified();
    if (text.length() > MentionQueryMax)
        return false;
    m_mentionsFilter->setFilterText(text);
    // Counted after the filter is set, as it sizes the pop-up and tells whether anything matched.
    const int rows = m_mentionsFilter->rowCount();
    if (rows == 0)
        return false;
    MentionsView *view = m_mentionsWidget->view();
    view->setCurrentIndex(m_mentionsFilter->index(0, 0));
    // As wide as its longest name, within the composer's width.
    int widest = 0;
    for (int row = 0; row < rows; ++row)
        widest = qMax(widest, MentionsItem::widthFor(m_mentionsFilter->index(row, 0).data().toString(), view->font()));
    const int scrollBar = rows > MentionRowsShown ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const QMargins shadow = MentionsWidget::ShadowMargins;
    // In a composer 600 wide, a need of 240 gives 240 and one of 900 gives 600; in one of 150 the
    // result is 188. The inner qMax keeps the upper bound from falling below the lower one.
    const int width =
        qBound(MentionsWidth, shadow.left() + widest + scrollBar + shadow.right(), qMax(MentionsWidth, this->width()));
    // Nine rows of 30 px each show six: 6 * 30 + 46 = 226.
    m_mentionsWidget->setFixedSize(width, qMin(rows, MentionRowsShown) * view->sizeHintForRow(0) + MentionsChrome);
    // Its bottom on the top of the cursor's line, and not out past the composer's right edge.
    QPoint at = m_textEdit->viewport()->mapToGlobal(m_textEdit->cursorRect().topLeft());
    at.ry() -= m_mentionsWidget->height();
    // In screen coordinates: for a composer from 100 to 700 and a pop-up of 240, a cursor at 650
    // gives 460. The left edge is applied last and wins where the pop-up is wider than the
    // composer.
    at.rx() = qMax(mapToGlobal(QPoint(0, 0)).x(), qMin(at.x(), mapToGlobal(QPoint(this->width(), 0)).x() - width));
    m_mentionsWidget->move(at);
    m_mentionsWidget->show();
    view->scrollToTop();
    return true;
}

// Empty for an invalid or empty block and for one that starts with a picture or other object, so a
// caller cannot tell these apart by the result.
QString ChatSendWidget::firstFragmentText(const QTextBlock &block)
{
    if (!block.isValid() || block.begin().atEnd())
        return QString();
    const QTextFragment fragment = block.begin().fragment();
    const QTextCharFormat format = fragment.charFormat();
    if (!fragment.isValid() || format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
        return QString();
    return fragment.text();
}

void ChatSendWidget::onMentionClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The roles are read through the filter's index, which passes them on from the model's row;
    // true replaces the "@" and the letters typed so far.
    mentionOne(index.data(Qt::DisplayRole).toString(), index.data(MentionsModel::UidRole).toULongLong(), true);
}

void ChatSendWidget::onQuotedMessageChanged(const ChatMsgPtr &msg)
{
    const quint64 quoted = quotedMsgID();
    // Ids count per conversation: the same id elsewhere is another message.
    if (quoted == 0 || !msg || msg->msgID() != quoted || msg->clusterID() != m_clusterID)
        return;
    // A hidden composer opens no message box; the quote stays and is only drawn again.
    if (!isVisible()) {
        // Seen again, the block shows what became of its message.
        redrawQuote();
        return;
    }
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                    msg->isUndone() ? tr("ID_MsgReply_OriginalMsgRecalled")
                                                    : tr("ID_MsgReply_OriginalMsgBlocked"),
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
    // Unless the composer moved on while the box was open.
    if (quotedMsgID() == quoted && msg->clusterID() == m_clusterID)
        removeMessageQuote();
}

void ChatSendWidget::onScreenChanged()
{
    // The new screen may have another device ratio, which is part of quotePicture's key, so the
    // picture is then drawn afresh though the width is the same.
    redrawQuote();
}

void ChatSendWidget::onFocusChanged(bool isFocusIn)
{
    Q_UNUSED(isFocusIn)
}

// ---- Toolbar ----

void ChatSendWidget::onBtnEmote()
{
    trackToolClick(QStringLiteral("表情"));
    // Built at the first click and kept from then on. The connection is made in the same branch,
    // so later clicks do not add further ones.
    if (!m_emoteWidget) {
        createEmoteWidget();
        connect(EmotionManager::instance(), &EmotionManager::requestPackagesFinished, this,
                &ChatSendWidget::onEmotionPackagesReady, Qt::QueuedConnection);
    }
    // Centred over the button, its bottom 6 px below the button's top: the arrow points at it.
    const QPoint at = mapToGlobal(m_btnEmote->pos());
    // The button's position is relative to the composer, hence the mapping above. For a 400 px
    // wide panel and the 22 px button, x is the button's left - 200 + 11.
    m_emoteWidget->showAt(QPoint(at.x() - m_emoteWidget->width() / 2 + m_btnEmote->width() / 2,
                                 at.y() - m_emoteWidget->height() + 6));
}

void ChatSendWidget::createEmoteWidget()
{
    // Has no parent, which makes it a window of its own that can reach beyond the composer; the
    // destructor has to delete it.
    m_emoteWidget = new EmoteWidget;
    connect(m_emoteWidget, &EmoteWidget::selectedEmoji, this, &ChatSendWidget::onEmojiSelected);
    connect(m_emoteWidget, &EmoteWidget::selectedEmotion, this, &ChatSendWidget::onEmotionSelected);
}

void ChatSendWidget::onEmotionPackagesReady()
{
    if (m_emoteWidget)
        m_emoteWidget->loadEmotionPackages();
    else
        createEmoteWidget();
}

// Relies on sender() to learn whether the button or its arrow was entered, so it works only as a
// slot and not when called directly. Either way the menu belongs to m_btnShot.
void ChatSendWidget::onBtnShot(bool isHover)
{
    // The slots are named as text and looked up at run time; renaming one without changing it here
    // still compiles, but its entry does nothing.
    ChatToolMenu::hover(qobject_cast<KivHoverButton *>(sender()), m_btnShot, isHover, 27, this,
                        {QT_TRID_NOOP("ID_Chat_Screenshot"), SLOT(onMenuShot())},
                        {QT_TRID_NOOP("ID_ScreenshotHide_Window"), SLOT(onMenuShotWithHide())});
}

void ChatSendWidget::onBtnFile(bool isHover)
{
    ChatToolMenu::hover(qobject_cast<KivHoverButton *>(sender()), m_btnFile, isHover, 32, this,
                        {QT_TRID_NOOP("ID_ChatSend_LocalFile"), SLOT(onLocalFile())},
                        {QT_TRID_NOOP("ID_ChatSend_CloudFile"), SLOT(onCloudFile())});
}

void ChatSendWidget::onBtnShotClicked()
{
    ChatToolMenu::drop(m_btnShot);
    onShot(false);
}

void ChatSendWidget::onBtnFileClicked()
{
    ChatToolMenu::drop(m_btnFile);
    // A click does the same as the menu's entry for a local file; the cloud is reached through the
    // menu only.
    onLocalFile();
}

void ChatSendWidget::onBtnCard()
{
    trackToolClick(QStringLiteral("名片"));
    std::vector<quint64> uids;
    // Without a choice nothing is sent or held.
    if (!ChatSendAttachments::pickContacts(this, uids))
        return;
    // Picking contacts 12 and 34 gives "cards 12,34". holdSend knows a repeated send by this text,
    // so a second click with the same choice is not held twice.
    QStringList key;
    for (const quint64 uid : uids)
        key << QString::number(uid);
    // The uids are copied into the function, because it may run long after this method has
    // returned. True means that the send now waits, and sending here as well would send the cards
    // twice.
    if (m_permission->holdSend(QStringLiteral("cards %1").arg(key.join(QLatin1Char(','))),
                               [this, uids]() { sendContactCards(uids); }))
        return;
    // Asked after the contacts were picked, since a mute may have begun while the dialog was open.
    if (m_permission->isSelfMuted(m_clusterID))
        warnMuted();
    else
        sendContactCards(uids);
    m_textEdit->setFocus();
    m_textEdit->ensureCursorVisible();
}

void ChatSendWidget::sendContactCards(const std::vector<quint64> &uids)
{
    // Reads m_clusterID at the moment of sending, so a held send goes to the conversation the
    // engine resolved.
    ChatSendAttachments::sendContactCards(m_clusterID, uids);
}

void ChatSendWidget::onBtnMute()
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    // Without a record of the conversation its present state is unknown, and the click does
    // nothing.
    if (info)
        ContactsEngine::instance()->switchClusterMute(m_clusterID, info->isMute());
}

void ChatSendWidget::warnMuted()
{
    ThemeMessageBox<1>::warning(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning), m_unmuteRetryText,
                                KivMessageBox::Ok, KivMessageBox::NoButton);
}
