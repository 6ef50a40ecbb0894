/*
 * Shows a class's web homepage with a load-failed page behind it, and carries out what the page's
 * script asks for. reset binds the class and starts the load under a spinner; the load's end hides
 * the spinner and picks the page or the failure page. Script calls arrive through the bridge and
 * use the bound class id, so they make sense only after a successful reset. Requests that concern
 * other windows, such as pop-ups and title changes, leave as signals on the shared bus. The title
 * bar, window buttons and frameless handling exist only for the Popup type.
 */
#include "web/ClusterHomepageWidget.h"

#include "common/PopupTimes.h"
#include "common/ScriptString.h"
#include "common/ServicePageView.h"
#include "web/ClusterHomepageWebBridge.h"
#include "web/PageSpinner.h"
#include "web/WebPageParts.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/FramelessManager.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <algorithm>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

// Height of the strip handed to the frameless manager, and the height in which the toolbar is
// centred.
constexpr int TitleHeight = 48;
constexpr int OpenLinkPolicy = 2;
constexpr int BrowserType = 1;
constexpr int PopupNonClientHeight = 100;

// A JSON argument of the page: the object it holds, or an empty one.
QJsonObject jsonArgument(const QString &paramJson)
{
    return QJsonDocument::fromJson(paramJson.toUtf8()).object();
}

// A value of the page's argument as text (a number becomes its decimal text).
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

// Compact JSON such as {"name":"Maths"}; a null info gives an empty name, so the script still
// receives a valid object.
QString nameJson(const ClusterInfoPtr &info)
{
    const QJsonObject name{{QStringLiteral("name"), info ? info->name : QString()}};
    return QString::fromUtf8(QJsonDocument(name).toJson(QJsonDocument::Compact));
}

} // namespace

ClusterHomepageWidget::ClusterHomepageWidget(HomepageDisplayType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    // Closing destroys the widget, so a pointer kept elsewhere dangles after close().
    setAttribute(Qt::WA_DeleteOnClose);
    m_spinner = new PageSpinner(this);
    m_stack = new QStackedWidget(this);
    // The order matters: the web page becomes index 0 and the load-failed page index 1, which
    // onLoadFinished and currentPage rely on.
    m_stack->addWidget(createWebPage());
    m_stack->addWidget(
        KivChat::WebPageParts::createLoadFailedPage(this, &m_loadFailedContent, [this]() { onClickedReloadBtn(); }));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);

    if (m_type == Popup) {
        // The toolbar must exist before the first resize event, because resizeEvent uses it
        // without a check for the Popup type.
        createToolbar();
        resize(826, 565);
        setMinimumSize(450, 300);
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        FramelessManager::instance()->addFramelessWidget(this, TitleHeight);
        setObjectName(QStringLiteral("MainWindowWindow"));
        m_webView->captureNonClientArea(PopupNonClientHeight, QString());
    }
    connect(ContactsEngine::instance(), &ContactsEngine::updateClusterInfo, this,
            &ClusterHomepageWidget::onUpdateClusterInfo);
}

// Builds page 0 of the stack. m_titleLabel is made for a pop-up only and stays null when embedded,
// which showTitle checks.
QWidget *ClusterHomepageWidget::createWebPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_type == Popup) {
        QHBoxLayout *titleLayout = nullptr;
        QWidget *titleBar = KivChat::WebPageParts::createTitleBar(page, &titleLayout);
        m_titleLabel = KivChat::WebPageParts::createTitleLabel(titleBar);
        titleLayout->addWidget(m_titleLabel);
        titleLayout->addStretch();
        QFrame *line = KivChat::WebPageParts::createTitleLine(page);
        layout->addWidget(titleBar);
        layout->addWidget(line);
    }
    m_webView = new KivWebView(this);
    KivChat::setUpServicePageView(m_webView, OpenLinkPolicy, BrowserType);
    connect(m_webView->webPage(), &QCefWebPage::loadFinished, this, &ClusterHomepageWidget::onLoadFinished);
    connect(m_webView->webPage(), &QCefWebPage::triggerDownload, this, &ClusterHomepageWidget::onTriggerDownload);
    // The bridge must have this widget as its parent: it finds its page by casting parent(), and
    // any other parent would make its calls do nothing.
    m_bridge = new ClusterHomepageWebBridge(m_webView, this);
    m_webView->registerObject(m_bridge, QStringLiteral("creation"));
    layout->addWidget(m_webView);
    return page;
}

// The toolbar is a child of the window and in no layout, so it floats over the title bar;
// resizeEvent places it and raises it again.
void ClusterHomepageWidget::createToolbar()
{
    QHBoxLayout *layout = nullptr;
    m_toolbar = KivChat::WebPageParts::createToolbar(this, &layout);
    layout->addStretch();
    const auto buttons = KivChat::WebPageParts::addWindowButtons(layout, m_toolbar);
    m_maxButton = buttons.max;
    connect(buttons.min, &QPushButton::clicked, this, &ClusterHomepageWidget::onShowMinimized);
    connect(buttons.max, &QPushButton::clicked, this, &ClusterHomepageWidget::onShowMaximized);
    connect(buttons.close, &QPushButton::clicked, this, &ClusterHomepageWidget::onCloseWidget);
    layout->addSpacing(14);
    m_toolbar->raise();
}

// An unknown class returns before anything changes, so the earlier class and its page stay in
// place.
void ClusterHomepageWidget::reset(const ClusterID &id, const QString &url)
{
    const ClusterInfoPtr info = id.id() == 0 ? nullptr : ContactsEngine::instance()->clusterInfo(id, false);
    if (!info) {
        qWarning() << "homepage for a class the engine does not know:" << id.toString();
        return;
    }
    // Set before the load starts, since the page's script may ask for the course name, which is
    // looked up by this id.
    m_clusterId = id;
    startLoading();
    // Embedded ignores url: school 12 and class 345 give the path
    // /client/basic/creation/doc/12/345/classgroup on the web base address. A pop-up loads url as
    // given.
    const QString address = m_type == Embedded
        ? KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(),
                                QStringLiteral("/client/basic/creation/doc/%1/%2/classgroup")
                                    .arg(info->schoolId)
                                    .arg(id.id()))
        : url;
    m_webView->resetLoadedFinishedFlag();
    m_webView->load(QUrl(address, QUrl::TolerantMode), QString());
}

void ClusterHomepageWidget::setTitle(const QString &title)
{
    m_title = title;
    showTitle();
}

int ClusterHomepageWidget::currentPage() const
{
    return m_stack->currentIndex();
}

// Follows the spinner, not the web view, so it also turns false when the spinner's time limit runs
// out before the load ends.
bool ClusterHomepageWidget::isLoading() const
{
    return m_spinner->isShown();
}

// Rebuilds the card from known keys instead of passing the page's JSON through. Numbers become
// text, so a classId of 345 is sent as "345", and a missing key becomes an empty string. The card
// goes to the bound class, whatever classId the page names.
void ClusterHomepageWidget::shareToIm(QString paramJson)
{
    const QJsonObject param = jsonArgument(paramJson);
    const QJsonObject card{
        {QStringLiteral("title"), textOf(param, "title")},
        {QStringLiteral("des"), QString()},
        {QStringLiteral("url"), textOf(param, "url")},
        {QStringLiteral("classId"), textOf(param, "classId")},
        {QStringLiteral("schoolId"), textOf(param, "schoolId")},
        {QStringLiteral("collectionId"), textOf(param, "collectionId")},
    };
    ChatEngine::instance()->sendCustomMsg(int(ChatMsgType::ClusterHomepage), m_clusterId,
                                          QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact)),
                                          QString(), {}, 0);
    SimpleMessagePopup::popupSimpleMessage(tr("ID_CloudSpace_TransmitSuccessTip"), this, KivChat::TipPopupMs);
}

void ClusterHomepageWidget::popupWindow(QString paramJson)
{
    const QString url = textOf(jsonArgument(paramJson), "url");
    // The pop-up gets this page's bridge: only the service's own pages may have one.
    if (!KivWebView::isServiceAddress(QUrl(url, QUrl::TolerantMode))) {
        // Only the length is logged, which keeps the refused address itself out of the log.
        qWarning() << "homepage pop-up refused: not a page of the service, address length" << url.size();
        return;
    }
    auto *bus = ImSignalObject::instance();
    emit bus->signalPopupClusterHomepage(m_clusterId, url);
}

QString ClusterHomepageWidget::getCourseName()
{
    return nameJson(ContactsEngine::instance()->clusterInfo(m_clusterId, false));
}

// Despite its name, title is a JSON object holding a "title" key. The new title is only announced
// with the class id; this widget's own title changes through setTitle.
void ClusterHomepageWidget::changeTitle(QString title)
{
    auto *bus = ImSignalObject::instance();
    emit bus->signalClusterHomepageTitleChanged(m_clusterId, textOf(jsonArgument(title), "title"));
}

void ClusterHomepageWidget::notifyDocCreated(bool isCreate)
{
    if (isCreate)
        emit clusterHomepageCreated();
}

void ClusterHomepageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_type != Popup)
        return;
    showTitle();
    // Keeps the toolbar at the right edge, centred in the title strip: at a width of 826 the
    // toolbar of 168 by 24 goes to x 658, y 12.
    m_toolbar->move(width() - m_toolbar->width(), (TitleHeight - m_toolbar->height()) / 2);
    m_toolbar->raise();
}

// Following the window state rather than the button's click keeps the button right when the window
// is maximized or restored by other means.
void ClusterHomepageWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_type != Popup || event->type() != QEvent::WindowStateChange)
        return;
    KivChat::WebPageParts::showMaximizeLook(m_maxButton, windowState());
}

void ClusterHomepageWidget::onShowMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ClusterHomepageWidget::onShowMinimized()
{
    showMinimized();
}

void ClusterHomepageWidget::onCloseWidget()
{
    close();
}

// The stack stays on the failure page while reloading, with its content hidden, so a blank page
// shows under the spinner until onLoadFinished decides.
void ClusterHomepageWidget::onClickedReloadBtn()
{
    startLoading();
    m_loadFailedContent->hide();
    m_webView->reload();
}

void ClusterHomepageWidget::onLoadFinished(bool ok)
{
    stopLoading();
    m_stack->setCurrentIndex(ok ? 0 : 1);
    m_loadFailedContent->setVisible(!ok);
}

// The engine reports changed classes in a list; the script is called only when the bound class is
// in it and its info can still be had.
void ClusterHomepageWidget::onUpdateClusterInfo(const std::vector<ClusterID> &clusters)
{
    if (std::find(clusters.begin(), clusters.end(), m_clusterId) == clusters.end())
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info)
        return;
    // The JSON goes through scriptString before it is put into the script, because a name may hold
    // quotes or other characters that would break the call.
    m_webView->webPage()->runJavaScript(QStringLiteral("window.kivClientAPI.callback('changeCourseName', %1)")
                                            .arg(KivChat::scriptString(nameJson(info))));
}

void ClusterHomepageWidget::onTriggerDownload(QString url)
{
    KivChat::WebPageParts::saveDownload(this, url);
}

void ClusterHomepageWidget::startLoading()
{
    m_spinner->show(tr("ID_Requesting"));
}

void ClusterHomepageWidget::stopLoading()
{
    m_spinner->hide();
}

// Elides from the full m_title every time, so widening the window brings cut text back. A pop-up
// 826 wide with its toolbar of 168 leaves 618 for the text; qMax keeps a narrow window from giving
// a negative width.
void ClusterHomepageWidget::showTitle()
{
    if (!m_titleLabel)
        return;
    const int width = this->width() - (m_toolbar ? m_toolbar->width() : 0) - 40;
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, qMax(0, width)));
}
