/*
 * Plays a browser page in one of two ways, chosen by the view's engine state. In a recording view
 * it keeps the history itself and emits the signals of a load, partly at once and partly from zero
 * timers. Over the engine, requests go down to the backend, and the signals are emitted when its
 * listener calls come back. An address asked for while the engine is still starting waits in
 * m_pendingLoad, which engineReady hands to the engine and engineMissing plays as a recorded load.
 */
#include "QCefWebPage.h"

#include "KivWebView.h"
#include "QCefWebView.h"
#include "WebEngineBackend.h"

#include <KivCommonEngine/SideModule.h>
#include <KivCommonEngine/StandIn.h>

#include <QAction>
#include <QTimer>
#include <QtDebug>

namespace {

bool &engineModuleLoaded()
{
    static bool loaded = false;
    return loaded;
}

// Over the engine, a failing answer makes its requests fail; the module's switch is looked up
// once a view has loaded the module (which reads nothing of this before).
void tellEngine(QCefWebPage::LoadAnswer answer)
{
    // The guard must precede the static below: its lookup runs once, and a null result from before
    // the module was loaded would be kept for the rest of the program.
    if (!engineModuleLoaded())
        return;
    static const auto loadsFail = reinterpret_cast<WebEngineLoadsFail>(
        SideModule::resolve(reinterpret_cast<const void *>(&QCefWebView::setEngineWanted),
                            QStringLiteral("libKivWebEngine.so"), KIV_WEB_ENGINE_LOADS_FAIL));
    if (loadsFail)
        loadsFail(answer == QCefWebPage::LoadAnswer::Fail);
}

QCefWebPage::LoadAnswer &loadAnswer()
{
    // Allocated once and not deleted, so the pointer the reset hook captures stays valid.
    static QCefWebPage::LoadAnswer *answer = []() {
        auto *made = new QCefWebPage::LoadAnswer(QCefWebPage::LoadAnswer::Succeed);
        StandIn::onReset([made]() {
            *made = QCefWebPage::LoadAnswer::Succeed;
            tellEngine(*made);
        });
        return made;
    }();
    return *answer;
}

} // namespace

void QCefWebPage::setLoadAnswer(LoadAnswer answer)
{
    loadAnswer() = answer;
    tellEngine(answer);
}

QCefWebPage::QCefWebPage(QCefWebView *view)
    : QObject(view)
    , m_view(view)
    , m_back(new QAction(this))
{
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, this, &QCefWebPage::goBack);
}

void QCefWebPage::setOpenLinkPolicy(int policy)
{
    m_openLinkPolicy = policy;
    m_view->recorder().record(QStringLiteral("setOpenLinkPolicy"), {policy});
}

void QCefWebPage::setJavaScriptOutputEnabled(bool enabled)
{
    m_view->recorder().record(QStringLiteral("setJavaScriptOutputEnabled"), {enabled});
}

void QCefWebPage::setUrlVisibleInErrorPage(bool visible)
{
    m_view->recorder().record(QStringLiteral("setUrlVisibleInErrorPage"), {visible});
}

void QCefWebPage::setBackgroundColor(const QColor &color)
{
    m_background = color;
    if (m_view->m_engine)
        m_view->m_engine->setPageColor(color);
    m_view->update();
}

void QCefWebPage::runJavaScript(const QString &script)
{
    m_scripts.append(script);
    m_view->recorder().record(QStringLiteral("runJavaScript"), {script});
    // Before the engine runs there is no document to run it in, as in a page still blank.
    if (m_view->m_engine)
        m_view->m_engine->runScript(script);
}

// While the engine is still starting this is empty, although url() already gives the requested
// address.
QUrl QCefWebPage::documentUrl() const
{
    if (!m_view->usesEngine())
        return m_url;
    return m_view->m_engine ? m_view->m_engine->documentUrl() : QUrl();
}

QAction *QCefWebPage::action(int action) const
{
    return action == Back ? m_back : nullptr;
}

void QCefWebPage::startLoad(const QUrl &url)
{
    if (m_view->usesEngine()) {
        m_url = url;
        m_title.clear();
        m_loading = true;
        if (WebEngineBackend *engine = m_view->m_engine) {
            // The offer applies to documents made afterwards, so it has to come before the load.
            engine->offerBridges(KivWebView::isServiceAddress(url));
            engine->loadPage(url);
        } else {
            // One address is kept, not a queue: loading A then B before the engine runs loads only
            // B.
            m_pendingLoad = url;
        }
        return;
    }
    // A load joins the page's history, as a followed link does.
    m_history.append(url);
    m_url = url;
    m_title.clear();
    m_loading = true;
    // Lets queued steps recognise that they are outdated. Loads A and B in one turn get serials 1
    // and 2; when A's timers fire they compare 1 with 2 and do nothing, so only B reports its
    // address and its end.
    const int serial = ++m_loadSerial;
    updateBackAction();
    emit loadingStateChanged(true, false, false);
    // The engine tells the new address on a later turn, as it tells the load's end.
    QTimer::singleShot(0, this, [this, serial, url]() {
        if (serial == m_loadSerial)
            emit urlChanged(url);
    });
    if (loadAnswer() == LoadAnswer::Hold)
        return;
    // Taken now, so changing the answer after the load began doesn't alter how this load ends.
    const bool ok = loadAnswer() == LoadAnswer::Succeed;
    // A newer load replaces one still on its way.
    QTimer::singleShot(0, this, [this, serial, ok]() {
        // m_loading is already false if finishLoad was called by hand before this turn; a second
        // call would only log a warning.
        if (serial == m_loadSerial && m_loading)
            finishLoad(ok);
    });
}

void QCefWebPage::reload()
{
    if (m_url.isEmpty())
        return;
    if (m_view->usesEngine()) {
        // A view still waiting for its engine loads its address once it runs.
        if (m_view->m_engine) {
            m_loading = true;
            m_view->m_engine->reloadPage();
        }
        return;
    }
    // startLoad appends the address again: [A, B] becomes [A, B, B], and the saved copy puts [A,
    // B] back. The back action is then updated again, since a lone [A] had briefly counted as two
    // entries.
    const QList<QUrl> history = m_history;
    startLoad(m_url);
    // Reloading stays on the same place of the history.
    m_history = history;
    updateBackAction();
}

void QCefWebPage::engineReady()
{
    if (!engineModuleLoaded()) {
        engineModuleLoaded() = true;
        // An answer set before the module was loaded went no further than loadAnswer(), so it is
        // passed on here, ahead of the first load.
        tellEngine(loadAnswer());
    }
    WebEngineBackend *engine = m_view->m_engine;
    engine->setPageColor(m_background);
    const QUrl pending = m_pendingLoad;
    m_pendingLoad.clear();
    if (!pending.isEmpty()) {
        engine->offerBridges(KivWebView::isServiceAddress(pending));
        engine->loadPage(pending);
    }
}

// The view has set its state to None before calling this, so startLoad takes the recording path
// instead of storing the address as pending again.
void QCefWebPage::engineMissing()
{
    m_loading = false;
    const QUrl pending = m_pendingLoad;
    m_pendingLoad.clear();
    if (!pending.isEmpty())
        startLoad(pending);
}

bool QCefWebPage::engineCanGoForward() const
{
    return m_view->m_engine && m_view->m_engine->canGoForward();
}

void QCefWebPage::engineLoadStarted()
{
    m_loading = true;
    // Refreshed first, because the signal reads its back flag from the action.
    updateBackAction();
    emit loadingStateChanged(true, m_back->isEnabled(), engineCanGoForward());
}

void QCefWebPage::engineLoadFinished(bool ok)
{
    m_loading = false;
    updateBackAction();
    emit loadingStateChanged(false, m_back->isEnabled(), engineCanGoForward());
    emit loadFinished(ok);
}

void QCefWebPage::engineUrlChanged(const QUrl &url)
{
    m_url = url;
    // A document of another site gets no transport to reach the bridges at all.
    if (m_view->m_engine)
        m_view->m_engine->offerBridges(KivWebView::isServiceAddress(url));
    updateBackAction();
    emit urlChanged(url);
    // A move within the document (its fragment) loads nothing.
    if (!m_loading)
        emit loadingStateChanged(false, m_back->isEnabled(), engineCanGoForward());
}

void QCefWebPage::engineTitleChanged(const QString &title)
{
    // startLoad clears the title, so a newly loaded page with the same title as the last is still
    // announced.
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void QCefWebPage::engineDownloadRequested(const QUrl &url)
{
    emit triggerDownload(url.toString());
}

bool QCefWebPage::engineServesBridges(const QUrl &documentUrl) const
{
    // Judged by the address passed in, not m_url, which startLoad already sets to the next page
    // while the old document's scripts can still run.
    return KivWebView::isServiceAddress(documentUrl);
}

void QCefWebPage::finishLoad(bool ok, const QString &title)
{
    if (!m_loading) {
        qWarning() << "web page: no load to finish";
        return;
    }
    // Cleared before the signals, so a slot that asks isLoading() gets false.
    m_loading = false;
    if (!title.isEmpty() && title != m_title) {
        m_title = title;
        emit titleChanged(title);
    }
    emit loadingStateChanged(false, m_history.size() > 1, false);
    emit loadFinished(ok);
}

// Unlike startLoad, this emits at once and leaves the title, the loading flag and the load serial
// alone.
void QCefWebPage::navigate(const QUrl &url)
{
    m_history.append(url);
    m_url = url;
    updateBackAction();
    m_view->update();
    emit urlChanged(url);
    emit loadingStateChanged(false, m_history.size() > 1, false);
}

void QCefWebPage::requestDownload(const QString &url)
{
    emit triggerDownload(url);
}

void QCefWebPage::goBack()
{
    if (m_view->usesEngine()) {
        if (m_view->m_engine)
            m_view->m_engine->goBack();
        return;
    }
    if (m_history.size() < 2)
        return;
    // The last entry is the current page: [A, B] becomes [A] and A is shown. B is forgotten, which
    // is why recording views report no way forward. No load is played, so loadFinished isn't
    // emitted.
    m_history.removeLast();
    m_url = m_history.last();
    updateBackAction();
    m_view->update();
    emit urlChanged(m_url);
    emit loadingStateChanged(false, m_history.size() > 1, false);
}

void QCefWebPage::updateBackAction()
{
    if (m_view->usesEngine()) {
        // Stays disabled while the engine is still starting.
        m_back->setEnabled(m_view->m_engine && m_view->m_engine->canGoBack());
        return;
    }
    m_back->setEnabled(m_history.size() > 1);
}
