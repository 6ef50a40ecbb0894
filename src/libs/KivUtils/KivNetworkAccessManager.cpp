/*
 * Copies each outgoing request and sets the manual redirect policy on the copy, so a policy the
 * caller set is overridden for every verb.
 */
#include "KivNetworkAccessManager.h"

#include <QNetworkRequest>

KivNetworkAccessManager::KivNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply *KivNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *data)
{
    QNetworkRequest manual(request);
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return QNetworkAccessManager::createRequest(op, manual, data);
}
