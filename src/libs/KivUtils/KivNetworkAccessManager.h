#pragma once

#include "kivutils_export.h"

#include <QNetworkAccessManager>

// The host's network manager for plain downloads (thumbnails, pictures). It follows no
// redirection itself: callers check KivUtils::isRedirecting and fetch the target.
class KIVUTILS_EXPORT KivNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit KivNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override;
};
