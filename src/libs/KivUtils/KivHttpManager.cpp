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

void KivHttpManager::requestAddRecntOpen(bool isFolder, quint64 referenceId, int referenceType, int spaceType,
                                         quint64 groupId, int groupType, quint64 parentId, int source, Done done,
                                         QSharedPointer<CommonPostParamPod> pod, Progress progress)
{
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("is_folder"), isFolder ? 1 : 0);
    params.insert(QStringLiteral("reference_id"), referenceId);
    params.insert(QStringLiteral("reference_type"), referenceType);
    params.insert(QStringLiteral("space_type"), spaceType);
    params.insert(QStringLiteral("group_id"), groupId);
    params.insert(QStringLiteral("group_type"), groupType);
    params.insert(QStringLiteral("parent_id"), parentId);
    params.insert(QStringLiteral("source"), source);
    noSetHeaderCommonPost(params, std::move(done), QStringLiteral("/api/user/addRecentOpen"), std::move(pod),
                          std::move(progress));
}

// ---- Class notices ----

const QString KivHttpManager::ClusterNoticeDetailsPath = QStringLiteral("/kivbase/api/class/notice/detail");
const QString KivHttpManager::RemindStudentConfirmPath = QStringLiteral("/kivbase/api/class/notice/remind");
const QString KivHttpManager::DeleteClusterNoticePath = QStringLiteral("/kivbase/api/class/notice/delete");

void KivHttpManager::requestClusterNoticeDetails(const QString &contentId, Done done,
                                                 QSharedPointer<CommonPostParamPod> pod)
{
    noSetHeaderCommonPost({{QStringLiteral("cid"), contentId}}, std::move(done), ClusterNoticeDetailsPath,
                          std::move(pod));
}

void KivHttpManager::requestRemindStudentConfirm(const QString &contentId, const QString &className,
                                                 const QString &clusterId, const QString &studentUids, Done done,
                                                 QSharedPointer<CommonPostParamPod> pod)
{
    const QMap<QString, QVariant> params{{QStringLiteral("cid"), contentId},
                                         {QStringLiteral("group_name"), className},
                                         {QStringLiteral("group_id"), clusterId},
                                         {QStringLiteral("uids"), studentUids}};
    noSetHeaderCommonPost(params, std::move(done), RemindStudentConfirmPath, std::move(pod));
}

void KivHttpManager::requestDeleteClusterNotice(quint64 publisherUid, quint64 contentId, quint64 clusterId, Done done,
                                                QSharedPointer<CommonPostParamPod> pod)
{
    const QMap<QString, QVariant> params{{QStringLiteral("uid"), publisherUid},
                                         {QStringLiteral("cid"), contentId},
                                         {QStringLiteral("group_id"), clusterId}};
    noSetHeaderCommonPost(params, std::move(done), DeleteClusterNoticePath, std::move(pod));
}
