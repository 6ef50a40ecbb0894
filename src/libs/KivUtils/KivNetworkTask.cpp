/*
 * Sends one request and turns its end into a single KivNetworkResult. run() makes the promise and
 * passes it to start(), which sends through the calling thread's manager; the finished handler, or
 * a zero timer for an unusable address, then calls settle(). The handlers capture copies and never
 * the task itself, which is why the task may be dropped early. A process-wide counter goes up in
 * start() and down in settle(), so every new way out of start() must end in settle().
 */
#include "KivNetworkTask.h"

#include "KivNetworkUtil.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>

namespace {

// Atomic because tasks may start and settle on several threads at once.
std::atomic<int> unsettled{0};

// One manager per thread that sends requests; Qt deletes it when the thread ends (for the main
// thread, with the application object).
QNetworkAccessManager *threadManager()
{
    // A network manager may only be used from the thread it lives in, so one instance cannot be
    // shared between threads.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return managers.localData();
}

// The address without query and credentials: fields may carry tokens, so they stay out of logs.
QString logUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void settle(kiv_async::Promise<KivNetworkTask::ResultPtr> &promise, const KivNetworkResult &result, const QUrl &url)
{
    if (!result.isSuccess()) {
        // Qt's error texts quote the full address; the log gets the one without the query.
        QString error = result.getErrorString();
        // Only this copy is shortened; the result given to the caller keeps the text unchanged.
        error.replace(url.toString(), logUrl(url));
        qWarning() << "network task failed, url:" << logUrl(url) << "errno:" << result.getErrorNo() << "error:" << error
                   << "http status:" << result.getHttpStatus();
    }
    promise.setResult(kiv_async::Try<KivNetworkTask::ResultPtr>(std::make_shared<KivNetworkResult>(result)));
    // Lowered after the promise is set, so whoever reads 0 knows that the results of all counted
    // requests have been delivered to their promises.
    --unsettled;
}

} // namespace

// The default time-out is read once here; changing it later affects only tasks made afterwards.
KivNetworkTask::KivNetworkTask(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                               const QByteArray &contentType)
    : m_verb(verb)
    , m_url(url)
    , m_body(body)
    , m_contentType(contentType)
    , m_timeoutMs(KivNetworkUtil::instance()->defaultTimeout())
{
}

KivNetworkTask::~KivNetworkTask() = default;

void KivNetworkTask::setRawHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append(qMakePair(name, value));
}

kiv_async::Future<KivNetworkTask::ResultPtr> KivNetworkTask::run()
{
    kiv_async::Promise<ResultPtr> promise;
    kiv_async::Future<ResultPtr> future = promise.getFuture();
    start(promise);
    return future;
}

void KivNetworkTask::run(QPointer<QObject> receiver, Callback callback)
{
    run().then(receiver, std::move(callback));
}

int KivNetworkTask::unsettledCount()
{
    return unsettled;
}

void KivNetworkTask::start(kiv_async::Promise<ResultPtr> promise)
{
    ++unsettled;
    QNetworkAccessManager *manager = threadManager();
    const QUrl url = m_url;

    // Settled on a later turn even when the request cannot start, so a callback never runs
    // inside run().
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // The manager is the timer's context, so the lambda runs in this thread's event loop and
        // is dropped if the manager is destroyed first.
        QTimer::singleShot(0, manager, [promise, url]() mutable {
            settle(promise,
                   KivNetworkResult(KivNetworkResult::NetworkError, QStringLiteral("invalid request URL"), QByteArray(),
                                    0),
                   url);
        });
        return;
    }

    QNetworkRequest request(url);
    if (!m_contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    // Applied after the content type and in the order added, so a raw header replaces an earlier
    // one of the same name, Content-Type included.
    for (const auto &header : m_headers)
        request.setRawHeader(header.first, header.second);

    // A multipart body wins over m_body whatever the verb, and a plain GET sends no body at all.
    QNetworkReply *reply = nullptr;
    const QSharedPointer<QHttpMultiPart> multiPart = m_multiPart;
    if (multiPart)
        reply = manager->sendCustomRequest(request, m_verb, multiPart.data());
    else if (m_verb == "GET")
        reply = manager->get(request);
    else if (m_verb == "POST")
        reply = manager->post(request, m_body);
    else
        reply = manager->sendCustomRequest(request, m_verb, m_body);

    // Shared by the timer and the finished handler, since abort() also ends in finished() and the
    // handler must tell a time-out from any other abort.
    auto timedOut = std::make_shared<bool>(false);
    // Copied, so setTimeout() on a running task changes nothing for this request.
    const int timeoutMs = m_timeoutMs;
    if (timeoutMs > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        // The flag is set before abort() because abort() emits finished() at once, and the handler
        // reads the flag there.
        QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        // Without this the timer could still fire between the end of the reply and its deferred
        // deletion.
        QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        timer->start(timeoutMs);
    }

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, url, timedOut, timeoutMs,
                                                              multiPart]() mutable {
        Q_UNUSED(multiPart) // kept alive until the reply is done
        const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is closed and has nothing to read.
        const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
        // Tested before the reply's error: an abort leaves an error of its own, which would
        // otherwise be classified as NetworkError.
        if (*timedOut) {
            settle(promise,
                   KivNetworkResult(KivNetworkResult::TimeoutError,
                                    QStringLiteral("no reply within %1 ms").arg(timeoutMs), data, httpStatus),
                   url);
        } else {
            // Qt reports 4xx and 5xx statuses as errors too, so this is also true for them;
            // fromReply() still prefers a service errno found in the body.
            const bool transportFailed = reply->error() != QNetworkReply::NoError;
            settle(promise,
                   KivNetworkResult::fromReply(httpStatus, transportFailed,
                                               transportFailed ? reply->errorString() : QString(), data),
                   url);
        }
        // Deferred because this code runs inside the reply's own signal.
        reply->deleteLater();
    });
}
