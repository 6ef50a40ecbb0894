#include "FileDownloader.h"

#include "KivNetworkAccessManager.h"

#include <QNetworkReply>

FileDownloader::FileDownloader(const QUrl &url, QObject *parent)
    : QObject(parent), m_url(url), m_network(new KivNetworkAccessManager(this))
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
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_data.clear();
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
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status / 100 != 2)) {
        emit error(reply->error() != QNetworkReply::NoError ? int(reply->error()) : status, reply->errorString());
        return;
    }
    m_data = reply->readAll();
    emit finished();
}
