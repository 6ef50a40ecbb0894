/*
 * Drives one web view and joins it to its host: commands go down to the view or page, and the
 * page's signals go up to the listener. Bridges take two independent steps, publish to register a
 * facade under a name and offerBridges to attach the channel to the page. Even then each access is
 * checked again by the facade, which calls back into documentUrl. The listener is used without a
 * null check, so it must outlive this object.
 */
#include "EngineView.h"

#include "BridgeFacade.h"
#include "EnginePage.h"
#include "EngineProfile.h"

#include <KivWebControl/WebEngineListener.h>

#include <QWebChannel>
#include <QWebEngineDownloadItem>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtDebug>

EngineView::EngineView(QWidget *parent, WebEngineListener *listener)
    : m_listener(listener)
    , m_view(new QWebEngineView(parent))
    , m_page(new EnginePage(EngineProfile::profile(), m_view))
    , m_channel(new QWebChannel(this))
{
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this]() { m_listener->engineLoadStarted(); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { m_listener->engineLoadFinished(ok); });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) { m_listener->engineUrlChanged(url); });
    connect(m_page, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { m_listener->engineTitleChanged(title); });
    connect(EngineProfile::profile(), &QWebEngineProfile::downloadRequested, this, &EngineView::onDownloadRequested);
}

EngineView::~EngineView()
{
    // The view goes first, and with it the page: nothing reaches the listener after this.
    disconnect(m_page, nullptr, this, nullptr);
    // The channel is a child of this object and dies only after this body, so the page lets go of
    // it first.
    m_page->setWebChannel(nullptr);
    delete m_view;
}

QWidget *EngineView::pageWidget()
{
    return m_view;
}

void EngineView::loadPage(const QUrl &url)
{
    m_view->load(url);
}

void EngineView::reloadPage()
{
    m_view->reload();
}

void EngineView::goBack()
{
    m_view->back();
}

bool EngineView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool EngineView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

QUrl EngineView::documentUrl() const
{
    // The history's current entry is the document committed, not an address on its way.
    const QWebEngineHistoryItem current = m_page->history()->currentItem();
    // With no valid entry, as before a first load, the answer is an empty URL.
    return current.isValid() ? current.url() : QUrl();
}

QString EngineView::pageTitle() const
{
    return m_page->title();
}

void EngineView::runScript(const QString &script)
{
    m_page->runJavaScript(script);
}

void EngineView::setPageColor(const QColor &color)
{
    m_page->setBackgroundColor(color);
}

void EngineView::publish(const QString &name, QObject *bridge, int firstMethod, int firstProperty)
{
    // The channel must forget the old facade before it is deleted, or it would keep a dangling
    // pointer. Publishing a name again replaces its facade, and publishing it with a null bridge
    // just withdraws it.
    if (BridgeFacade *earlier = m_facades.take(name)) {
        m_channel->deregisterObject(earlier);
        delete earlier;
    }
    if (!bridge)
        return;
    auto *facade = new BridgeFacade(name, bridge, firstMethod, firstProperty, this, m_listener, this);
    m_facades.insert(name, facade);
    m_channel->registerObject(name, facade);
}

void EngineView::offerBridges(bool offered)
{
    // The page starts without a channel, matching the initial false of m_offered, so a repeated
    // value needs no work.
    if (offered == m_offered)
        return;
    m_offered = offered;
    m_page->setWebChannel(offered ? m_channel : nullptr);
}

void EngineView::onDownloadRequested(QWebEngineDownloadItem *download)
{
    // The profile is every view's; the host carries out the download of its own page's.
    if (!download || download->page() != m_page)
        return;
    // The address is read before the cancel, which stops the engine from saving the file itself.
    const QUrl url = download->url();
    download->cancel();
    m_listener->engineDownloadRequested(url);
}
