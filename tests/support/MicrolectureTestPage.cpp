/*
 * Sets up a micro-lecture page whose bridge a test can call directly. Calls go through the web
 * view by the name the constructor registered.
 */
#include "MicrolectureTestPage.h"

#include <KivChat/microlecture/MicrolectureBaseWebBridge.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>

const QString MicrolectureTestPage::BridgeName = QStringLiteral("microlectureBridge");

MicrolectureTestPage::MicrolectureTestPage()
{
    m_webBridge = new MicrolectureBaseWebBridge(m_webView, this);
    // Registered before the load starts, so the bridge is in place when the page's script runs.
    m_webView->registerObject(m_webBridge, BridgeName);
    m_webView->load(QUrl(KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(),
                                               QStringLiteral("/client/pages/microlecture/index.html"))));
}

QVariant MicrolectureTestPage::call(const QString &method, const QVariantList &args)
{
    return m_webView->callBridge(BridgeName, method, args);
}

void MicrolectureTestPage::setLists(const QString &uploads, const QString &drafts)
{
    m_uploadList = uploads;
    m_draftList = drafts;
}
