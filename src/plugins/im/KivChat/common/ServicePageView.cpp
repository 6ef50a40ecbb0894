/*
 * Applies one set of options to a view and its page, of which only the link policy and the browser
 * type vary by caller. The view must exist and have its page already, as both are used at once.
 */
#include "common/ServicePageView.h"

#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

namespace KivChat {

void setUpServicePageView(KivWebView *view, int openLinkPolicy, int browserType)
{
    view->setAttribute(Qt::WA_AcceptTouchEvents, false);
    view->setTheme(KivWebView::Light);
    view->webPage()->setOpenLinkPolicy(openLinkPolicy);
    view->webPage()->setJavaScriptOutputEnabled(true);
    view->captureNonClientArea(60, QString());
    view->setEnableFullScreen(true);
    view->setAllowZoom(true);
    view->webPage()->setUrlVisibleInErrorPage(true);
    view->setAcceptDrops(true);
    view->SetBrowserType(browserType);
}

} // namespace KivChat
