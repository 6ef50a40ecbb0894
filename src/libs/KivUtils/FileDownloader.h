#pragma once

#include "kivutils_export.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

class KivNetworkAccessManager;
class QNetworkReply;

// The host's download of one file into memory. Only http and https addresses are fetched; any
// other ends in error on a later turn. Redirections are not followed: a redirecting answer is
// an error.
class KIVUTILS_EXPORT FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(const QUrl &url, QObject *parent = nullptr);
    ~FileDownloader() override;

    void download(QNetworkRequest::CacheLoadControl preference = QNetworkRequest::PreferNetwork);
    QByteArray downloadedData() const { return m_data; }
    QUrl url() const { return m_url; }

signals:
    void finished();
    void error(int code, const QString &errorString);

private:
    void onFinished(QNetworkReply *reply);

    QUrl m_url;
    QByteArray m_data;
    KivNetworkAccessManager *m_manager = nullptr;
};
