/*
 * Fetches one web address at a time into memory and reports the end by a signal. download() drops
 * the running reply, clears the old data and starts a new request; onReplyFinished() then checks
 * the reply and stores its body. m_reply marks the current request, and it is what tells a late
 * reply from a wanted one.
 */
#include "FileDownloader.h"

#include "KivNetworkAccessManager.h"

#include <QMetaObject>
#include <QNetworkReply>

FileDownloader::FileDownloader(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
{
}

FileDownloader::~FileDownloader() = default;

void FileDownloader::setTargetUrl(const QUrl &url)
{
    m_url = url;
}

void FileDownloader::download(QNetworkRequest::CacheLoadControl cache)
{
    if (m_reply) {
        QNetworkReply *old = m_reply;
        // abort() emits finished at once, so the connection goes first; otherwise the dropped
        // download would be reported as an error.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_reply = nullptr;
    m_data.clear();
    const QString scheme = m_url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Queued, so error never fires inside download() itself, and it is dropped if this object
        // dies first.
        QMetaObject::invokeMethod(
            this, [this]() { emit error(int(QNetworkReply::ProtocolUnknownError), QStringLiteral("not a web address")); },
            Qt::QueuedConnection);
        return;
    }
    if (!m_network)
        m_network = new KivNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cache);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onReplyFinished(reply); });
}

void FileDownloader::onReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    // A reply without an HTTP status gives 0 here and ends as an error below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // The code is Qt's error number here but the HTTP status below: a 404 gives 203, an
        // unfollowed 302 gives 302.
        emit error(int(reply->error()), reply->errorString());
        return;
    }
    if (status < 200 || status >= 300) {
        emit error(status, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    m_data = reply->readAll();
    emit finished();
}
