#pragma once

#include "kivutils_export.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

class KivNetworkAccessManager;
class QNetworkReply;

// The host's download of one file into memory: download() fetches the target address, and
// finished (with downloadedData) or error follows. Only http and https addresses are fetched;
// any other ends in error on a later turn. Redirections are not followed: a redirecting answer
// is an error. A new download drops the one running.
class KIVUTILS_EXPORT FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(const QUrl &url, QObject *parent = nullptr);
    ~FileDownloader() override;

    void setTargetUrl(const QUrl &url);
    QUrl targetUrl() const { return m_url; }
    QUrl url() const { return m_url; }
    void download(QNetworkRequest::CacheLoadControl cache = QNetworkRequest::PreferNetwork);
    QByteArray downloadedData() const { return m_data; }

signals:
    void finished();
    void error(int code, const QString &text);

private:
    void onReplyFinished(QNetworkReply *reply);

    QUrl m_url;
    QByteArray m_data;
    KivNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};
