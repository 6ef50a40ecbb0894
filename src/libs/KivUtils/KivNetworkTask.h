#pragma once

#include "kivutils_export.h"

#include "KivNetworkResult.h"
#include "kiv_async.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// One HTTP request of the host. run() sends it through the network manager of the calling
// thread, which must run an event loop, and settles the returned future exactly once, from that
// thread, with a KivNetworkResult: failures (network, HTTP status, time-out, not JSON) are failed
// results, never exceptions. The request keeps itself alive until it completes, so the task
// object may be dropped once run() returns.
class QHttpMultiPart;

class KIVUTILS_EXPORT KivNetworkTask
{
public:
    using ResultPtr = std::shared_ptr<KivNetworkResult>;
    using Callback = std::function<void(ResultPtr)>;

    static constexpr int DefaultTimeoutMs = 30000;

    // verb: "GET", "POST", ...; an empty contentType sends no Content-Type header.
    KivNetworkTask(const QByteArray &verb, const QUrl &url, const QByteArray &body = QByteArray(),
                   const QByteArray &contentType = QByteArray());
    virtual ~KivNetworkTask();

    KivNetworkTask(const KivNetworkTask &) = delete;
    KivNetworkTask &operator=(const KivNetworkTask &) = delete;

    kiv_async::Future<ResultPtr> run();
    // The callback gets the result on receiver's thread, and never once receiver is gone.
    void run(QPointer<QObject> receiver, Callback callback);
    // Sends the request and settles promise with its outcome; for callers that make the
    // promise themselves.
    void start(kiv_async::Promise<ResultPtr> promise);

    QByteArray verb() const { return m_verb; }
    QUrl url() const { return m_url; }
    QByteArray body() const { return m_body; }

    // Milliseconds from start to a complete reply; 0 or less waits for ever.
    void setTimeout(int msecs) { m_timeoutMs = msecs; }
    int timeout() const { return m_timeoutMs; }

    // A multipart body in place of body(); the task keeps it until the reply has come.
    void setMultiPart(QSharedPointer<QHttpMultiPart> multiPart) { m_multiPart = std::move(multiPart); }

    void setRawHeader(const QByteArray &name, const QByteArray &value);
    QList<QPair<QByteArray, QByteArray>> rawHeaders() const { return m_headers; }

    // Requests started, in any thread, whose futures are not settled yet: a test or a fuzz
    // target waits for its requests' answers by it instead of for a fixed time.
    static int unsettledCount();

private:
    QByteArray m_verb;
    QUrl m_url;
    QByteArray m_body;
    QByteArray m_contentType;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QSharedPointer<QHttpMultiPart> m_multiPart;
    std::atomic<int> m_timeoutMs;
};
