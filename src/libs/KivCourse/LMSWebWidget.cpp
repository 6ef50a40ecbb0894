/*
 * Turns course, role and school into page addresses, loads them in an embedded web view and tracks
 * when the load is finished. The public load methods all go through load, which clears the loaded
 * state; completion then arrives through setLoaded, from the view's signal when it uses the engine
 * and from a zero timer otherwise. setLoaded runs the waiting callback once.
 */
#include "LMSWebWidget.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QTimer>
#include <QVBoxLayout>

namespace {

QString pageAddress(const char *page, quint64 courseId, const QString &role, quint64 schoolId,
                    const QString &extraQuery)
{
    QString address = QStringLiteral("lms/%1?courseId=%2&role=%3&schoolId=%4")
                          .arg(QLatin1String(page))
                          .arg(courseId)
                          .arg(role)
                          .arg(schoolId);
    // The extra query is appended as it stands, so it must come without a leading "&": "a=1" makes
    // "...&schoolId=3&a=1".
    if (!extraQuery.isEmpty())
        address += QLatin1Char('&') + extraQuery;
    return address;
}

} // namespace

LMSWebWidget::LMSWebWidget(quint64 schoolId, quint64 courseId, QWidget *parent, int theme)
    : QWidget(parent)
    , m_view(new KivWebView(this))
    , m_schoolId(schoolId)
    , m_courseId(courseId)
{
    m_view->setObjectName(QStringLiteral("lmsView"));
    m_view->setTheme(theme);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Over the engine the page says when it has loaded (the blank page is no load of the
    // learning system's).
    connect(m_view, &KivWebView::signalPageLoadFinished, this, [this](bool ok) {
        // resetToBlankPage sets the course to 0 before loading, which is how the blank page's
        // finish is told apart here.
        if (ok && m_view->usesEngine() && m_courseId != 0)
            setLoaded(true);
    });
}

void LMSWebWidget::loadUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery)
{
    const QString address = pageAddress("course", courseId, role, schoolId, extraQuery);
    load(address, address, courseId, schoolId);
}

void LMSWebWidget::loadScoreUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery)
{
    const QString address = pageAddress("score", courseId, role, schoolId, extraQuery);
    load(address, address, courseId, schoolId);
}

void LMSWebWidget::loadTeachPlanUrl(quint64 courseId, quint64 schoolId)
{
    // The kept address is a plain text such as "teaching plan 12 3", while the view gets the real
    // page path; the other loads use one string for both.
    load(QStringLiteral("teaching plan %1 %2").arg(courseId).arg(schoolId),
         QStringLiteral("lms/teachplan?courseId=%1&schoolId=%2").arg(courseId).arg(schoolId), courseId, schoolId);
}

void LMSWebWidget::load(const QString &address, const QString &page, quint64 courseId, quint64 schoolId)
{
    m_courseId = courseId;
    m_schoolId = schoolId;
    m_address = address;
    m_loads << address;
    m_loaded = false;
    m_view->load(QUrl(KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), page), QUrl::TolerantMode),
                 QString());
    // The page answers on a later turn; a newer load takes the place of this one.
    const int number = ++m_loadNumber;
    // With the engine, the view's own finish signal reports the load, so a timer would report it
    // too early.
    if (m_view->usesEngine())
        return;
    // Two loads in the same turn queue timers 1 and 2; the first finds m_loadNumber at 2 and does
    // nothing, so the callback waits for the newer load.
    QTimer::singleShot(0, this, [this, number]() {
        if (number == m_loadNumber)
            setLoaded(true);
    });
}

void LMSWebWidget::runJs(const QString &script)
{
    // The script is kept and passed on whether or not the page has loaded.
    m_scripts << script;
    m_view->webPage()->runJavaScript(script);
}

void LMSWebWidget::setCallbackWhenPageLoadFinished(std::function<void()> callback)
{
    m_loadFinished = std::move(callback);
}

void LMSWebWidget::setLoaded(bool loaded)
{
    m_loaded = loaded;
    // A false state leaves the callback waiting for the next finished load.
    if (!loaded || !m_loadFinished)
        return;
    // The member is emptied before the call so that the callback can register a successor without
    // it being wiped afterwards.
    const std::function<void()> finished = std::move(m_loadFinished);
    m_loadFinished = nullptr;
    finished();
}

void LMSWebWidget::resetToBlankPage()
{
    // Raising the number outdates a timer still queued, which would otherwise mark the blank page
    // as loaded. A waiting callback survives for the next real load, and the blank address is not
    // added to m_loads.
    ++m_loadNumber;
    m_courseId = 0;
    m_schoolId = 0;
    m_loaded = false;
    m_address = QStringLiteral("about:blank");
    m_view->load(QUrl(m_address), QString());
}
