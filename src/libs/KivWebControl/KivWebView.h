#pragma once

#include "QCefWebView.h"
#include "kivwebcontrol_export.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

class KivWebBridge;

// The widget kit's browser view: a QCefWebView whose page reaches script bridges registered by
// name. They are served only while the view shows a document whose address is under the core
// engine's web base, so a page of another site never reaches the plug-in; a refused call is
// logged and answered empty (an empty text, 0, false). Over the engine the bridges are published
// to the page's script through QWebChannel under their names (their own public slots, invokable
// methods and properties); in a recording view the page's side is played through callBridge and
// the property functions (by a test).
class KIVWEBCONTROL_EXPORT KivWebView : public QCefWebView
{
    Q_OBJECT
public:
    enum Theme : int {
        Light = 0
    };

    explicit KivWebView(QWidget *parent = nullptr);

    QCefWebPage *webPage() const { return page(); }

    void setTheme(int theme);
    int theme() const { return m_theme; }
    // The strip at the top that the host's window treats as its title bar.
    void captureNonClientArea(int height, const QString &extra);
    // The page reaches the bridge under the name; a later bridge of the same name replaces it.
    void registerObject(KivWebBridge *bridge, const QString &name);
    KivWebBridge *bridge(const QString &name) const;

    void reload();
    void resetLoadedFinishedFlag();
    // True once a load succeeded since the last resetLoadedFinishedFlag.
    bool isLoadedFinished() const { return m_loadedFinished; }

    // Whether the page shown may use the bridges: its document's address is under the web base.
    bool servesBridges() const;
    // An http(s) address on the web base's scheme, host and port, at or below its path.
    static bool isServiceAddress(const QUrl &url);

    // What the page's script does: calls a public slot or invokable method of the bridge
    // registered under name (arguments converted to the method's types) and reads its result.
    QVariant callBridge(const QString &name, const QString &method, const QVariantList &args = QVariantList());
    // Reads and writes a property the bridge publishes to its page.
    QVariant bridgeProperty(const QString &name, const QString &property) const;
    bool setBridgeProperty(const QString &name, const QString &property, const QVariant &value);

signals:
    void signalPageLoadFinished(bool ok);

protected:
    void engineStarted() override;

private:
    friend class KivWebBridge;
    // What a bridge's callJs does once the page may have it.
    void callPageFunction(const QString &name, const QString &argument);
    void publish(const QString &name, KivWebBridge *bridge);

    QMap<QString, QPointer<KivWebBridge>> m_bridges;
    int m_theme = 0;
    bool m_loadedFinished = false;
};
