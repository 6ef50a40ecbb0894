/*
 * Keeps the base address and the default time-out behind one mutex and builds tasks from them.
 * getPostByUrlEncodeTask() resolves the path and constructs the task, whose constructor comes back
 * here for the time-out, so no lock may be held while a task is made.
 */
#include "KivNetworkUtil.h"

#include <KivCommonEngine/StandIn.h>

#include <QDebug>

KivNetworkUtil *KivNetworkUtil::instance()
{
    static KivNetworkUtil *util = [] {
        auto *made = new KivNetworkUtil;
        // The reset works on the captured pointer, which stays valid because the object is never
        // deleted here.
        StandIn::onReset([made]() {
            made->setBaseUrl(QUrl());
            made->setDefaultTimeout(KivNetworkTask::DefaultTimeoutMs);
        });
        return made;
    }();
    return util;
}

void KivNetworkUtil::setBaseUrl(const QUrl &url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_baseUrl = url;
}

QUrl KivNetworkUtil::baseUrl() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_baseUrl;
}

void KivNetworkUtil::setDefaultTimeout(int msecs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultTimeoutMs = msecs;
}

int KivNetworkUtil::defaultTimeout() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_defaultTimeoutMs;
}

QUrl KivNetworkUtil::resolveUrl(const QString &path) const
{
    const QUrl asGiven(path);
    if (asGiven.isValid() && (asGiven.scheme() == QLatin1String("http") || asGiven.scheme() == QLatin1String("https")))
        return asGiven;

    // Works on a copy taken through the locking getter; the mutex is not recursive, so this method
    // must not hold it itself.
    const QUrl base = baseUrl();
    if (!base.isValid() || base.isEmpty()) {
        qWarning() << "no base URL for network path:" << path;
        // An empty URL is invalid, so a task made with it settles with NetworkError and sends
        // nothing.
        return QUrl();
    }
    // Base path "/api/" and path "//user/get?id=5" give "/api/user/get" with query "id=5". The
    // query is split off first because setPath() would encode the "?" as part of the path.
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QString relative = path;
    QString query;
    const int queryAt = relative.indexOf(QLatin1Char('?'));
    if (queryAt >= 0) {
        query = relative.mid(queryAt + 1);
        relative.truncate(queryAt);
    }
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);

    QUrl url = base;
    url.setPath(basePath + QLatin1Char('/') + relative);
    // A null string removes the query, so one on the base address is never carried over.
    url.setQuery(query.isEmpty() ? QString() : query);
    url.setFragment(QString());
    return url;
}

std::shared_ptr<KivNetworkPostUrlEncodeTask>
KivNetworkUtil::getPostByUrlEncodeTask(const QString &path, const QMap<QString, QVariant> &fields)
{
    return std::make_shared<KivNetworkPostUrlEncodeTask>(resolveUrl(path), fields);
}
