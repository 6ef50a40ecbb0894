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

void FileDownloader::download(QNetworkRequest::CacheLoadControl preference)
{
    const QString scheme = m_url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        QMetaObject::invokeMethod(
            this, [this]() { emit error(int(QNetworkReply::ProtocolUnknownError), QStringLiteral("not a web address")); },
            Qt::QueuedConnection);
        return;
    }
    if (!m_manager) {
        m_manager = new KivNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::onFinished);
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, preference);
    m_manager->get(request);
}

void FileDownloader::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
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
