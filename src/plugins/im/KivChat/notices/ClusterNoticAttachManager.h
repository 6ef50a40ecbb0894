#pragma once

#include "kivchat_export.h"

#include "notices/ClusterNoticAttachData.h"

#include <KivUtils/ResponsePod.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// The attachments of one class notice while it is written or shown: the ordered list of shared
// records, every change announced by a signal; the notice's "files" text written from the list
// and read back into it; the check before publishing; and, for files in the cloud, their infos
// (asked in batches of 100 ms) and the state of their conversion (polled while any converts).
class KIVCHAT_EXPORT ClusterNoticAttachManager : public QObject
{
    Q_OBJECT
public:
    using AttachData = QSharedPointer<ClusterNoticAttachData>;

    explicit ClusterNoticAttachManager(QObject *parent = nullptr);
    ~ClusterNoticAttachManager() override;

    void addAttachData(AttachData data);
    // Removes the entry of that very record; nothing (and no signal) when the list has none.
    void removeAttachData(AttachData data);
    // Every record of the cloud file, in list order.
    QList<AttachData> getAttachDataByOriginId(quint64 originId) const;
    QList<AttachData> getAllAttachData() const { return attachList; }
    // Empties the list and announces it, also when it was empty.
    void clearAttachs();

    // Polls the conversion of the converting files now, again after 5 s and then every
    // "CloudeSpacePollFileStatusTime" milliseconds (30000 by default) while any converts.
    void loopUpdateTransformStatus();
    // Asks for the infos of the new cloud files; the calls of one 100 ms make one request.
    void getFileInfosLater();

    // False, with the reason in error, while an upload or a conversion failed or, failing
    // none, while a file uploads. Converting files do not hold the notice back.
    bool isCheckCreate(QString &error) const;
    // The notice's "files" text: compact JSON of the arrays "image", "video", "audio" and "docs".
    QString genJsonString() const;
    // Adds the records of a "files" text, each announced; readOnly marks them for showing only.
    // A text that does not parse adds nothing.
    void loadJsonString(const QString &json, bool readOnly);

    // The kinds of a suffix, compared without case.
    static bool isImageType(const QString &suffix);
    static bool isAudioType(const QString &suffix);
    static bool isVideoType(const QString &suffix);
    // The preview path of a conversion's output ("IMAGE": "thumbnail", else "midsize").
    static bool decodeOutputImage(const QJsonObject &output, QString &url);

    // The service's replies to the two requests.
    void handlegetFilesTransitionState(HandlerParam reply);
    void handleGetFilesInfo(HandlerParam reply);

    // A failed file-info request is asked again this long after, this many times at most.
    static constexpr int InfoRetryMs = 5000;
    static constexpr int InfoRetries = 3;
    static constexpr int FileInfoBatchMs = 100;
    static constexpr int SecondPollMs = 5000;
    static constexpr int DefaultPollMs = 30000;

signals:
    void attachDataAdded(QSharedPointer<ClusterNoticAttachData> data);
    void attachDataRemoved(QSharedPointer<ClusterNoticAttachData> data);
    void attachDataUpdated(QSharedPointer<ClusterNoticAttachData> data);
    void clearedAll();

private slots:
    void onLoopTimeout();
    void onGetFileTimeout();

private:
    QJsonObject makeJsonFromData(AttachData data) const;
    AttachData loadFromJsonData(const QJsonObject &object, bool readOnly) const;
    // The request's files go back to New and are asked again InfoRetryMs later, up to
    // InfoRetries times.
    void retryFileInfos(const QStringList &ids);
    void post(const QString &path, const QStringList &ids, std::function<void(HandlerParam)> done);

    QList<AttachData> attachList;
    QTimer *loopTimer = nullptr;
    QTimer *getFileTimer = nullptr;
    QHash<quint64, int> m_infoRetries; // failed requests so far, by cloud id
};
