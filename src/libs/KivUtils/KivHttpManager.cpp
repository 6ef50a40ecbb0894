#include "KivHttpManager.h"

#include "KivNetworkUtil.h"

#include <QCoreApplication>

namespace {

// Transfer failures only: the service's own errors come in the body.
int networkErrorOf(const KivNetworkResult &result)
{
    const int status = result.getHttpStatus();
    if (status >= 200 && status < 300)
        return 0;
    if (status != 0)
        return status;
    return result.getErrorNo() < 0 ? result.getErrorNo() : int(KivNetworkResult::NetworkError);
}

} // namespace

void KivHttpManager::noSetHeaderCommonPost(const QMap<QString, QVariant> &params, Done done, const QString &path,
                                           QSharedPointer<CommonPostParamPod> pod, Progress progress)
{
    Q_UNUSED(progress) // form posts report no progress
    const auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask(path, params);
    const QUrl url = task->url();
    const QPointer<QObject> receiver = pod ? pod->receiver : QPointer<QObject>(QCoreApplication::instance());
    task->run(receiver, [done, url](KivNetworkTask::ResultPtr result) {
        if (!done)
            return;
        const int networkError = result ? networkErrorOf(*result) : int(KivNetworkResult::NetworkError);
        done(HandlerParam::create(networkError, result ? result->getErrorString() : QString(),
                                  result ? result->getBytesData() : QByteArray(), url));
    });
}

const QString KivHttpManager::MicroLectureDetailPath =
    QStringLiteral("/api/microlecture.api.php?action=getMicroLectureDetail");

void KivHttpManager::requestMicroLectureDetail(const QString &id, int type, int withLectures, int withMembers,
                                               int withDrafts, bool byShareKey, Done done,
                                               QSharedPointer<CommonPostParamPod> pod)
{
    const QMap<QString, QVariant> params{{QStringLiteral("id"), id},
                                         {QStringLiteral("type"), type},
                                         {QStringLiteral("withLectures"), withLectures},
                                         {QStringLiteral("withMembers"), withMembers},
                                         {QStringLiteral("withDrafts"), withDrafts},
                                         {QStringLiteral("byShareKey"), byShareKey ? 1 : 0}};
    noSetHeaderCommonPost(params, std::move(done), MicroLectureDetailPath, std::move(pod));
}
