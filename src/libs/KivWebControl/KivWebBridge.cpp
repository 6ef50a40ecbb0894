#include "KivWebBridge.h"

#include "KivWebView.h"
#include "QCefWebPage.h"

#include <QtDebug>

KivWebBridge::KivWebBridge(KivWebView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
}

KivWebView *KivWebBridge::view() const
{
    return m_view;
}

void KivWebBridge::callJs(const QString &name, const QString &argument)
{
    if (!m_view) {
        qWarning() << "web bridge: no view for callJs" << name;
        return;
    }
    // What the plug-in answers may carry the user's data: only pages of the service get it.
    if (!m_view->servesBridges()) {
        // Over the engine a page being loaded has no document yet.
        if (m_view->webPage()->documentUrl().isEmpty())
            qInfo() << "web bridge: callJs dropped, no page is shown yet:" << name << "argument length:"
                    << argument.size();
        else
            qWarning() << "web bridge: callJs dropped, the page is outside the web base:" << name
                       << "argument length:" << argument.size();
        return;
    }
    m_view->callPageFunction(name, argument);
}
