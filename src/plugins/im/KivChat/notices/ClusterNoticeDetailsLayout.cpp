/*
 * Builds the widget tree of the notice window once, while it is constructed, and leaves the parts
 * that change later in member pointers. initToolbar runs first and makes a bar outside all
 * layouts; initCentralWidget then makes the header and a stack of a load-failure page and a
 * content page, calling the create methods for the attachment block, the student lists and the
 * failure page. Data arrives later: updateWidget and setLoadFailureTexts write into the labels,
 * models and bars made here. The order of calls matters, since initCentralWidget styles a button
 * that createStudentListWidget makes and raises the toolbar above what it added.
 */
#include "notices/ClusterNoticeDetailsWidget.h"

// The window's parts as they are built: the toolbar, the notice's column, the
// student lists and the load-failure page.

#include "common/WindowButtonStyle.h"
#include "notices/ClusterNoticAttachManager.h"
#include "notices/ClusterNoticAttachWidget.h"
#include "notices/NoticeStudentListModel.h"
#include "notices/NoticeStudentListViewItem.h"
#include "notices/NoticeTextEdit.h"

#include <KivTouchSupport/KivGesture.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/KivListView.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These are the wished sizes; initCentralWidget cuts the first two down to the screen. At full
// width the notice column gets what the student column and the 1-pixel divider leave: 1072 - 376 -
// 1 = 695 pixels.
constexpr int WindowWidth = 1072;
constexpr int WindowHeight = 700;
constexpr int ListColumnWidth = 376;
// The host's gesture types the lists leave to the view (a swipe and a tap-and-hold).
constexpr int ListGestures[] = {1, 256};

// The label is a fixed square and the picture is scaled to fill it, so the size of the image file
// does not matter and the rows keep their height.
QLabel *iconLabel(QWidget *parent, const QString &name, const QString &image, int side)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(side, side);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(image));
    return label;
}

// The style is wrapped in a QLabel rule here, so callers pass bare declarations such as
// "font-size:13px;" without a selector or braces.
QLabel *textLabel(QWidget *parent, const QString &name, const QString &text, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel{%1}").arg(style));
    return label;
}

// A separator is one pixel thick across its direction and stretches along it with the layout. A
// shape other than HLine is treated as vertical. The object name set here is a common one, so a
// caller that wants its own name sets it afterwards.
QFrame *line(QWidget *parent, QFrame::Shape shape, const QString &colour)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("line"));
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    if (shape == QFrame::HLine)
        frame->setFixedHeight(1);
    else
        frame->setFixedWidth(1);
    frame->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(colour));
    return frame;
}

// Constructing the layout on the widget installs it there, so this may be called once for a
// widget: Qt refuses a second layout. Margins and spacing are zeroed because the style's defaults
// would break the fixed pixel sums used below; callers that want gaps set them afterwards.
template <typename Layout>
Layout *bareLayout(QWidget *widget)
{
    auto *layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The picture style of a toolbar button: its pictures by state under the chat images.
QString toolButtonStyle(const QString &name, bool withDisabled)
{
    // With the name "reload" the base is ":/chat/images/chat/details_reload_", and the single
    // arg() call below puts it in all three places marked %1, giving details_reload_normal.svg and
    // its hover and pressed pictures.
    const QString base = QStringLiteral(":/chat/images/chat/details_%1_").arg(name);
    QString style = QStringLiteral("QPushButton{border:none;background:transparent;image:url(%1normal.svg);}"
                                   "QPushButton:hover{image:url(%1hover.svg);}"
                                   "QPushButton:pressed{image:url(%1pressed.svg);}")
                        .arg(base);
    // Asked for by createToolButton for the "more" button alone, which updateWidget disables after
    // a failed load; a button that is not disabled needs no such picture.
    if (withDisabled)
        style += QStringLiteral("QPushButton:disabled{image:url(%1disabled.svg);}").arg(base);
    return style;
}

} // namespace

// ---- The window ----

void ClusterNoticeDetailsWidget::initToolbar()
{
    // The bar is a direct child of the window and sits in no layout, so that it can lie over the
    // header; resizeEvent moves it to the right edge. Its fixed width is the sum of its cells: 68
    // for the left buttons, 1 for the separator and 122 for the window buttons make 191. A change
    // to one cell has to be carried over to this sum.
    toolbarWidget = new QWidget(this);
    toolbarWidget->setObjectName(QStringLiteral("toolbarWidget"));
    toolbarWidget->setAttribute(Qt::WA_TranslucentBackground);
    toolbarWidget->setFixedSize(191, 24);
    auto *row = bareLayout<QHBoxLayout>(toolbarWidget);

    auto *leftButtonWidget = new QWidget(toolbarWidget);
    leftButtonWidget->setObjectName(QStringLiteral("leftButtonWidget"));
    leftButtonWidget->setFixedSize(68, 24);
    auto *leftRow = bareLayout<QHBoxLayout>(leftButtonWidget);
    auto *reloadCell = new QWidget(leftButtonWidget);
    reloadCell->setFixedSize(34, 24);
    QPushButton *reloadBtn = createToolButton(reloadCell, QStringLiteral("reload"), tr("ID_Reload"));
    // The cell is kept in a member, apart from its button, because updateWidget hides the whole
    // cell for students, while a failed load only disables the button.
    moreButtonContainer = new QWidget(leftButtonWidget);
    moreButtonContainer->setObjectName(QStringLiteral("moreButtonContainer"));
    moreButtonContainer->setFixedSize(34, 24);
    moreBtn = createToolButton(moreButtonContainer, QStringLiteral("more"), tr("ID_More"));
    leftRow->addWidget(reloadCell);
    leftRow->addWidget(moreButtonContainer);
    // The stretch takes up the place of the "more" cell when that is hidden, so the reload button
    // stays at the left.
    leftRow->addStretch();
    connect(reloadBtn, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedReloadBtn);
    connect(moreBtn, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onShowMore);

    auto *separator = new QLabel(toolbarWidget);
    separator->setObjectName(QStringLiteral("line"));
    separator->setFixedSize(1, 16);
    separator->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.05);"));

    auto *windowButtons = new QWidget(toolbarWidget);
    windowButtons->setObjectName(QStringLiteral("windowButtonWidget"));
    windowButtons->setFixedSize(122, 24);
    auto *windowRow = bareLayout<QHBoxLayout>(windowButtons);
    // 14 + 30 + 2 + 30 + 2 + 30 + 14 = 122, the fixed width given to this cell.
    windowRow->addSpacing(14);
    struct Entry
    {
        const char *name;
        const char *tip;
        const char *images;
    };
    // QT_TR_NOOP only marks the texts for the translation tools; the lookup happens at
    // tr(entry.tip) in the loop, when the translator is in place.
    const Entry entries[] = {{"minButton", QT_TR_NOOP("ID_min"), "min"},
                             {"maxButton", QT_TR_NOOP("ID_max"), "max1"},
                             {"closeButton", QT_TR_NOOP("ID_Close"), "close"}};
    for (const Entry &entry : entries) {
        auto *button = new QPushButton(windowButtons);
        button->setObjectName(QLatin1String(entry.name));
        button->setFixedSize(30, 24);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(tr(entry.tip));
        button->setStyleSheet(KivChat::windowButtonStyle(QLatin1String(entry.images)));
        windowRow->addWidget(button);
        // The gap goes between buttons, so none follows the last one.
        if (qstrcmp(entry.name, "closeButton") != 0)
            windowRow->addSpacing(2);
        // The name decides what a click does, and an entry that is neither the minimise nor the
        // maximise button falls through to closing the window. A new entry therefore needs a
        // branch of its own.
        if (qstrcmp(entry.name, "minButton") == 0) {
            connect(button, &QPushButton::clicked, this, &QWidget::showMinimized);
        } else if (qstrcmp(entry.name, "maxButton") == 0) {
            // Kept so that updateMaxButtonStyle can swap its picture and tooltip when the window
            // state changes.
            maxButton = button;
            connect(button, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onShowMaximized);
        } else {
            connect(button, &QPushButton::clicked, this, &QWidget::close);
        }
    }
    windowRow->addSpacing(14);

    row->addWidget(leftButtonWidget, 0, Qt::AlignVCenter);
    row->addWidget(separator, 0, Qt::AlignVCenter);
    row->addWidget(windowButtons, 0, Qt::AlignVCenter);
    toolbarWidget->raise();
}

// Installs a layout on the parent, so the parent must be a fresh cell without one. The name serves
// twice: "more" gives the object name "moreBtn" and picks the details_more_ pictures. The 20-pixel
// button stays at the left of its 34-pixel cell, which leaves 14 pixels before the next one.
QPushButton *ClusterNoticeDetailsWidget::createToolButton(QWidget *parent, const QString &name, const QString &tip)
{
    auto *cell = bareLayout<QHBoxLayout>(parent);
    auto *button = new QPushButton(parent);
    button->setObjectName(name + QStringLiteral("Btn"));
    button->setFixedSize(20, 20);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setStyleSheet(toolButtonStyle(name, name == QLatin1String("more")));
    cell->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return button;
}

void ClusterNoticeDetailsWidget::initCentralWidget()
{
    // Closing also deletes the window. Code that closes it, or that runs a dialog's event loop in
    // which it could be closed, must not touch members afterwards without checking a QPointer, as
    // updateWidget and onMenuActionUndo do.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(WindowWidth, WindowHeight);
    QSize size(WindowWidth, WindowHeight);
    // boundedTo takes the smaller value for each side separately: on a 1024 x 768 screen the size
    // becomes 1024 x 700. Without a screen the full size stays.
    if (const QScreen *screen = KivUtils::screen(geometry().center()))
        size = size.boundedTo(screen->geometry().size());
    // Replaces the minimum set above. With the old one still in force, the resize below could not
    // go under 1072 x 700 and the window would stick out of a small screen.
    setMinimumSize(size);
    resize(size);

    auto *windowLayout = bareLayout<QHBoxLayout>(this);
    centralwidget = new QWidget(this);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setAttribute(Qt::WA_StyledBackground);
    centralwidget->setStyleSheet(QStringLiteral("QWidget#centralwidget{background-color:#FFFFFF;}"));
    windowLayout->addWidget(centralwidget);
    auto *centralLayout = bareLayout<QHBoxLayout>(centralwidget);
    mainColumnWidget = new QWidget(centralwidget);
    mainColumnWidget->setObjectName(QStringLiteral("mainColumnWidget"));
    centralLayout->addWidget(mainColumnWidget);
    auto *column = bareLayout<QVBoxLayout>(mainColumnWidget);

    // The header, by which the window is moved.
    auto *header = new QWidget(mainColumnWidget);
    header->setObjectName(QStringLiteral("headerWidget"));
    // The constructor hands the same constant to FramelessManager as the height of the title area,
    // so the part that moves the window is the part drawn as header. The 44-pixel icon with 16
    // pixels above and below it needs 76.
    header->setFixedHeight(HeaderHeight);
    auto *headerRow = bareLayout<QHBoxLayout>(header);
    headerRow->setContentsMargins(24, 16, 0, 16);
    headerRow->addWidget(iconLabel(header, QStringLiteral("iconLabel"), QStringLiteral(":/chat/images/chat/notice_details_icon.svg"), 44));
    headerRow->addSpacing(10);
    headerRow->addWidget(textLabel(header, QStringLiteral("titleLabel"), tr("ID_Notice_NoticeDetails"),
                                   QStringLiteral("font-size:16px;color:#232323;font-weight:500;")));
    headerRow->addStretch();
    column->addWidget(header);
    column->addWidget(line(mainColumnWidget, QFrame::HLine, QStringLiteral("#F2F2F2")));

    // Pages are chosen by index through LoadFailPage and ContentPage, so the failure page has to
    // be added first and the content page second, in step with those constants.
    mainStack = new QStackedWidget(mainColumnWidget);
    mainStack->setObjectName(QStringLiteral("mainStack"));
    mainStack->addWidget(createLoadingFailWidget());

    // The content page: the notice on the left, its students on the right.
    auto *contentPage = new QWidget(mainStack);
    contentPage->setObjectName(QStringLiteral("contentPage"));
    auto *contentRow = bareLayout<QHBoxLayout>(contentPage);
    auto *left = new QWidget(contentPage);
    left->setObjectName(QStringLiteral("noticeColumn"));
    auto *leftColumn = bareLayout<QVBoxLayout>(left);

    auto *overviewWidget = new QWidget(left);
    overviewWidget->setObjectName(QStringLiteral("overviewWidget"));
    // The height is an exact fit: margins of 12 above and below, three rows of 24 and two gaps of
    // 2 make 100. A further row needs a greater height.
    overviewWidget->setFixedHeight(100);
    auto *overview = bareLayout<QVBoxLayout>(overviewWidget);
    overview->setSpacing(2);
    overview->setContentsMargins(44, 12, 44, 12);
    overview->addStretch();
    const QString overviewStyle = QStringLiteral("font-size:13px;color:#555C6A;font-weight:400;");
    // The label field points at a member pointer of the window, so that one loop can build each
    // row and also store its label where updateWidget finds it.
    struct Row
    {
        const char *icon;
        const char *iconName;
        const char *labelName;
        QLabel **label;
        QString text;
    };
    // updateWidget overwrites all three texts after a good reply, before this page can be painted,
    // because the stack stays on the failure page until then.
    const Row rows[] = {
        {"sender", "senderIconLabel", "senderNameLabel", &senderNameLabel, tr("ID_Notice_TeacherName")},
        {"time", "sendTimeIconLabel", "sendTimeLabel", &sendTimeLabel, QStringLiteral("06/28 (Today) 11:00 send")},
        {"cluster", "clusterNameIconLabel", "clusterNameLabel", &clusterNameLabel, QString()},
    };
    for (const Row &entry : rows) {
        auto *rowWidget = new QWidget(overviewWidget);
        auto *rowLayout = bareLayout<QHBoxLayout>(rowWidget);
        rowLayout->addWidget(iconLabel(rowWidget, QLatin1String(entry.iconName),
                                       QStringLiteral(":/chat/images/chat/notice_details_%1.svg").arg(QLatin1String(entry.icon)),
                                       24));
        rowLayout->addSpacing(10);
        *entry.label = textLabel(rowWidget, QLatin1String(entry.labelName), entry.text, overviewStyle);
        rowLayout->addWidget(*entry.label);
        rowLayout->addStretch();
        overview->addWidget(rowWidget);
    }
    overview->addStretch();
    leftColumn->addWidget(overviewWidget);

    auto *lineRow = new QWidget(left);
    lineRow->setFixedHeight(1);
    auto *lineLayout = bareLayout<QHBoxLayout>(lineRow);
    lineLayout->setContentsMargins(40, 0, 40, 0);
    lineLayout->addWidget(line(lineRow, QFrame::HLine, QStringLiteral("#F0F0F0")));
    leftColumn->addWidget(lineRow);

    auto *contentWidget = new QWidget(left);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    auto *contentLayout = bareLayout<QVBoxLayout>(contentWidget);
    contentLayout->setSpacing(12);
    contentLayout->setContentsMargins(0, 18, 0, 18);
    // Stays hidden until updateWidget finds a title in the reply. A hidden widget takes no room in
    // the layout, so the text then starts at the top margin.
    upgradeTipWidget = new UpgradeTipWidget(contentWidget);
    upgradeTipWidget->hide();
    contentLayout->addWidget(upgradeTipWidget);
    contentLayout->addWidget(createAttachWidget(), 1);
    leftColumn->addWidget(contentWidget, 1);

    // Held in a member because the line and the bar below it are hidden together; hiding the bar
    // alone would leave a stray line at the bottom.
    confirmBarLine = line(left, QFrame::HLine, QStringLiteral("#F0F0F0"));
    confirmBarLine->setObjectName(QStringLiteral("confirmBarLine"));
    leftColumn->addWidget(confirmBarLine);
    confirmBar = new QWidget(left);
    confirmBar->setObjectName(QStringLiteral("confirmBar"));
    confirmBar->setFixedHeight(64);
    auto *confirmRow = bareLayout<QHBoxLayout>(confirmBar);
    confirmButton = new QPushButton(tr("ID_Notice_ToConfirmReceived"), confirmBar);
    confirmRow->addStretch();
    confirmRow->addWidget(confirmButton);
    confirmRow->addStretch();
    leftColumn->addWidget(confirmBar);

    contentRow->addWidget(left, 1);
    contentRow->addWidget(line(contentPage, QFrame::VLine, QStringLiteral("#F0F0F0")));
    contentRow->addWidget(createStudentListWidget());
    mainStack->addWidget(contentPage);
    column->addWidget(mainStack, 1);

    // The confirm button was made above, the remind button inside createStudentListWidget. This
    // loop and the connects after it must therefore stay below that call, or they would use a
    // pointer that is not set yet.
    for (QPushButton *button : {confirmButton, remindButton}) {
        button->setObjectName(QStringLiteral("IM_GreenBgWhiteTextPadding__Button"));
        button->setFixedHeight(32);
        button->setMinimumWidth(144);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton{background:#009265;border:none;border-radius:4px;color:#FFFFFF;font-size:14px;padding:0 16px;}"
            "QPushButton:hover{background:#0C8962;}QPushButton:pressed{background:#00835A;}"
            "QPushButton:disabled{background:#98CBBB;}"));
    }
    connect(confirmButton, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedConfirmBtn);
    connect(remindButton, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedRemindBtn);

    // Until the first reply the window shows the failure page with its centre hidden, that is a
    // blank page under the busy overlay. updateWidget then either shows the centre or switches to
    // the content page.
    mainStack->setCurrentIndex(LoadFailPage);
    loadFailCenterWidget->hide();
    // The central widget is a sibling created after the toolbar and so lies above it; without
    // raising, it would cover the buttons and take their clicks.
    toolbarWidget->raise();
}

// Returns the block that holds text and attachments in one scroll area, so that both scroll
// together, and fills noticeTextEdit, attachManager and attachListWidget on the way.
QWidget *ClusterNoticeDetailsWidget::createAttachWidget()
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("attachWidget"));
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#attachWidget{background:#FFFFFF;}"));
    auto *layout = bareLayout<QVBoxLayout>(block);
    layout->setSpacing(10);
    auto *area = new QScrollArea(block);
    area->setObjectName(QStringLiteral("noticeScrollArea"));
    GlobalStyle::getInstance()->applyCurrentStyle(area, QStringLiteral("QScrollArea_TransBgAndNoneBorder"), false);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the inner widget follow the width of the viewport. With horizontal scrolling off, the
    // text has to wrap anew at each width instead of running out of view.
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    inner->setObjectName(QStringLiteral("attachWidget"));
    auto *innerLayout = bareLayout<QVBoxLayout>(inner);
    innerLayout->setSpacing(8);

    noticeTextEdit = new NoticeTextEdit(true, inner);
    noticeTextEdit->setObjectName(QStringLiteral("noticeTextEdit"));
    noticeTextEdit->setReadOnly(true);
    noticeTextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaks between words where it can and inside a word where it must, so a long link without
    // spaces still fits the width.
    noticeTextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    noticeTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The edit does not scroll itself: updateTextEditHeight fixes its height to that of the whole
    // text and the outer area does the scrolling.
    noticeTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    noticeTextEdit->setFrameShape(QFrame::NoFrame);
    noticeTextEdit->setStyleSheet(QStringLiteral(
        "NoticeTextEdit{background: transparent; border: none; border-radius: 8px;color: #1D1E22; "
        "font-size: 15px;selection-background-color: #0078D7; selection-color: #FFFFFF;}"));
    innerLayout->addWidget(noticeTextEdit);
    // eventFilter waits for the edit's resize events: a new width wraps the text differently and
    // so needs a new height.
    noticeTextEdit->installEventFilter(this);

    // The manager must exist before the list widget, which takes it in its constructor. The window
    // loads records into the manager, and the list widget follows by the manager's signals.
    attachManager = new ClusterNoticAttachManager(this);
    auto *attachRow = new QWidget(inner);
    attachRow->setObjectName(QStringLiteral("attachRow"));
    auto *rowLayout = bareLayout<QHBoxLayout>(attachRow);
    // The left margin of 40 lines the items up with the separator above the text.
    rowLayout->setContentsMargins(40, 0, 0, 0);
    attachListWidget = new ClusterNoticAttachWidget(attachManager, attachRow);
    attachListWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rowLayout->addWidget(attachListWidget);
    innerLayout->addWidget(attachRow, 1);
    area->setWidget(inner);
    layout->addWidget(area, 1);
    connect(attachListWidget, &ClusterNoticAttachWidget::previewItemError, this,
            &ClusterNoticeDetailsWidget::onPreviewItemError);
    return block;
}

// The two tabs share an object name and differ by the accessible name. They are checkable but in
// no exclusive group, so the click handlers set both checked states by hand; a click on the
// checked tab would otherwise uncheck it.
QPushButton *ClusterNoticeDetailsWidget::createTabButton(const QString &name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("tabButton"));
    button->setAccessibleName(name);
    button->setFixedHeight(25);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#FFFFFF;border:none;font-size:14px;font-weight:400;color:#9198A6;padding:0px;}"
        "QPushButton:checked,QPushButton:pressed{color:#009265;}"));
    return button;
}

KivListView *ClusterNoticeDetailsWidget::createListView(const QString &name)
{
    auto *view = new KivListView(this);
    view->setObjectName(name);
    view->setStyleSheet(QStringLiteral("QListView{background:#FFFFFF;border:none;}"));
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    view->setFocusPolicy(Qt::NoFocus);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, a widget gets mouse moves only while a button is held, and hovering over a
    // row would go unnoticed.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    for (const int type : ListGestures)
        KivGesture::ungrab(view->viewport(), type);
    return view;
}

// The label comes back through the pointer with an empty text; updateTabTexts fills it in, since
// the wording depends on the kind of notice and is needed only when the list is empty.
QWidget *ClusterNoticeDetailsWidget::createEmptyPage(const QString &name, const QString &image, QLabel **label)
{
    auto *page = new QWidget(this);
    page->setObjectName(name);
    auto *layout = bareLayout<QVBoxLayout>(page);
    auto *centre = new QWidget(page);
    auto *centreLayout = bareLayout<QVBoxLayout>(centre);
    centreLayout->addWidget(iconLabel(centre, QStringLiteral("emptyImageLabel"), image, 150), 0, Qt::AlignHCenter);
    *label = textLabel(centre, name + QStringLiteral("Label"), QString(), QStringLiteral("font-size:13px;color:#7A7D82;"));
    (*label)->setAlignment(Qt::AlignCenter);
    centreLayout->addWidget(*label, 0, Qt::AlignHCenter);
    // The stretches of 2 and 5 put the block above the middle: 350 spare pixels are split into 100
    // above and 250 below.
    layout->addStretch(2);
    layout->addWidget(centre);
    layout->addStretch(5);
    return page;
}

QWidget *ClusterNoticeDetailsWidget::createStudentListWidget()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("studentListWidget"));
    column->setFixedWidth(ListColumnWidth);
    auto *layout = bareLayout<QVBoxLayout>(column);
    layout->setSpacing(15);
    layout->setContentsMargins(0, 15, 0, 0);

    auto *tabs = new QWidget(column);
    auto *tabRow = bareLayout<QHBoxLayout>(tabs);
    tabRow->setSpacing(24);
    tabRow->setContentsMargins(24, 0, 0, 0);
    unreadTabButton = createTabButton(QStringLiteral("unreadTabButton"));
    readTabButton = createTabButton(QStringLiteral("readTabButton"));
    tabRow->addWidget(unreadTabButton);
    tabRow->addWidget(readTabButton);
    tabRow->addStretch();
    // Connected to clicked, which setChecked does not emit, so the handlers may set the tabs'
    // states without calling each other.
    connect(unreadTabButton, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedUnreadBtn);
    connect(readTabButton, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedReadBtn);

    unreadListModel = new NoticeStudentListModel(this);
    readListModel = new NoticeStudentListModel(this);
    auto *tooltiper = new AbstractItemViewTooltiper(this);
    // Both views share one delegate. A view does not take ownership of its delegate, so the window
    // is the parent that deletes it.
    auto *delegate = new NoticeStudentListViewItem(tooltiper, this);
    unreadListView = createListView(QStringLiteral("unreadListView"));
    readListView = createListView(QStringLiteral("readListView"));
    for (KivListView *view : {unreadListView, readListView}) {
        view->setItemDelegate(delegate);
        // The filter goes on the viewport, the widget that receives the mouse events of an item
        // view.
        view->viewport()->installEventFilter(tooltiper);
    }
    unreadListView->setModel(unreadListModel);
    readListView->setModel(readListModel);
    connect(unreadListView, &QAbstractItemView::clicked, this, &ClusterNoticeDetailsWidget::onClickUnreadListItem);
    connect(readListView, &QAbstractItemView::clicked, this, &ClusterNoticeDetailsWidget::onClickReadListItem);

    listStack = new QStackedWidget(column);
    listStack->setObjectName(QStringLiteral("listStack"));
    // The four pages are picked by ReadListPage, UnreadListPage, ReadEmptyPage and
    // UnreadEmptyPage, so the order of these calls and the constants have to change together.
    listStack->addWidget(readListView);
    listStack->addWidget(unreadListView);
    listStack->addWidget(createEmptyPage(QStringLiteral("confirmedEmptyWidget"),
                                         QStringLiteral(":/chat/images/chat/notice_no_confirmed@2x.png"),
                                         &confirmedEmptyLabel));
    listStack->addWidget(createEmptyPage(QStringLiteral("unconfirmedEmptyWidget"),
                                         QStringLiteral(":/chat/images/chat/notice_all_confirmed@2x.png"),
                                         &unconfirmedEmptyLabel));

    // Students get the whole bar hidden. When nobody is left to remind, updateWidget hides just
    // the button, and the empty bar keeps its 56 pixels so the list does not change height.
    remindBar = new QWidget(column);
    remindBar->setObjectName(QStringLiteral("remindBar"));
    remindBar->setFixedHeight(56);
    auto *remindRow = bareLayout<QHBoxLayout>(remindBar);
    remindButton = new QPushButton(tr("ID_Notice_RemindUnconfirmed"), remindBar);
    remindRow->addStretch();
    remindRow->addWidget(remindButton);
    remindRow->addStretch();

    layout->addWidget(tabs);
    layout->addWidget(listStack, 1);
    layout->addWidget(remindBar);
    return column;
}

QWidget *ClusterNoticeDetailsWidget::createLoadingFailWidget()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("loadFailWidget"));
    auto *layout = bareLayout<QVBoxLayout>(page);
    // A widget of its own, so that the texts and the button can be hidden while the page itself is
    // current, as at the start.
    loadFailCenterWidget = new QWidget(page);
    loadFailCenterWidget->setObjectName(QStringLiteral("loadFailCenterWidget"));
    auto *centre = bareLayout<QVBoxLayout>(loadFailCenterWidget);
    centre->addWidget(iconLabel(loadFailCenterWidget, QStringLiteral("loadFailImageLabel"),
                                QStringLiteral(":/chat/images/chat/notice_empty@2x.png"), 150),
                      0, Qt::AlignHCenter);
    // Both labels are members because setLoadFailureTexts rewrites them for each failed reply
    // before the page is shown.
    loadFailLabel = textLabel(loadFailCenterWidget, QStringLiteral("loadFaileLabel"), tr("ID_Notice_LoadFail"),
                              QStringLiteral("font-size:15px;color:#252B36;font-weight:500;"));
    loadFailLabel->setFixedHeight(22);
    centre->addWidget(loadFailLabel, 0, Qt::AlignHCenter);
    loadFailTipLabel = textLabel(loadFailCenterWidget, QStringLiteral("checkNetworkLabel"),
                                 tr("ID_Notice_CheckNetwork"), QStringLiteral("font-size:13px;color:#7A7D82;"));
    loadFailTipLabel->setFixedHeight(22);
    centre->addWidget(loadFailTipLabel, 0, Qt::AlignHCenter);
    centre->addSpacing(10);
    auto *refreshBtn = new QPushButton(tr("ID_Refresh"), loadFailCenterWidget);
    refreshBtn->setObjectName(QStringLiteral("refreshBtn"));
    refreshBtn->setFixedHeight(30);
    refreshBtn->setMinimumWidth(78);
    refreshBtn->setCursor(Qt::PointingHandCursor);
    refreshBtn->setStyleSheet(QStringLiteral(
        "QPushButton{background:#009265;border:none;border-radius:4px;font-size:14px;color:#FFFFFF;padding:0 12px;}"
        "QPushButton:hover{background:#0C8962;}QPushButton:pressed{background:#00835A;}"
        "QPushButton:disabled{background:#98CBBB;}"));
    centre->addWidget(refreshBtn, 0, Qt::AlignHCenter);
    connect(refreshBtn, &QPushButton::clicked, this, &ClusterNoticeDetailsWidget::onClickedReloadBtn);
    layout->addStretch(2);
    layout->addWidget(loadFailCenterWidget);
    layout->addStretch(3);
    return page;
}
