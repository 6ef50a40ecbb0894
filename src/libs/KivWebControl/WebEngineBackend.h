#pragma once

#include <QString>
#include <QUrl>

class QColor;
class QObject;
class QWidget;
class WebEngineListener;

// The browser engine behind a view that wants one (QCefWebView::setEngineWanted): Qt WebEngine,
// whose libraries take a good part of a second to load and start, so it lives in a module
// (KivWebEngine) that the first such view loads when it first shows a page
// (KivCommonEngine/SideModule.h). What the view asks of it; GUI thread only.
class WebEngineBackend
{
public:
    virtual ~WebEngineBackend() = default;

    // The widget that shows the page, a child of the view.
    virtual QWidget *pageWidget() = 0;
    virtual void loadPage(const QUrl &url) = 0;
    virtual void reloadPage() = 0;
    virtual void goBack() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // The address of the document the page shows, whose scripts run: empty before the first
    // one, and during a load still the one before it.
    virtual QUrl documentUrl() const = 0;
    virtual QString pageTitle() const = 0;
    virtual void runScript(const QString &script) = 0;
    virtual void setPageColor(const QColor &color) = 0;
    // The page's script reaches the bridge under the name: the public slots and invokable
    // methods of its class from method index firstMethod on, its properties from firstProperty
    // on, each call and property access only while the listener serves the document shown. A
    // later bridge of the same name takes the place of the earlier one.
    virtual void publish(const QString &name, QObject *bridge, int firstMethod, int firstProperty) = 0;
    // Whether the documents the page makes next get the bridges' transport at all.
    virtual void offerBridges(bool offered) = 0;
};

// The module's functions, by these names: a new engine view in parent; whether every load of
// every engine view fails, as with the network down (the stand-in's QCefWebPage::setLoadAnswer).
using WebEngineBackendMaker = WebEngineBackend *(*)(QWidget *parent, WebEngineListener *listener);
#define KIV_WEB_ENGINE_MAKER "kivMakeWebEngineBackend"
using WebEngineLoadsFail = void (*)(bool fail);
#define KIV_WEB_ENGINE_LOADS_FAIL "kivWebEngineLoadsFail"
