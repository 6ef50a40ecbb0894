/*
 * Shows the window in which a teacher writes a notice or edits an existing one, and publishes it
 * to one or more classes. Changes to the text or the attachments decide whether the publish button
 * is enabled; a click checks class, role and attachments and then posts one request for the picked
 * classes together. The reply sends a chat message for each class that got a notice and closes the
 * window. m_selectedClusters carries the recipients from the picker through the request to the
 * reply, m_publishing blocks a second request meanwhile, and m_closeDirectly skips the question
 * about unsaved changes.
 */
#include "notices/CreateClusterNoticeWidget.h"

#include "common/BusyIndicator.h"
#include "common/ConversationName.h"
#include "common/PopupTimes.h"
#include "common/WindowPlacement.h"
#include "common/WindowButtonStyle.h"
#include "notices/ClusterNoticAttachManager.h"
#include "notices/ClusterNoticAttachToolBar.h"
#include "notices/ClusterNoticAttachWidget.h"
#include "notices/ClusterNoticeReply.h"
#include "notices/NoticeTextEdit.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivSwitchButton.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

// A new notice and an edited one are both posted to this path.
const QString CreateClusterNoticeWidget::PublishPath = QStringLiteral("/kivbase/api/class/notice/multiCreate");

namespace {

constexpr int HeaderHeight = 56;
constexpr int RowHeight = 47;
// The width in pixels that getReceivingClassText() fits the class names into, the count suffix
// included.
constexpr int NamesWidth = 290;
// The value of ClusterInfo::status that bars a class from getting a notice. With a single
// recipient the user is told; among several the class is left out of the request.
constexpr int Dissolved = 255;
constexpr int ToastMs = 2000;
constexpr int ClassDialogType = 5;

// The class names have the first colour while the sole recipient is the window's own class, and
// the second for any other choice.
const QString OwnClassColour = QStringLiteral("#8D9AA9");
const QString OtherClassColour = QStringLiteral("#019471");

QString labelStyle(const QString &colour)
{
    return QStringLiteral("QLabel{font-size:14px;font-weight:400;color:%1;background:transparent;}").arg(colour);
}

bool isChineseUi()
{
    return KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
}

// Yes/No in the window's words, Yes by default; true when the user said Yes.
bool askYes(QWidget *parent, const QString &text)
{
    auto *box = ThemeMessageBox<1>::create(parent, KivUtils::getMessageBoxTitle(QMessageBox::Warning), text,
                                           KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes, nullptr);
    // A free function has no tr(), so the context is named by hand; it must stay the class name
    // for the texts to be found among the window's translations.
    if (QAbstractButton *yes = box->button(KivMessageBox::Yes))
        yes->setText(QCoreApplication::translate("CreateClusterNoticeWidget", "ID_Yes_Sure"));
    if (QAbstractButton *no = box->button(KivMessageBox::No))
        no->setText(QCoreApplication::translate("CreateClusterNoticeWidget", "ID_No_Cancle"));
    // Any result other than Yes counts as a refusal, so closing the box without an answer keeps
    // the caller from going on.
    return box->exec() == KivMessageBox::Yes;
}

} // namespace

// Qt::Window makes this a window of its own even with a parent, which still owns it. contentId is
// put to use when isEdit is set: it names the notice to load.
CreateClusterNoticeWidget::CreateClusterNoticeWidget(bool isEdit, quint64 contentId, const ClusterID &clusterId,
                                                     QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_clusterId(clusterId)
    , m_isEdit(isEdit)
    , m_contentId(contentId)
{
    setObjectName(QStringLiteral("CreateClusterNoticeWidget"));
    setWindowTitle(isEdit ? tr("ID_Notice_EditNotice") : tr("ID_Notice_PublishNotice"));
    // The window's own class is the recipient until the user picks others. The 0 is a student
    // count that requestCreateClusterNotice() fills in later.
    m_selectedClusters.append({m_clusterId, 0});

    // The toolbar has to exist before initUi(), which raises it above the form in its last step.
    initToolbarWidget();
    initUi();

    // The request goes out after the form is built, as its reply writes straight into the editor,
    // the switches and the attachment list.
    if (m_isEdit) {
        showWaiting(tr("ID_Requesting"), this);
        requestClusterNoticeDetails();
    }

    // windowHandle() is null for a widget that has no native window yet, so the handle is created
    // before it is given to the manager.
    FramelessManager::createWindowHandle(this);
    FramelessManager::Options options;
    options.titleHeight = HeaderHeight;
    options.resizable = true;
    // The callback can be called after the toolbar is gone. The guarded pointer then reads null
    // and the point counts as outside the buttons.
    const QPointer<QWidget> toolbar(m_toolbarWidget);
    options.isOnButtons = [toolbar](const QPoint &pos) { return toolbar && toolbar->geometry().contains(pos); };
    FramelessManager::instance()->addWindow(windowHandle(), options);
}

CreateClusterNoticeWidget::~CreateClusterNoticeWidget() = default;

// ---- The form ----

void CreateClusterNoticeWidget::initToolbarWidget()
{
    // The toolbar belongs to no layout of the window: it floats over the header, and
    // placeToolbar() positions it.
    m_toolbarWidget = new QWidget(this);
    m_toolbarWidget->setObjectName(QStringLiteral("toolbarWidget"));
    m_toolbarWidget->setAttribute(Qt::WA_TranslucentBackground);
    // The width is the sum of the contents: three buttons of 30, two gaps of 2 and the closing
    // space of 14 make 108. A further button or another gap needs this number changed too.
    m_toolbarWidget->setFixedSize(108, 24);
    auto *layout = new QHBoxLayout(m_toolbarWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The close entry has a null slot because QWidget::close() returns bool and does not fit the
    // void member pointer. The loop connects it separately.
    struct Entry
    {
        const char *name;
        const char *tip;
        const char *icon;
        void (CreateClusterNoticeWidget::*slot)();
    };
    // QT_TR_NOOP just marks the tips for the translation tools; the actual lookup is the tr() call
    // in the loop.
    const Entry entries[] = {
        {"minButton", QT_TR_NOOP("ID_min"), "min", &QWidget::showMinimized},
        {"maxButton", QT_TR_NOOP("ID_max"), "max1", &CreateClusterNoticeWidget::onShowMaximized},
        {"closeButton", QT_TR_NOOP("ID_Close"), "close", nullptr},
    };
    for (const Entry &entry : entries) {
        auto *button = new QPushButton(m_toolbarWidget);
        button->setObjectName(QLatin1String(entry.name));
        button->setFixedSize(30, 24);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tr(entry.tip));
        button->setStyleSheet(KivChat::windowButtonStyle(QLatin1String(entry.icon)));
        if (entry.slot)
            connect(button, &QPushButton::clicked, this, entry.slot);
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
        layout->addWidget(button);
        // This button is remembered because its icon and tip change with the window state; see
        // updateMaxButton().
        if (qstrcmp(entry.name, "maxButton") == 0)
            m_maxButton = button;
    }
    layout->addSpacing(14);
}

void CreateClusterNoticeWidget::initUi()
{
    // An accepted close also deletes the window. Qt defers that deletion to the event loop, so a
    // method that calls closeDirectly() may still finish its own work.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(544, 637);
    QSize size(544, 637);
    if (const QScreen *screen = KivUtils::screen(geometry().center()))
        size = size.boundedTo(screen->size());
    resize(size);

    auto *header = new QWidget(this);
    header->setFixedHeight(HeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(28, 0, 0, 0);
    auto *title = new QLabel(m_isEdit ? tr("ID_Notice_EditNotice") : tr("ID_Notice_PublishNotice"), header);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setStyleSheet(QStringLiteral("QLabel{font-size:16px;color:#1C1F25;font-weight:500;}"));
    headerRow->addWidget(title);
    headerRow->addStretch();

    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#F0F0F0;"));

    m_noticeTextEdit = new NoticeTextEdit(true, this);
    m_noticeTextEdit->setObjectName(QStringLiteral("noticeTextEdit"));
    m_noticeTextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_noticeTextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The editor has no scroll bars of its own. adjustTextEditHeight() makes it as tall as its
    // text, and m_scrollArea scrolls text and attachments together.
    m_noticeTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noticeTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // adjustTextEditHeight() reads this margin back from the document when it measures the
    // placeholder, so it can be changed here alone.
    m_noticeTextEdit->document()->setDocumentMargin(20);
    // Pasted formatting is dropped on entry, in line with toPlainText(), which is what gets
    // compared and published.
    m_noticeTextEdit->setAcceptRichText(false);
    m_noticeTextEdit->setMaxLength(MaxTextLength);
    m_noticeTextEdit->setFocusPolicy(Qt::ClickFocus);
    m_noticeTextEdit->setStyleSheet(QStringLiteral(
        "QTextEdit{background:#F8F9FA;border:none;border-radius:8px;color:#1D1E22;font-size:15px;"
        "selection-background-color:#0078D7;selection-color:#FFFFFF;}"));
    QPalette palette = m_noticeTextEdit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x8D, 0x9A, 0xA9));
    m_noticeTextEdit->setPalette(palette);
    m_noticeTextEdit->setPlaceholderText(tr("ID_Cluster_Notice_PublishTip"));

    // The attachment list and its toolbar share this one manager, and the publish request takes
    // the attachments from it as JSON. The toolbar is made without a parent; the layout in
    // initEditArea() gives it one.
    m_attachManager = new ClusterNoticAttachManager(this);
    m_attachWidget = new ClusterNoticAttachWidget(m_attachManager, this);
    m_attachToolBar = new ClusterNoticAttachToolBar(m_attachManager, nullptr);
    if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false))
        m_attachToolBar->setSchoolId(info->schoolId);

    // The class row.
    auto *classRow = new QWidget(this);
    classRow->setObjectName(QStringLiteral("clusterSelectWidget"));
    classRow->setFixedHeight(RowHeight);
    classRow->setAttribute(Qt::WA_StyledBackground);
    classRow->setStyleSheet(QStringLiteral("#clusterSelectWidget{border-bottom:1px solid #EEEFEF;}"));
    auto *classLayout = new QHBoxLayout(classRow);
    classLayout->setContentsMargins(10, 0, 10, 0);
    auto *classLabel = new QLabel(classRow);
    classLabel->setObjectName(QStringLiteral("clusterSelectLabel"));
    classLabel->setStyleSheet(QStringLiteral("QLabel{font-size:14px;color:#38404A;}"));
    // A long translation is cut at 110 pixels so that it leaves room for the class names beside
    // it.
    classLabel->setText(classLabel->fontMetrics().elidedText(tr("ID_Cluster_Notice_ReceivingClass"), Qt::ElideRight, 110));
    m_clusterSelectBtn = new QPushButton(classRow);
    m_clusterSelectBtn->setObjectName(QStringLiteral("clusterSelectBtn"));
    m_clusterSelectBtn->setFixedHeight(RowHeight);
    m_clusterSelectBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clusterSelectBtn->setCursor(Qt::PointingHandCursor);
    m_clusterSelectBtn->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    auto *buttonLayout = new QHBoxLayout(m_clusterSelectBtn);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(4);
    m_clusterNameLabel = new QLabel(m_clusterSelectBtn);
    m_clusterNameLabel->setObjectName(QStringLiteral("clusterNameLabel"));
    m_clusterNameLabel->setFixedHeight(RowHeight);
    m_clusterNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_clusterNameLabel->setStyleSheet(labelStyle(OwnClassColour));
    auto *arrow = new QPushButton(m_clusterSelectBtn);
    arrow->setObjectName(QStringLiteral("rightArrowBtn"));
    arrow->setFixedSize(14, 14);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setIcon(QIcon(QStringLiteral(":/chat/images/chat/notice_arrow_right.svg")));
    arrow->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    buttonLayout->addWidget(m_clusterNameLabel, 1);
    buttonLayout->addWidget(arrow);
    classLayout->addWidget(classLabel);
    classLayout->addWidget(m_clusterSelectBtn, 1);
    // Clicks on the name label reach the button behind it, since a plain label ignores them. The
    // arrow is a button itself and takes its own clicks, hence the second connection to the same
    // slot.
    connect(m_clusterSelectBtn, &QPushButton::clicked, this, &CreateClusterNoticeWidget::onClickedClusterSelectBtn);
    connect(arrow, &QPushButton::clicked, this, &CreateClusterNoticeWidget::onClickedClusterSelectBtn);
    setClassLabel({m_clusterId});
    m_clusterNameLabel->setStyleSheet(labelStyle(OwnClassColour));

    // Both switches are created here and handed to switchRow(), which moves them into their rows.
    // Publishing and the details reply use them through these members.
    m_confirmSwitch = new KivSwitchButton(this);
    m_confirmSwitch->setObjectName(QStringLiteral("confirmSwitch"));
    m_stickSwitch = new KivSwitchButton(this);
    m_stickSwitch->setObjectName(QStringLiteral("stickSwitch"));

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 16, 24, 37);
    contentLayout->setSpacing(0);
    // initEditArea() puts the editor, the attachment list and the attachment toolbar into its
    // block, so all three must have been created above.
    contentLayout->addWidget(initEditArea(), 1);
    contentLayout->addSpacing(18);
    contentLayout->addWidget(classRow);
    contentLayout->addWidget(switchRow("confirmWidget", "confirmLabel", tr("ID_Notice_ConfirmReceived"), m_confirmSwitch));
    contentLayout->addWidget(switchRow("stickWidget", "stickLabel", tr("ID_Notice_StickNotice"), m_stickSwitch));
    contentLayout->addStretch();

    auto *publishBar = new QWidget(this);
    publishBar->setFixedHeight(HeaderHeight);
    auto *publishLayout = new QHBoxLayout(publishBar);
    publishLayout->setContentsMargins(0, 12, 24, 12);
    publishLayout->addStretch();
    m_publishBtn = new QPushButton(tr("ID_SummaryAfterClass_Release"), publishBar);
    m_publishBtn->setObjectName(QStringLiteral("IM_GreenBgWhiteText_Button"));
    m_publishBtn->setFixedHeight(32);
    m_publishBtn->setMinimumWidth(88);
    m_publishBtn->setCursor(Qt::PointingHandCursor);
    GlobalStyle::getInstance()->applyCurrentFontSize(m_publishBtn, 14, QFont::Normal);
    // Nothing can be published from an empty form; updatePublishBtnEnabled() turns the button on
    // once there is something to send.
    m_publishBtn->setEnabled(false);
    publishLayout->addWidget(m_publishBtn);
    connect(m_publishBtn, &QPushButton::clicked, this, &CreateClusterNoticeWidget::onClickedPublichBtn);

    m_mainWidget = new QWidget(this);
    auto *mainLayout = new QVBoxLayout(m_mainWidget);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(header);
    mainLayout->addWidget(line);
    mainLayout->addWidget(content, 1);
    mainLayout->addWidget(publishBar);

    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralwidget"));
    m_centralWidget->setAttribute(Qt::WA_StyledBackground);
    m_centralWidget->setStyleSheet(QStringLiteral("#centralwidget{background:#FFFFFF;}"));
    auto *centralLayout = new QVBoxLayout(m_centralWidget);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(m_mainWidget);
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_centralWidget);

    // The signals are connected last, because their handlers use the publish button, the editor
    // and the scroll area, which all exist by now.
    listenToAttachments(true);
    connect(m_noticeTextEdit, &QTextEdit::textChanged, this, &CreateClusterNoticeWidget::onTextChanged);
    // The toolbar was created first and later siblings stack above it. Without this the central
    // widget would cover the window buttons and take their clicks.
    m_toolbarWidget->raise();
}

// Builds one labelled row and takes over the given switch as its child. The row's name also serves
// as the style selector, which keeps the bottom line on the row itself and off the label and the
// switch; each row therefore needs its own name.
QWidget *CreateClusterNoticeWidget::switchRow(const char *name, const char *labelName, const QString &text,
                                              KivSwitchButton *toggle)
{
    auto *row = new QWidget(this);
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(RowHeight);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#%1{border-bottom:1px solid #EEEFEF;}").arg(QLatin1String(name)));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    auto *label = new QLabel(text, row);
    label->setObjectName(QLatin1String(labelName));
    label->setStyleSheet(QStringLiteral("QLabel{font-size:14px;color:#38404A;}"));
    toggle->setParent(row);
    toggle->setFixedSize(30, 18);
    toggle->setChecked(false, false);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(toggle);
    return row;
}

// Joins the editor and the attachments into one scrolling column, with the attachment toolbar
// fixed beneath it. The toolbar is outside the scroll area so that it stays in reach however long
// the text gets.
QWidget *CreateClusterNoticeWidget::initEditArea()
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("attachWidget"));
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#attachWidget{background:#F8F9FA;border-radius:8px;}"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_scrollArea = new QScrollArea(block);
    m_scrollArea->setObjectName(QStringLiteral("noticeScrollArea"));
    GlobalStyle::getInstance()->applyCurrentStyle(m_scrollArea, QStringLiteral("QScrollArea_TransBgAndNoneBorder"), true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    auto *column = new QWidget(m_scrollArea);
    column->setObjectName(QStringLiteral("noticeColumn"));
    column->setAttribute(Qt::WA_StyledBackground);
    column->setStyleSheet(QStringLiteral("#noticeColumn{background:transparent;}"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(m_noticeTextEdit);
    m_attachRow = new QWidget(column);
    m_attachRow->setObjectName(QStringLiteral("attachRow"));
    auto *rowLayout = new QHBoxLayout(m_attachRow);
    rowLayout->setContentsMargins(20, 0, 0, 0);
    m_attachWidget->setParent(m_attachRow);
    m_attachWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rowLayout->addWidget(m_attachWidget);
    // The row also covers the empty space under a short text. The filter lets a click there put
    // the cursor into the editor, as if the editor reached that far.
    m_attachRow->installEventFilter(this);
    // The stretch gives the row the height the text leaves over, while the editor above keeps the
    // fixed height computed for it.
    columnLayout->addWidget(m_attachRow, 1);
    m_scrollArea->setWidget(column);

    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(m_attachToolBar);

    m_attachToolBar->setAttachWidget(m_attachWidget);
    connect(m_attachWidget, &ClusterNoticAttachWidget::previewItemError, this,
            &CreateClusterNoticeWidget::onPreviewItemError);
    connect(m_attachToolBar, &ClusterNoticAttachToolBar::selectFileError, this,
            &CreateClusterNoticeWidget::onSelectFileError);
    // Gives the editor a first height from the placeholder; showEvent() repeats this once the
    // layout has set the real width.
    adjustTextEditHeight();
    return block;
}

// Connects or disconnects the handlers that treat attachment signals as the user's work. Existing
// connections are dropped first, so calling it twice with true does not run a handler twice. It is
// switched off while a loaded notice fills the list.
void CreateClusterNoticeWidget::listenToAttachments(bool listen)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_attachConnections))
        disconnect(connection);
    m_attachConnections.clear();
    if (!listen)
        return;
    m_attachConnections << connect(m_attachManager, &ClusterNoticAttachManager::attachDataAdded, this,
                                   &CreateClusterNoticeWidget::updatePublishBtnState)
                        << connect(m_attachManager, &ClusterNoticAttachManager::attachDataRemoved, this,
                                   &CreateClusterNoticeWidget::updatePublishBtnState)
                        << connect(m_attachWidget, &ClusterNoticAttachWidget::signalSeekScrollValue, this,
                                   &CreateClusterNoticeWidget::onRecvSeekScrollValue);
}

void CreateClusterNoticeWidget::onTextChanged()
{
    updatePublishBtnEnabled();
    adjustTextEditHeight();
    // Lets the pending layout work run, so that the checks below see the geometry that follows
    // from the new height and not the old one.
    QCoreApplication::processEvents();
    if (m_noticeTextEdit && m_noticeTextEdit->verticalScrollBar()->isVisible()) {
        adjustTextEditHeight();
        QCoreApplication::processEvents();
        adjustTextEditHeight();
    }
}

void CreateClusterNoticeWidget::adjustTextEditHeight()
{
    if (!m_noticeTextEdit)
        return;
    // The document may have been laid out for another width than the editor has now, so the height
    // is estimated from the area. A document of 600 by 60 in an editor 400 wide gives 36000 / 400
    // = 90, plus 5 is 95. In an editor 900 wide it gives 40, less than the document's own 60, so
    // 60 plus 5 is used.
    QTextDocument *document = m_noticeTextEdit->document();
    const QSizeF size = document->size();
    // The lower bound of 1 keeps the division below from dividing by zero before the editor has a
    // width.
    const int editorWidth = qMax(1, m_noticeTextEdit->width());
    int height = int(int(size.width() * size.height()) * 1.0 / editorWidth);
    if (size.height() > height)
        height = int(size.height() + 5.0);
    else
        height += 5;
    // The placeholder is not part of the document, so the document's size says nothing about it.
    // It is measured with wrapping inside the margins: text 36 high plus two margins of 20 makes
    // 76, which the minimum of 80 then raises.
    if (m_noticeTextEdit->toPlainText().isEmpty()) {
        const int margin = int(document->documentMargin());
        const int width = int(int(size.width()) - 2 * margin);
        const QRect bounds = m_noticeTextEdit->fontMetrics().boundingRect(
            QRect(0, 0, qMax(1, width), 300), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            m_noticeTextEdit->placeholderText());
        const int placeholder = bounds.height() + 2 * margin;
        height = qMax(height, qMax(placeholder, 80));
    }
    m_noticeTextEdit->setFixedHeight(height);
}

void CreateClusterNoticeWidget::updatePublishBtnState()
{
    // The flag stays set even if the user undoes the change by hand, because the attachments are
    // not compared with the loaded ones.
    m_attachChanged = true;
    updatePublishBtnEnabled();
}

void CreateClusterNoticeWidget::updatePublishBtnEnabled()
{
    if (!m_publishBtn || !m_noticeTextEdit)
        return;
    // Both texts are trimmed, so added blanks or line ends at the edges do not count as a change.
    const QString current = m_noticeTextEdit->toPlainText().trimmed();
    const QString origin = m_originContent.trimmed();
    bool enabled = false;
    // An edit may be published after any change, removals included. A new notice needs text or at
    // least one attachment; with an attachment alone the button is enabled, but
    // onClickedPublichBtn() still asks for text.
    if (m_isEdit)
        enabled = current != origin || m_attachChanged;
    else
        enabled = (!current.isEmpty() && current != origin) || m_attachWidget->attachCount() > 0;
    m_publishBtn->setEnabled(enabled);
}

void CreateClusterNoticeWidget::onPreviewItemError(QString error, bool isToast)
{
    // The sender of the error picks the form: a toast that goes away by itself or a message box.
    // File selection errors take this same path.
    if (isToast)
        showToast(error);
    else
        showInformation(error);
}

void CreateClusterNoticeWidget::onSelectFileError(QString error, bool isToast)
{
    onPreviewItemError(error, isToast);
}

void CreateClusterNoticeWidget::onRecvSeekScrollValue(double value)
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    if (!bar->isVisible())
        return;
    // Value is a position within the attachment list, from 0 at its top to 1 at its bottom, and
    // the list ends the column. With a list 200 high in a column of 800, 0.25 leaves 150 below it;
    // 650 / 800 of a scroll range of 0 to 400 is 325.
    const int attachHeight = m_attachWidget->height();
    const int contentHeight = m_scrollArea->widget() ? m_scrollArea->widget()->height() : 0;
    if (contentHeight <= 0)
        return;
    const int below = int(attachHeight * (1.0 - value));
    const int target = int((contentHeight - below) * 1.0 / contentHeight * (bar->maximum() - bar->minimum())
                           + bar->minimum());
    bar->setValue(qBound(bar->minimum(), target, bar->maximum()));
}

// ---- Classes ----

QString CreateClusterNoticeWidget::getClusterNames(const QList<ClusterID> &ids)
{
    const QString separator = isChineseUi() ? tr("ID_LMS_ChineseComma") : QStringLiteral(", ");
    // Each class by the name the conversation list shows it by; no empty part between commas.
    QStringList names;
    for (const ClusterID &id : ids) {
        // A class without a local record is left out of the names, while setClassLabel() still
        // counts it in the number it passes on.
        if (!ContactsEngine::instance()->clusterInfo(id, false))
            continue;
        const QString name = KivChat::conversationName(id);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(separator);
}

QString CreateClusterNoticeWidget::getReceivingClassText(int count, const QString &names)
{
    // This font repeats the 14 pixels and normal weight of labelStyle(). If the two differ, the
    // names are cut too early or run past the label.
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    const QString elided = metrics.elidedText(names, Qt::ElideRight, NamesWidth);
    if (elided == names || count < 2)
        return elided;
    // The suffix is measured first and its width taken off the names, so the number of classes
    // stays readable. If the suffix is 60 wide, the names get 230 of the 290 pixels. A single
    // class is simply cut, without a number.
    const QString suffix = tr("ID_Cluster_Notice_RecvClassNum").arg(count);
    return metrics.elidedText(names, Qt::ElideRight, NamesWidth - metrics.horizontalAdvance(suffix)) + suffix;
}

void CreateClusterNoticeWidget::setClassLabel(const QList<ClusterID> &ids)
{
    m_clusterNameLabel->setText(getReceivingClassText(ids.size(), getClusterNames(ids)));
}

void CreateClusterNoticeWidget::onClickedClusterSelectBtn()
{
    ContactsSelectViewModel *picker = ContactsSelectViewModel::createContactsSelectTool(
        ContactsSelectViewModel::ClassSelectModel, QString(), nullptr, false);
    QWidget *pickerWidget = picker->getContactsSelectWidget();
    pickerWidget->setMinimumSize(688, 567);
    pickerWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picker->setMaxChecked(MaxClasses);
    // The present choice is passed in as checked, so the user changes the selection instead of
    // starting over.
    QList<ClusterID> checked;
    for (const Recipient &recipient : qAsConst(m_selectedClusters))
        checked.append(recipient.id);
    picker->setCheckedContacts(checked);

    auto *dialog = new KivCustomNormalDialog(true, ClassDialogType, this);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Window);
    dialog->setCenterWidget(pickerWidget, true);
    dialog->setTitleText(tr("ID_SelectClass"));
    // The OK and cancel buttons belong to the picker, so its signals have to end the dialog that
    // surrounds it.
    connect(picker, &ContactsSelectViewModel::okBtnClicked, dialog, &QDialog::accept);
    connect(picker, &ContactsSelectViewModel::cancelBtnClicked, dialog, &QDialog::reject);
    const int result = dialog->exec();
    // The choice is copied out before the dialog is deleted, since the dialog holds the picker's
    // widget.
    const QList<ClusterID> picked = result == QDialog::Accepted ? picker->getSelectedContacts() : QList<ClusterID>();
    delete dialog;
    // Cancelling leaves the recipients, the names and their colour as they were.
    if (result != QDialog::Accepted)
        return;
    const bool own = picked.size() == 1 && picked.first() == m_clusterId;
    m_clusterNameLabel->setStyleSheet(labelStyle(own ? OwnClassColour : OtherClassColour));
    setClassLabel(picked);
    // The list is rebuilt from scratch with counts of 0; the real counts are taken when the notice
    // is published, from the class records of that moment.
    m_selectedClusters.clear();
    for (const ClusterID &id : picked)
        m_selectedClusters.append({id, 0});
    qInfo() << "notice classes picked:" << picked.size();
}

// ---- Waiting, telling ----

void CreateClusterNoticeWidget::showWaiting(const QString &text, QWidget *parent)
{
    // Removes an earlier spinner and its timer first, so that at most one of each exists.
    hideWaiting();
    m_waitingSpinner = KivChat::createBusyIndicator(parent);
    m_waitingSpinner->setText(text, true);
    m_waitingSpinner->start();
    m_waitingTimer = new QTimer(this);
    // A watchdog that gives the window back if no reply comes. It removes just the spinner: the
    // request goes on, and m_publishing stays set until its reply arrives. The timer would repeat,
    // but hideWaiting() stops it the first time.
    m_waitingTimer->setInterval(m_waitingTimeoutMs);
    connect(m_waitingTimer, &QTimer::timeout, this, &CreateClusterNoticeWidget::hideWaiting);
    m_waitingTimer->start();
}

void CreateClusterNoticeWidget::hideWaiting()
{
    // May be called when nothing is shown. The timer is deleted later and not at once, because
    // this method also runs as the handler of that timer's own signal.
    if (m_waitingTimer) {
        m_waitingTimer->stop();
        m_waitingTimer->deleteLater();
        m_waitingTimer = nullptr;
    }
    if (m_waitingSpinner) {
        KivChat::dismissBusyIndicator(m_waitingSpinner);
        m_waitingSpinner = nullptr;
    }
}

void CreateClusterNoticeWidget::showToast(const QString &text)
{
    SimpleMessagePopup::popupSimpleMessage(text, this, ToastMs);
}

void CreateClusterNoticeWidget::showInformation(const QString &text)
{
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
}

// ---- The window ----

void CreateClusterNoticeWidget::onShowMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CreateClusterNoticeWidget::updateMaxButton(bool maximized)
{
    if (!m_maxButton)
        return;
    m_maxButton->setToolTip(maximized ? tr("ID_Restore") : tr("ID_max"));
    m_maxButton->setStyleSheet(KivChat::windowButtonStyle(maximized ? QStringLiteral("max2") : QStringLiteral("max1")));
    m_maxButton->update();
}

void CreateClusterNoticeWidget::placeToolbar()
{
    // Keeps the toolbar at the right edge and centred in the header: (56 - 24) / 2 puts it 16
    // pixels from the top. No layout does this, so each resize has to.
    m_toolbarWidget->move(width() - m_toolbarWidget->width(), (HeaderHeight - m_toolbarWidget->height()) / 2);
    m_toolbarWidget->raise();
}

bool CreateClusterNoticeWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and passed on, so the row still handles it in the usual way. An
    // editor that has the focus already is left alone.
    if (watched == m_attachRow && event->type() == QEvent::MouseButtonRelease && !m_noticeTextEdit->hasFocus())
        m_noticeTextEdit->setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}

void CreateClusterNoticeWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, so the height has to follow.
    adjustTextEditHeight();
    placeToolbar();
}

void CreateClusterNoticeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The editor accepts focus from clicks and not from the Tab key, so it is focused here to let
    // the user type at once.
    m_noticeTextEdit->setFocus();
    adjustTextEditHeight();
}

void CreateClusterNoticeWidget::changeEvent(QEvent *event)
{
    // The button follows the state event and not onShowMaximized(), because the window system can
    // also maximize or restore the window without a click on the button.
    if (event->type() == QEvent::WindowStateChange)
        updateMaxButton(windowState() == Qt::WindowMaximized);
    QWidget::changeEvent(event);
}

bool CreateClusterNoticeWidget::hasUnsavedChanges() const
{
    const QString current = m_noticeTextEdit->toPlainText().trimmed();
    if (current != m_originContent.trimmed())
        return true;
    // In a new notice, attachments that were added and all removed again leave nothing to lose. In
    // an edit an empty list can mean that the loaded ones were removed, which is a change.
    if (!m_attachChanged)
        return false;
    return m_attachWidget->attachCount() > 0 || m_isEdit;
}

void CreateClusterNoticeWidget::closeEvent(QCloseEvent *event)
{
    // With a kick type other than 0 the window closes without a question, even if the form holds
    // unsaved changes.
    const bool kicked = UserDeviceManager::instance()->getKickType() != 0;
    if (m_closeDirectly || kicked || !hasUnsavedChanges()) {
        hideWaiting();
        event->accept();
        return;
    }
    if (askYes(this, tr("ID_LMS_QUIT_WILL_DROP_MODIFIED"))) {
        hideWaiting();
        event->accept();
    } else {
        // The window stays open, and so does a spinner that is still showing, as its request has
        // not ended.
        event->ignore();
    }
}

void CreateClusterNoticeWidget::closeDirectly()
{
    // The flag has to be set before close(), which runs closeEvent() at once.
    m_closeDirectly = true;
    close();
}

// ---- Loading and publishing ----

ClusterID CreateClusterNoticeWidget::referenceClass() const
{
    // The class used for the checks before publishing and for the usage event: the recipient if
    // there is exactly one, else the class the window belongs to.
    return m_selectedClusters.size() == 1 ? m_selectedClusters.first().id : m_clusterId;
}

bool CreateClusterNoticeWidget::teaches(const ClusterInfo &info, quint64 me)
{
    // Requires a member record and a valid membership first; then the owner, a teacher or an
    // assistant teacher qualifies. A class owner whose record is missing is therefore refused as
    // well.
    const ClusterMemberInfoPtr member = info.getMember(me);
    if (!member || !info.isValid(me))
        return false;
    return info.ownerUID == me || member->lessonIdentity == ClusterMemberInfo::Teacher
        || member->lessonIdentity == ClusterMemberInfo::AssistantTeacher;
}

void CreateClusterNoticeWidget::requestClusterNoticeDetails()
{
    KivHttpManager::requestClusterNoticeDetails(
        QString::number(m_contentId), [this](HandlerParam reply) { onReplyClusterNoticeDetails(reply); },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void CreateClusterNoticeWidget::onReplyClusterNoticeDetails(HandlerParam pod)
{
    // The spinner goes before the reply is looked at, so no early return can leave it over the
    // window.
    hideWaiting();
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    ClusterNoticeReply::Details details;
    // An errno other than 1 or a reply without a class id is logged, and the form is not touched.
    if (reply.errorNo != 1 || !ClusterNoticeReply::readDetails(reply.data, &details)) {
        qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                                 .arg(KivHttpManager::ClusterNoticeDetailsPath)
                                 .arg(reply.errorNo)
                                 .arg(pod ? pod->errorString() : QString());
        return;
    }
    m_clusterId = ClusterID(details.classId, ClusterType::Course);
    // Set before the editor's text, because setPlainText() emits textChanged and the publish
    // button is then judged against this value. In the other order the loaded text would pass for
    // an edit.
    m_originContent = details.content;
    m_noticeTextEdit->setPlainText(details.content);
    m_confirmSwitch->setChecked(details.confirm, false);
    m_stickSwitch->setChecked(details.top, false);
    // Loading must not look like the user's work. With the handlers connected, the added
    // attachments would set m_attachChanged, which enables the button and makes closing ask about
    // unsaved changes.
    listenToAttachments(false);
    m_attachManager->clearAttachs();
    m_attachManager->loadJsonString(details.files, false);
    listenToAttachments(true);
    // The attachment signals were off during loading, so the button is brought up to date by hand.
    updatePublishBtnEnabled();
    qInfo() << "notice loaded for editing, content id:" << m_contentId << "class:" << details.classId
            << "text length:" << details.content.size() << "attachments:" << m_attachWidget->attachCount();
}

void CreateClusterNoticeWidget::onClickedPublichBtn()
{
    // The watchdog may have given the window back while the service still works on the first
    // request: its reply completes the notice, a second request would make another.
    if (m_publishing) {
        qInfo() << "notice publish already under way, click ignored";
        return;
    }
    // Text is required even when there are attachments, and blanks alone do not count as text.
    if (m_noticeTextEdit->toPlainText().trimmed().isEmpty()) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_Cluster_Notice_EnterTextTip"), this, KivChat::TipPopupMs);
        return;
    }
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(referenceClass(), false);
    if (!info) {
        qInfo() << "notice not published: class unknown" << referenceClass().toString();
        return;
    }
    // With one recipient the user learns the exact reason and the window closes. With several,
    // requestCreateClusterNotice() drops the unfit classes and goes on with the rest.
    if (m_selectedClusters.size() == 1) {
        const quint64 me = CoreEngine::instance()->myUid();
        if (info->status == Dissolved) {
            showInformation(tr("ID_ChatMessage_ClassIsDissolved"));
            closeDirectly();
            return;
        }
        // Tested apart from teaches(), which would also be false here: a missing record does not
        // show that the user lost the role, so no such message appears and the window stays open.
        if (!info->getMember(me)) {
            qInfo() << "notice not published: no member record in" << info->id.toString();
            return;
        }
        if (!teaches(*info, me)) {
            showInformation(tr("ID_ClusterNotice_NoLongerTeacher"));
            closeDirectly();
            return;
        }
    }
    QString error;
    if (!m_attachManager->isCheckCreate(error)) {
        showToast(error);
        return;
    }
    // The question comes after the checks, so the user is not asked to confirm something that
    // would be refused anyway.
    if (m_isEdit && !askYes(this, tr("ID_Notice_UpdateNoticeTip")))
        return;
    // The usage event and the request both read this copy, so they describe the same text.
    m_noticeContent = m_noticeTextEdit->toPlainText();
    // Runs before the request, so the event counts attempts to publish and not successes.
    trackPublish();
    // Shown before the request is built, because requestCreateClusterNotice() hides it again if no
    // class is left.
    showWaiting(tr("ID_Requesting"), this);
    requestCreateClusterNotice();
}

void CreateClusterNoticeWidget::trackPublish()
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(referenceClass(), false);
    const quint64 me = CoreEngine::instance()->myUid();
    const int links = m_attachWidget->linkCount();
    const int audio = m_attachWidget->audioCount();
    // The role is head teacher for the class owner and teacher for others, and the text is cut to
    // 200 characters. fileCount() takes in links and recordings, so documents are what remains: 6
    // files with 2 links and 1 recording leave 3.
    const QMap<QString, QVariant> properties{
        {QStringLiteral("school_id"), QString::number(info ? info->schoolId : 0)},
        {QStringLiteral("class_id"), QString::number(m_clusterId.id())},
        {QStringLiteral("class_name"), info ? info->name : QString()},
        {QStringLiteral("class_role"),
         info && info->ownerUID == me ? QStringLiteral("班主任") : QStringLiteral("教师")},
        {QStringLiteral("is_needconfirm"), m_confirmSwitch->isChecked()},
        {QStringLiteral("is_settop"), m_stickSwitch->isChecked()},
        {QStringLiteral("announcement_content"), m_noticeContent.left(200)},
        {QStringLiteral("forward_page"), m_isEdit ? QStringLiteral("编辑通知窗口") : QStringLiteral("发布通知窗口")},
        {QStringLiteral("class_number"), m_selectedClusters.size()},
        {QStringLiteral("image_quantity"), m_attachWidget->imageCount()},
        {QStringLiteral("video_quantity"), m_attachWidget->videoCount()},
        {QStringLiteral("record_quantity"), audio},
        {QStringLiteral("link_quantity"), links},
        {QStringLiteral("document_quantity"), m_attachWidget->fileCount() - links - audio},
    };
    KivTrack::instance()->track(QStringLiteral("SetAnnouncement"), properties);
}

void CreateClusterNoticeWidget::requestCreateClusterNotice()
{
    auto *contacts = ContactsEngine::instance();
    const quint64 me = CoreEngine::instance()->myUid();
    QStringList entries;
    // Classes that fail the check are erased from m_selectedClusters itself and not just skipped,
    // since the reply handler walks the same list to send the chat messages. The iterator advances
    // in one of two ways: erase() returns the next entry, or the loop's end steps on.
    for (auto it = m_selectedClusters.begin(); it != m_selectedClusters.end();) {
        const ClusterInfoPtr info = contacts->clusterInfo(it->id, false);
        // Each class is tested again at this point, as the picker's choice is not checked and a
        // role can change while the window is open.
        if (!info || info->status == Dissolved || !teaches(*info, me)) {
            qInfo() << "notice class left out:" << it->id.toString();
            it = m_selectedClusters.erase(it);
            continue;
        }
        QStringList students;
        // Students and auditors receive the notice. Teachers are not listed, nor are accounts that
        // have been logged out.
        for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
            if (contacts->isLoggedOutUser(member->id))
                continue;
            if (member->lessonIdentity == ClusterMemberInfo::Student
                || member->lessonIdentity == ClusterMemberInfo::Auditor)
                students.append(QString::number(member->id));
        }
        // Kept for the reply handler, which puts this number into the chat message.
        it->studentCount = students.size();
        // The ids are written as bare digits, which a JSON double could not hold exactly past
        // 2^53. Class 12 of school 3 with students 5 and 6 becomes
        // {"group_id":12,"to_uid":"5,6","sid":3}. Digits and commas need no escaping; a text field
        // added here would.
        entries.append(QStringLiteral("{\"group_id\":%1,\"to_uid\":\"%2\",\"sid\":%3}")
                           .arg(info->id.id())
                           .arg(students.join(QLatin1Char(',')))
                           .arg(info->schoolId));
        ++it;
    }
    // None of the picked classes passed, so no request is sent and the window closes after telling
    // the user.
    if (entries.isEmpty()) {
        hideWaiting();
        showInformation(tr("ID_ClusterNotice_NoLongerTeacherAllClass"));
        closeDirectly();
        return;
    }
    // The two switches are inverted on the wire: "0" is on and "1" is off, which is how
    // ClusterNoticeReply::readDetails() reads them back. The entries are joined into an array and
    // sent as text.
    const QMap<QString, QVariant> params{
        {QStringLiteral("uid"), QString::number(me)},
        {QStringLiteral("content"), m_noticeContent},
        {QStringLiteral("is_top"), m_stickSwitch->isChecked() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("is_confim"), m_confirmSwitch->isChecked() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("files"), m_attachManager->genJsonString()},
        {QStringLiteral("sub_form"), QStringLiteral("[%1]").arg(entries.join(QLatin1Char(',')))},
    };
    qInfo() << "notice publish asked, classes:" << entries.size() << "text length:" << m_noticeContent.size();
    // Set before the call, so that a reply handled during the call would clear the flag and not
    // find it set again afterwards.
    m_publishing = true;
    KivHttpManager::noSetHeaderCommonPost(
        params, [this](HandlerParam reply) { onReplyCreateClusterNotice(reply); }, PublishPath,
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void CreateClusterNoticeWidget::onReplyCreateClusterNotice(HandlerParam pod)
{
    // Cleared whatever the outcome, so that after a failure the user can press publish again.
    m_publishing = false;
    hideWaiting();
    const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
    if (reply.isSuccess()) {
        const QString text = m_noticeTextEdit->toPlainText();
        // The chat message takes the flags in the same inverted form as the request, 0 for on.
        const int confirm = m_confirmSwitch->isChecked() ? 0 : 1;
        const int top = m_stickSwitch->isChecked() ? 0 : 1;
        const int attachments = m_attachWidget->attachCount();
        // The list now holds just the classes that were in the request, each with its student
        // count. The service gives every class a notice of its own, so the id is looked up per
        // class and not shared.
        for (const Recipient &recipient : qAsConst(m_selectedClusters)) {
            const quint64 noticeId = ClusterNoticeReply::createdNoticeId(reply.data, recipient.id.id());
            // A class the reply does not name has no notice to point at.
            if (noticeId == 0) {
                qWarning() << "notice reply names no notice for class" << recipient.id.toString();
                continue;
            }
            ChatEngine::instance()->sendClusterNotice(int(ChatMsgType::ClusterNotice), recipient.id, noticeId,
                                                      QString(), text, confirm, top, recipient.studentCount,
                                                      attachments);
        }
    } else {
        qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                 .arg(reply.networkError)
                                 .arg(reply.errorNo)
                                 .arg(reply.error);
    }
    // The window is dealt with after the messages are sent, because they read the editor, the
    // switches and the recipients of this window.
    if (reply.isSuccess()) {
        // Over the window the editor was opened from, not where the editor was moved to.
        const QRect area = KivChat::toastArea(this);
        // The area is worked out while the window is still open, and the popup gets a plain
        // rectangle instead of this window, which is about to be deleted.
        closeDirectly();
        SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_PublishSuccess"), area.size(), area.topLeft(),
                                               KivChat::TipPopupMs);
    } else if (reply.networkError == 0 && reply.errorNo == 400102) {
        // This refusal ends the editing: the user is told that the notice could not be created,
        // and the window closes without asking about the text.
        showInformation(tr("ID_Notice_MuteCreateFail"));
        closeDirectly();
    } else {
        // The window stays, the form as it was: the user is told why and may try again.
        SimpleMessagePopup::popupSimpleMessage(WebProxyError::convertGeneralError(reply.networkError, reply.errorNo),
                                               this, KivChat::TipPopupMs);
    }
}
