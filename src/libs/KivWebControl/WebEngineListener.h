#pragma once

#include <QString>
#include <QUrl>

// What a browser engine behind a view tells the view's page (QCefWebPage), and the one question
// it asks: the engine lives in a module of its own (WebEngineBackend.h), which knows nothing of
// the web base.
class WebEngineListener
{
public:
    virtual void engineLoadStarted() = 0;
    virtual void engineLoadFinished(bool ok) = 0;
    virtual void engineUrlChanged(const QUrl &url) = 0;
    virtual void engineTitleChanged(const QString &title) = 0;
    virtual void engineDownloadRequested(const QUrl &url) = 0;
    // Asked when a page's script reaches a bridge: whether the document at that address may.
    virtual bool engineServesBridges(const QUrl &documentUrl) const = 0;

protected:
    ~WebEngineListener() = default;
};
