/*
 * Posts a batch save as one request and turns its reply into a signal. The task id made before the
 * post ties the two together, while the generation number keeps replies from before a reset out.
 */
#include "FileTransferManager.h"

#include "KivHttpManager.h"
#include "KivUtils.h"

#include <KivCommonEngine/StandIn.h>

#include <QJsonDocument>
#include <QtDebug>

const QString FileTransferManager::BatchSaveToCloudPath = QStringLiteral("/api/cloud/batchSaveToCloud");

FileTransferManager *FileTransferManager::instance()
{
    static FileTransferManager *manager = new FileTransferManager;
    return manager;
}

FileTransferManager::FileTransferManager(QObject *parent)
    : QObject(parent)
{
    // Replies may still be on their way at a reset; raising the generation makes their callbacks
    // return early.
    StandIn::adopt(this, [this]() {
        m_recorder.clear();
        ++m_generation;
    });
}

void FileTransferManager::batchSaveToCloud(const QString &shareIds, qint64 folderId, QString &taskId)
{
    // Set before the post, so the caller has the id to compare when the signal comes.
    taskId = KivUtils::createUuid();
    m_recorder.record(QStringLiteral("batchSaveToCloud"), {shareIds, folderId, taskId});
    const QMap<QString, QVariant> fields{{QStringLiteral("shareIds"), shareIds},
                                         {QStringLiteral("folderId"), folderId},
                                         {QStringLiteral("taskId"), taskId}};
    // Captured by value: a task posted at generation 0 finds 1 after a reset, and its reply is
    // dropped without a signal.
    const quint64 generation = m_generation;
    KivHttpManager::noSetHeaderCommonPost(
        fields,
        [this, generation, id = taskId](HandlerParam reply) {
            if (generation != m_generation)
                return;
            const QJsonDocument body = QJsonDocument::fromJson(reply->responseData());
            // Only logged: the signal still goes out, with an empty object, so listeners must look
            // at the error numbers as well.
            if (!body.isObject())
                qWarning() << "batch save to cloud: the reply is no JSON object, task" << id << "bytes"
                           << reply->responseData().size();
            emit updateBatchSaveToCloudStatus(id, body.object(), reply->networkError(), reply->pareseErrorNo());
        },
        BatchSaveToCloudPath, QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}
