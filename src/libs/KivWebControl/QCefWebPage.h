#pragma once

#include "WebEngineListener.h"
#include "kivwebcontrol_export.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;
class QCefWebView;

// The page shown in a browser view. In a recording view (no engine: QCefWebView::setEngineWanted)
// the page keeps its address, its history and its title, records the scripts run in it, and
// emits the signals a real page emits when the view loads an address or the feeding functions say
// what the page did. In a view over the engine the engine's page does all that, and this page
// passes on what it tells (still recording the scripts run).
class KIVWEBCONTROL_EXPORT QCefWebPage : public QObject, private WebEngineListener
{
    Q_OBJECT
public:
    enum WebAction : int {
        Back = 0
    };

    // How loads end: at once on the next turn, successfully (the default) or not, or only when
    // a test calls finishLoad. For every page; reset between tests. Over the engine, Fail makes
    // every request of its pages fail as with the network down, and Hold does nothing.
    enum class LoadAnswer {
        Succeed,
        Fail,
        Hold
    };
    static void setLoadAnswer(LoadAnswer answer);

    QCefWebView *view() const { return m_view; }

    void setOpenLinkPolicy(int policy);
    int openLinkPolicy() const { return m_openLinkPolicy; }
    void setJavaScriptOutputEnabled(bool enabled);
    void setUrlVisibleInErrorPage(bool visible);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    // Runs the script in the page (recorded as "runJavaScript"); nothing comes back.
    void runJavaScript(const QString &script);
    QStringList scripts() const { return m_scripts; }

    QUrl url() const { return m_url; }
    // The address of the document shown, whose scripts run: the address loaded in a recording
    // view; over the engine, the engine's document (empty before the first, and during a load
    // still the one before it).
    QUrl documentUrl() const;
    QString title() const { return m_title; }
    bool isLoading() const { return m_loading; }
    // The back action: enabled while the page can go back.
    QAction *action(int action) const;

    // Feeding: the load in progress ended (loadingStateChanged, loadFinished).
    void finishLoad(bool ok, const QString &title = QString());
    // Feeding: the page followed a link of its own to url (urlChanged; back becomes possible).
    void navigate(const QUrl &url);
    // Feeding: the page asks to download a file (triggerDownload).
    void requestDownload(const QString &url);

signals:
    void loadFinished(bool ok);
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void urlChanged(const QUrl &url);
    void titleChanged(const QString &title);
    void triggerDownload(const QString &url);

private:
    friend class QCefWebView;
    friend class KivWebView;
    explicit QCefWebPage(QCefWebView *view);

    // The view loads an address: it joins the history.
    void startLoad(const QUrl &url);
    void reload();
    void goBack();
    void updateBackAction();
    // The view's engine started (or could not: then the page plays its loads itself).
    void engineReady();
    void engineMissing();
    bool engineCanGoForward() const;

    void engineLoadStarted() override;
    void engineLoadFinished(bool ok) override;
    void engineUrlChanged(const QUrl &url) override;
    void engineTitleChanged(const QString &title) override;
    void engineDownloadRequested(const QUrl &url) override;
    bool engineServesBridges(const QUrl &documentUrl) const override;

    QCefWebView *m_view;
    QAction *m_back;
    QList<QUrl> m_history;
    QUrl m_url;
    // Over the engine: what the view loads once the engine has started.
    QUrl m_pendingLoad;
    QString m_title;
    QStringList m_scripts;
    QColor m_background = Qt::white;
    int m_openLinkPolicy = 0;
    int m_loadSerial = 0;
    bool m_loading = false;
};
