#pragma once

#include "kivutils_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

// The host's cloud transfers. A batch save to the cloud disk is one task on the service: the
// share ids go in one request, and the service's reply comes back through
// updateBatchSaveToCloudStatus with the task's id (the reply's body, its network error and its
// "errno"). GUI thread only.
class KIVUTILS_EXPORT FileTransferManager : public QObject
{
    Q_OBJECT
public:
    static FileTransferManager *instance();

    // Starts the task for the comma-joined share ids into the folder; taskId receives its id.
    void batchSaveToCloud(const QString &shareIds, qint64 folderId, QString &taskId);

    // Where the task is posted, under the service's base address.
    static const QString BatchSaveToCloudPath;

    CallRecorder &recorder() { return m_recorder; }

signals:
    void updateBatchSaveToCloudStatus(const QString &taskId, const QJsonObject &jsonData, int networkError,
                                      int errorNo);

private:
    explicit FileTransferManager(QObject *parent = nullptr);

    CallRecorder m_recorder;
    quint64 m_generation = 0; // bumped by a reset: replies of earlier tasks are dropped
};
