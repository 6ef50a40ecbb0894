#pragma once

#include <KivWebControl/WebEngineBackend.h>

#include <QHash>
#include <QObject>
#include <QString>

class BridgeFacade;
class EnginePage;
class QWebChannel;
class QWebEngineDownloadItem;
class QWebEngineView;

// A view's engine: a QWebEngineView in the view, its page, and the channel through which the
// page's script reaches the bridges; what the page does goes to the listener.
class EngineView : public QObject, public WebEngineBackend
{
    Q_OBJECT
public:
    EngineView(QWidget *parent, WebEngineListener *listener);
    ~EngineView() override;

    QWidget *pageWidget() override;
    void loadPage(const QUrl &url) override;
    void reloadPage() override;
    void goBack() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl documentUrl() const override;
    QString pageTitle() const override;
    void runScript(const QString &script) override;
    void setPageColor(const QColor &color) override;
    void publish(const QString &name, QObject *bridge, int firstMethod, int firstProperty) override;
    void offerBridges(bool offered) override;

private:
    void onDownloadRequested(QWebEngineDownloadItem *download);

    WebEngineListener *m_listener;
    QWebEngineView *m_view;
    EnginePage *m_page;
    QWebChannel *m_channel;
    QHash<QString, BridgeFacade *> m_facades;
    bool m_offered = false;
};
