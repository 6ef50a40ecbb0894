/*
 * Builds the frameless help window and ties its web view to a history of opened documents.
 * openHelpDoc and openUrl start a load and append an entry; address changes then fill the last
 * entry, and the back button uses those addresses to tell when a document is being left. Signals
 * can come in bursts, so three single-shot timers merge address changes and load results and hold
 * off repeated back clicks. m_loadSucceeded is set when a load starts, cleared by a failure and
 * read when the burst ends, to choose the stack's page. A repeating timer opens and hides the
 * share pop-up by the pointer's position.
 */
#include "web/AssistantHelpWidget.h"

#include "common/ServicePageView.h"
#include "common/WebAddressRule.h"
#include "web/AssistantHelpSharedWidget.h"
#include "web/AssistantHelpWebBridge.h"
#include "web/PageSpinner.h"
#include "web/WebPageParts.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/KivClustomNormalWidget.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int TitleHeight = 48;
// Counted from the first signal of a burst: the timers are not restarted by later ones, so a long
// run of signals cannot put off the end.
constexpr int BurstMs = 500;
constexpr int BackToPageMs = 1000;
constexpr int HoverCheckMs = 800;
constexpr int TipMs = 2000;
constexpr int OpenLinkPolicy = 1;
constexpr int BrowserType = 1;
constexpr int WindowNonClientHeight = 100;
constexpr int FramelessTitleHeight = 50;
constexpr int ShareWidth = 322;
constexpr int ShareHeight = 167;
constexpr int SharePopupGap = 12;

const char *const ChangeDetail = "changeDetail";
const char *const CloseDetail = "closeDetail";

// Builds the script call for one of the names above, such as
// window.kivClientAPI.callback('closeDetail'). The name goes in without escaping, so it must not
// contain a quote.
QString callback(const char *name)
{
    return QStringLiteral("window.kivClientAPI.callback('%1')").arg(QLatin1String(name));
}

// The timer comes back stopped; its user starts it at the first signal and asks isActive() to know
// whether a later one belongs to the same burst.
QTimer *burstTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(BurstMs);
    return timer;
}

} // namespace

// The order matters: the timers and the spinner exist before the page whose signals use them, and
// the toolbar is made before the first resize because resizeEvent reads it together with the back
// button and the title label.
AssistantHelpWidget::AssistantHelpWidget(HelpWidgetType widgetType, QWidget *parent)
    : QWidget(parent)
    , m_widgetType(widgetType)
{
    m_backTimer = burstTimer(this);
    m_addressTimer = burstTimer(this);
    m_loadFinishedTimer = burstTimer(this);
    connect(m_loadFinishedTimer, &QTimer::timeout, this, &AssistantHelpWidget::onLoadResults);
    m_spinner = new PageSpinner(this);

    setObjectName(QStringLiteral("AssistantHelpWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);

    m_stack = new QStackedWidget(this);
    // The order of these two calls fixes the indexes used everywhere else: 0 is the document page,
    // 1 the load-failed page.
    m_stack->addWidget(createDocumentPage());
    m_stack->addWidget(
        KivChat::WebPageParts::createLoadFailedPage(this, &m_loadFailedContent, [this]() { onClickedReloadBtn(); }));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);

    createToolbar();
    resize(1200, 800);
    setMinimumSize(450, 300);
    // Has to come before addWindow below, which is given windowHandle().
    FramelessManager::createWindowHandle(this);
    FramelessManager::Options options;
    options.titleHeight = FramelessTitleHeight;
    options.resizable = true;
    // Guarded pointers, because the manager is given a function that could be called after these
    // widgets are gone; a deleted one then simply counts as not hit.
    const QPointer<QWidget> toolbar(m_toolbar);
    const QPointer<QWidget> back(m_backButton);
    // Tells the manager which points of the title area belong to buttons. The toolbar is placed in
    // the window's own coordinates, so its geometry can be compared directly; the back button sits
    // inside the title bar and must be mapped to the window first.
    options.isOnButtons = [toolbar, back](const QPoint &pos) {
        return (toolbar && toolbar->geometry().contains(pos))
            || (back && QRect(back->mapTo(back->window(), QPoint()), back->size()).contains(pos));
    };
    FramelessManager::instance()->addWindow(windowHandle(), options);
    setObjectName(QStringLiteral("MainWindowWindow"));
    m_webView->captureNonClientArea(WindowNonClientHeight, QString());
    createSharePopup();
}

QWidget *AssistantHelpWidget::createDocumentPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *titleLayout = nullptr;
    QWidget *titleBar = KivChat::WebPageParts::createTitleBar(page, &titleLayout);
    m_backButton = new QPushButton(titleBar);
    m_backButton->setObjectName(QStringLiteral("backBtn"));
    m_backButton->setFixedSize(20, 20);
    m_backButton->setCursor(Qt::PointingHandCursor);
    // The second picture is tied to the disabled state, so setEnabled() alone switches the arrow's
    // look.
    QIcon backIcon(QStringLiteral(":/chat/images/chat/assistant_back.svg"));
    backIcon.addFile(QStringLiteral(":/chat/images/chat/assistant_back_disabled.svg"), QSize(), QIcon::Disabled);
    m_backButton->setIcon(backIcon);
    m_backButton->setIconSize(QSize(20, 20));
    m_backButton->setFlat(true);
    m_titleLabel = KivChat::WebPageParts::createTitleLabel(titleBar);
    titleLayout->addWidget(m_backButton);
    titleLayout->addSpacing(10);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();

    QFrame *line = KivChat::WebPageParts::createTitleLine(page);

    m_webView = new KivWebView(this);
    KivChat::setUpServicePageView(m_webView, OpenLinkPolicy, BrowserType);
    // Adding the action does not make a click trigger it; onBackClicked does that itself, after it
    // has brought the history up to date.
    m_backButton->addAction(m_webView->pageAction(QCefWebPage::Back));
    QCefWebPage *webPage = m_webView->webPage();
    connect(webPage, &QCefWebPage::loadFinished, this, &AssistantHelpWidget::onLoadFinished);
    connect(webPage, &QCefWebPage::loadingStateChanged, this, &AssistantHelpWidget::updateBackButton);
    connect(webPage, &QCefWebPage::urlChanged, this, &AssistantHelpWidget::onUrlChanged);
    connect(webPage, &QCefWebPage::triggerDownload, this, &AssistantHelpWidget::onTriggerDownload);
    // The parent must be this window: the bridge casts its parent to AssistantHelpWidget to
    // deliver the page's calls.
    m_bridge = new AssistantHelpWebBridge(m_webView, this);
    m_webView->registerObject(m_bridge, QStringLiteral("myAssistant"));
    connect(m_backButton, &QPushButton::clicked, this, &AssistantHelpWidget::onBackClicked);

    layout->addWidget(titleBar);
    layout->addWidget(line);
    layout->addWidget(m_webView);
    return page;
}

void AssistantHelpWidget::createToolbar()
{
    QHBoxLayout *layout = nullptr;
    m_toolbar = KivChat::WebPageParts::createToolbar(this, &layout);
    m_shareButton = new QPushButton(m_toolbar);
    m_shareButton->setObjectName(QStringLiteral("sharedButton"));
    m_shareButton->setFixedSize(18, 18);
    m_shareButton->setCursor(Qt::PointingHandCursor);
    m_shareButton->setStyleSheet(QStringLiteral(
        "QPushButton#sharedButton{border:none;border-image:url(:/SharingWidget/images/SharingWidget/share.svg);}"
        "QPushButton#sharedButton:hover{border-image:url(:/SharingWidget/images/SharingWidget/share_hover.svg);}"
        "QPushButton#sharedButton:pressed{border-image:url(:/SharingWidget/images/SharingWidget/"
        "share_pressed.svg);}"));
    auto *separator = new QFrame(m_toolbar);
    separator->setFixedSize(1, 16);
    separator->setStyleSheet(QStringLiteral("background-color: #EBEBEB; border: none;"));
    connect(m_shareButton, &QPushButton::clicked, this, &AssistantHelpWidget::onClickedSharedButton);
    layout->addStretch();
    layout->addWidget(m_shareButton);
    layout->addSpacing(18);
    layout->addWidget(separator);
    layout->addSpacing(20);
    const auto buttons = KivChat::WebPageParts::addWindowButtons(layout, m_toolbar);
    // Kept because changeEvent has to change this button's look when the window state changes.
    m_maxButton = buttons.max;
    connect(buttons.min, &QPushButton::clicked, this, &AssistantHelpWidget::onShowMinimized);
    connect(buttons.max, &QPushButton::clicked, this, &AssistantHelpWidget::onShowMaximized);
    connect(buttons.close, &QPushButton::clicked, this, &AssistantHelpWidget::onCloseWidget);
    layout->addSpacing(14);
    // The toolbar lies over the stack instead of in the layout, so it must be raised to stay
    // visible and clickable.
    m_toolbar->raise();
}

void AssistantHelpWidget::createSharePopup()
{
    m_sharePopup = new KivClustomNormalWidget(this);
    m_sharePopup->setObjectName(QStringLiteral("sharePopup"));
    m_sharePopup->setAttribute(Qt::WA_TranslucentBackground);
    m_shareWidget = new AssistantHelpSharedWidget(this);
    m_sharePopup->setCenterWidget(m_shareWidget);
    // The content has measured its translated texts by now. With an extra of 20 x 10, for example,
    // the pop-up becomes 342 x 177.
    int extraWidth = 0;
    int extraHeight = 0;
    m_shareWidget->getExtraSize(extraWidth, extraHeight);
    m_sharePopup->resize(ShareWidth + extraWidth, ShareHeight + extraHeight);
    m_sharePopup->hide();
    connect(m_shareWidget, &AssistantHelpSharedWidget::showTooptip, this,
            [this](const QString &tip) { SimpleMessagePopup::popupSimpleMessage(tip, this, TipMs); });
    // Runs as long as the window lives, since the same check both opens the pop-up and hides it.
    auto *hover = new QTimer(this);
    hover->setInterval(HoverCheckMs);
    connect(hover, &QTimer::timeout, this, &AssistantHelpWidget::followSharePopupHover);
    hover->start();
}

// Starts the load, then adds an entry without addresses, which onUrlChanged fills. The success
// flag is raised first so that an earlier document's failure does not count against this one.
void AssistantHelpWidget::openHelpDoc(uint docId, const QString &title)
{
    m_spinner->hide();
    m_loadSucceeded = true;
    m_backButton->setEnabled(false);
    // The title is a query value of its own: an "&" or "#" in it stays part of it.
    QUrl address(KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(),
                                       QStringLiteral("/client/basic/helper/pc/%1").arg(docId)));
    // A title "A&B#1" becomes title=A%26B%231. Strict mode takes the text as already encoded, so
    // the percent signs are kept as they are.
    address.setQuery(QStringLiteral("title=") + QString::fromLatin1(QUrl::toPercentEncoding(title)),
                     QUrl::StrictMode);
    // The history is tested before the new entry is appended; the other way round, the first
    // document would also send the changeDetail callback.
    load(address);
    if (!m_history.isEmpty())
        m_webView->webPage()->runJavaScript(callback(ChangeDetail));
    m_history.append({title, {}});
    if (m_stack->currentIndex() != 1)
        setTitle(title);
    else
        backToDocumentPageSoon();
}

// An address refused by the rule leaves the window as it was: no entry, no new title, no spinner.
// Unlike openHelpDoc, this shows the waiting spinner, except in a Home window; onLoadResults hides
// it.
void AssistantHelpWidget::openUrl(const QString &url, const QString &title)
{
    const QUrl address(url, QUrl::TolerantMode);
    if (!KivChat::isForWebView(address, CoreEngine::instance()->webBaseUrl(), "help centre:"))
        return;
    m_spinner->hide();
    if (m_widgetType != HelpWidgetType::Home)
        m_spinner->show(tr("ID_Requesting"));
    m_backButton->setEnabled(false);
    m_loadSucceeded = true;
    load(address);
    m_history.append({title, {}});
    setTitle(title);
    if (m_stack->currentIndex() == 1)
        backToDocumentPageSoon();
}

QStringList AssistantHelpWidget::titles() const
{
    QStringList out;
    for (const HistoryEntry &entry : m_history)
        out << entry.title;
    return out;
}

int AssistantHelpWidget::currentPage() const
{
    return m_stack->currentIndex();
}

bool AssistantHelpWidget::isSpinnerShown() const
{
    return m_spinner->isShown();
}

// The request goes out as Home whatever this window's own type is, and nothing in the history
// changes here.
void AssistantHelpWidget::openHelpDocDetails(QString id, QString title)
{
    emit ImSignalObject::instance()->signalShowAssistantHelpWidget(HelpWidgetType::Home, false, id, title);
}

void AssistantHelpWidget::load(const QUrl &address)
{
    m_webView->resetLoadedFinishedFlag();
    m_webView->load(address, QString());
}

// The full title is stored and the label gets a shortened copy, so a window that grows wider can
// show the cut part again.
void AssistantHelpWidget::setTitle(const QString &title)
{
    m_title = title;
    showTitle();
}

void AssistantHelpWidget::showTitle()
{
    // The label gets what the toolbar, the back button and 40 pixels of margin leave over: a 1200
    // wide window with a 200 wide toolbar and the 20 wide button leaves 940. A negative result is
    // raised to 0 below.
    const int room = width() - m_toolbar->width() - m_backButton->width() - 40;
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, qMax(0, room)));
}

// Leaves the load-failed page after a second, to give the new load time to report. The flag is
// read when the timer fires, not now, so a failure within that second keeps the failed page up.
// With this window as context, the call is dropped if the window is deleted first.
void AssistantHelpWidget::backToDocumentPageSoon()
{
    QTimer::singleShot(BackToPageMs, this, [this]() {
        if (m_loadSucceeded)
            m_stack->setCurrentIndex(0);
    });
}

// Records the visited address under the last document. With A already listed, B at 0 ms gives A,
// B; C at 200 ms replaces B, giving A, C; D at 700 ms falls after the burst and is appended,
// giving A, C, D.
void AssistantHelpWidget::onUrlChanged(const QUrl &url)
{
    // A change that follows a back click is a return to an earlier page, and recording it would
    // add that page to the list a second time.
    if (m_backTimer->isActive())
        return;
    if (!m_addressTimer->isActive()) {
        m_addressTimer->start();
        if (!m_history.isEmpty())
            m_history.last().urls.append(url.toString());
    } else if (!m_history.isEmpty() && !m_history.last().urls.isEmpty()) {
        // A second change within the burst (a redirect) replaces the first.
        m_history.last().urls.last() = url.toString();
    }
    m_shareWidget->setShareUrl(m_webView->url().toString());
}

// Decides whether going back leaves the current document. With Doc1 holding A, B and Doc2 holding
// C, a click on C finds index 0, so Doc2 is removed and Doc1's title returns. A click on B then
// finds index 1 and changes no entry.
void AssistantHelpWidget::onBackClicked()
{
    if (m_backTimer->isActive())
        return;
    // Started before the action is triggered, so that onUrlChanged already ignores the address
    // change this click causes.
    m_backTimer->start();
    const QString current = m_webView->url().toString();
    if (!m_history.isEmpty()) {
        const int found = m_history.last().urls.lastIndexOf(current);
        // The oldest entry is kept even on its first address, so a title and a list for new
        // addresses remain.
        if (found == 0 && m_history.size() > 1) {
            m_history.removeLast();
            setTitle(m_history.last().title);
        }
    }
    // Stays off until updateBackButton or onLoadResults asks the page again whether it can go
    // back.
    m_backButton->setEnabled(false);
    m_webView->pageAction(QCefWebPage::Back)->trigger();
}

void AssistantHelpWidget::updateBackButton()
{
    if (!m_backButton->isVisible())
        return;
    // A single document with a single address has nothing before it, even if the page's own Back
    // action is enabled, as a replaced redirect address can leave it.
    if (m_history.size() == 1 && m_history.first().urls.size() == 1)
        m_backButton->setEnabled(false);
    else
        m_backButton->setEnabled(m_webView->pageAction(QCefWebPage::Back)->isEnabled());
}

// One failure decides the whole burst: failed at 0 ms and succeeded at 100 ms still shows the
// load-failed page at 500 ms, because success does not raise the flag again.
void AssistantHelpWidget::onLoadFinished(bool ok)
{
    if (!ok)
        m_loadSucceeded = false;
    if (!m_loadFinishedTimer->isActive())
        m_loadFinishedTimer->start();
}

// Runs once per burst and shows its outcome.
void AssistantHelpWidget::onLoadResults()
{
    m_spinner->hide();
    if (m_backButton->isVisible())
        m_backButton->setEnabled(m_webView->pageAction(QCefWebPage::Back)->isEnabled());
    if (m_loadSucceeded) {
        // Applies to a document opened without a title; a title that was given is not overwritten
        // by the page's own.
        if (m_titleLabel->text().isEmpty())
            setTitle(m_webView->webPage()->title());
        m_stack->setCurrentIndex(0);
    } else {
        m_stack->setCurrentIndex(1);
    }
    // Undoes the hiding done by onClickedReloadBtn whatever the outcome, so the content is there
    // the next time page 1 is shown.
    m_loadFailedContent->setVisible(true);
}

// The flag must be raised before the reload, or the old failure would still count when the results
// come in. Page 1 stays current with its content hidden until onLoadResults picks a page.
void AssistantHelpWidget::onClickedReloadBtn()
{
    m_loadSucceeded = true;
    m_spinner->hide();
    if (m_widgetType != HelpWidgetType::Home)
        m_spinner->show(tr("ID_Requesting"));
    m_loadFailedContent->hide();
    m_webView->reload();
}

void AssistantHelpWidget::onTriggerDownload(QString url)
{
    KivChat::WebPageParts::saveDownload(this, url);
}

void AssistantHelpWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showTitle();
    // No layout places the toolbar, so each resize puts it back at the right edge, centred in the
    // title height: a 24 high toolbar lands at y = 12.
    m_toolbar->move(width() - m_toolbar->width(), (TitleHeight - m_toolbar->height()) / 2);
    m_toolbar->raise();
}

void AssistantHelpWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

void AssistantHelpWidget::changeEvent(QEvent *event)
{
    // Following the state instead of the button's click also covers a window maximised or restored
    // by the system.
    if (event->type() == QEvent::WindowStateChange)
        KivChat::WebPageParts::showMaximizeLook(m_maxButton, windowState());
    QWidget::changeEvent(event);
}

void AssistantHelpWidget::onShowMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void AssistantHelpWidget::onShowMinimized()
{
    showMinimized();
}

void AssistantHelpWidget::onCloseWidget()
{
    // The callback is sent before close(), because closing also schedules this window, and the web
    // view with it, for deletion.
    if (m_widgetType == HelpWidgetType::Home)
        m_webView->webPage()->runJavaScript(callback(CloseDetail));
    close();
}

// Serves both the click and the hover check, which calls it again while the pointer rests there;
// the early return keeps an open pop-up from being set up anew.
void AssistantHelpWidget::onClickedSharedButton()
{
    if (!m_sharePopup->isHidden())
        return;
    // Read afresh, since onUrlChanged skips the address while a back step is under way.
    m_shareWidget->setShareUrl(m_webView->url().toString());
    m_sharePopup->show();
    m_sharePopup->raise();
    // Lines up the pop-up's right edge with the button's, 12 pixels below it: a corner at (1000,
    // 33) and a width of 322 put it at (678, 45).
    const QPoint corner = m_shareButton->mapTo(this, QPoint(m_shareButton->width(), m_shareButton->height()));
    m_sharePopup->move(corner.x() - m_sharePopup->width(), corner.y() + SharePopupGap);
}

void AssistantHelpWidget::followSharePopupHover()
{
    // Where the pointer is now, not what the last enter and leave events said.
    const auto pointerOn = [](QWidget *widget) {
        // The visibility test is needed because a hidden widget keeps its rectangle: without it, a
        // pointer over the place where the pop-up last stood would open it again.
        return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
    };
    if (!pointerOn(m_sharePopup) && !pointerOn(m_shareButton))
        m_sharePopup->hide();
    else
        onClickedSharedButton();
}
