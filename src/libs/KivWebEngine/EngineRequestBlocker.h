#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

// Fails every request of the engine's pages while asked to, as with the network down (the
// stand-in's failing load answer, QCefWebPage::setLoadAnswer).
class EngineRequestBlocker : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    explicit EngineRequestBlocker(QObject *parent = nullptr);

    void setBlocking(bool blocking) { m_blocking = blocking; }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    // The engine may ask on a thread of its own.
    std::atomic<bool> m_blocking{false};
};
