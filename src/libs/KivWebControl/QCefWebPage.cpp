#include "QCefWebPage.h"

#include "QCefWebView.h"

#include <KivCommonEngine/StandIn.h>

#include <QAction>
#include <QTimer>
#include <QtDebug>

namespace {

QCefWebPage::LoadAnswer &loadAnswer()
{
    static QCefWebPage::LoadAnswer *answer = []() {
        auto *made = new QCefWebPage::LoadAnswer(QCefWebPage::LoadAnswer::Succeed);
        StandIn::onReset([made]() { *made = QCefWebPage::LoadAnswer::Succeed; });
        return made;
    }();
    return *answer;
}

} // namespace

void QCefWebPage::setLoadAnswer(LoadAnswer answer)
{
    loadAnswer() = answer;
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
    m_view->update();
}

void QCefWebPage::runJavaScript(const QString &script)
{
    m_scripts.append(script);
    m_view->recorder().record(QStringLiteral("runJavaScript"), {script});
}

QAction *QCefWebPage::action(int action) const
{
    return action == Back ? m_back : nullptr;
}

void QCefWebPage::startLoad(const QUrl &url)
{
    // A load joins the page's history, as a followed link does.
    m_history.append(url);
    m_url = url;
    m_title.clear();
    m_loading = true;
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
    const bool ok = loadAnswer() == LoadAnswer::Succeed;
    // A newer load replaces one still on its way.
    QTimer::singleShot(0, this, [this, serial, ok]() {
        if (serial == m_loadSerial && m_loading)
            finishLoad(ok);
    });
}

void QCefWebPage::reload()
{
    if (m_url.isEmpty())
        return;
    const QList<QUrl> history = m_history;
    startLoad(m_url);
    // Reloading stays on the same place of the history.
    m_history = history;
    updateBackAction();
}

void QCefWebPage::finishLoad(bool ok, const QString &title)
{
    if (!m_loading) {
        qWarning() << "web page: no load to finish";
        return;
    }
    m_loading = false;
    if (!title.isEmpty() && title != m_title) {
        m_title = title;
        emit titleChanged(title);
    }
    emit loadingStateChanged(false, m_history.size() > 1, false);
    emit loadFinished(ok);
}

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
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    m_url = m_history.last();
    updateBackAction();
    m_view->update();
    emit urlChanged(m_url);
    emit loadingStateChanged(false, m_history.size() > 1, false);
}

void QCefWebPage::updateBackAction()
{
    m_back->setEnabled(m_history.size() > 1);
}
