#pragma once

#include "kivutils_export.h"

#include "KivNetworkPostUrlEncodeTask.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <mutex>

// Makes the host's network tasks against the service's base address. Thread-safe.
class KIVUTILS_EXPORT KivNetworkUtil
{
public:
    static KivNetworkUtil *instance();

    // The address that relative paths are joined to; none by default.
    void setBaseUrl(const QUrl &url);
    QUrl baseUrl() const;

    // Time-out given to new tasks, in milliseconds (30 s unless set).
    void setDefaultTimeout(int msecs);
    int defaultTimeout() const;

    // An http or https URL is used as it is; any other path is joined to the base address with
    // one "/" between them (its own query kept).
    QUrl resolveUrl(const QString &path) const;

    std::shared_ptr<KivNetworkPostUrlEncodeTask> getPostByUrlEncodeTask(const QString &path,
                                                                        const QMap<QString, QVariant> &fields);

private:
    KivNetworkUtil() = default;

    mutable std::mutex m_mutex;
    QUrl m_baseUrl;
    int m_defaultTimeoutMs = KivNetworkTask::DefaultTimeoutMs;
};
