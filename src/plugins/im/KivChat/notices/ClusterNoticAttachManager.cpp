/*
 * Holds a notice's attachment records in order and moves the cloud ones through their statuses.
 * Two timers drive that: a batch tick turns New records into InfoRequested and asks for their
 * infos, and the reply makes them InfoReceived, Converting or ConvertFailed; a poll tick asks
 * about the Converting ones until they are Converted or ConvertFailed. The records are shared with
 * whoever receives the signals, so a status set here is visible there at once. Replies are matched
 * to records by cloud id when they arrive, so a record removed meanwhile is simply not found.
 */
#include "ClusterNoticAttachManager.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaType>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <functional>

using KivChat::NembrixFileType;

namespace {

// The same names serve to write the "files" text and to read it, so changing one makes saved
// notices lose that group when they are read.
const QString ImageKey = QStringLiteral("image");
const QString VideoKey = QStringLiteral("video");
const QString AudioKey = QStringLiteral("audio");
const QString DocsKey = QStringLiteral("docs");
// The two values of "transitionState" that end a conversion. Another value, or a missing one read
// as 0, counts as still converting in the file infos and changes nothing in a poll reply.
constexpr int TransitionDone = 2;
constexpr int TransitionFailed = 3;

// Ids and sizes come as numbers or as numeric text.
quint64 unsignedOf(const QJsonValue &value)
{
    // Text that is no whole number gives 0, the same as a missing value.
    if (value.isString())
        return value.toString().trimmed().toULongLong();
    const double number = value.toDouble();
    // The bounds come before the cast because converting a double outside the range of quint64 is
    // undefined; the upper one is 2^64. So -3 and 0.5 give 0, and 7.9 gives 7.
    return number >= 1 && number < 18446744073709551616.0 ? quint64(number) : 0;
}

double realOf(const QJsonValue &value)
{
    // makeJsonFromData writes sizes as text such as "1.50", so text has to be read as well as
    // numbers; what does not parse gives 0.
    if (value.isString())
        return value.toString().trimmed().toDouble();
    return value.toDouble();
}

// Sizes in KiB, as numbers or text, to whole bytes.
double bytesOfKiB(const QJsonValue &value)
{
    return ClusterNoticAttachData::bytesOfKiB(realOf(value));
}

// A JSON number holds ids exactly up to 2^53; a larger one is written as its decimal text,
// which readers take as well, so that it comes back as it went.
QJsonValue idValue(quint64 id)
{
    // 2^53 is 9007199254740992. The next id, 9007199254740993, has no exact double and would come
    // back one lower, so it is written as text, which unsignedOf reads unchanged.
    constexpr quint64 ExactInDouble = quint64(1) << 53;
    return id <= ExactInDouble ? QJsonValue(double(id)) : QJsonValue(QString::number(id));
}

bool succeeded(const HandlerParam &reply)
{
    // The pointer is tested first, so a null reply counts as a failure. isOk() alone is not
    // enough: the service must also answer with its number 1.
    return reply && reply->isOk() && reply->pareseErrorNo() == 1;
}

void logFailure(const HandlerParam &reply)
{
    if (!reply) {
        qInfo() << "no reply";
        return;
    }
    // A failed transfer is logged with its network error, a refusal by the service with the error
    // text of its answer. Of the address, just the path goes to the log.
    if (!reply->isOk())
        qInfo().noquote() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                 .arg(reply->networkError())
                                 .arg(reply->pareseErrorNo())
                                 .arg(reply->errorString());
    else
        qInfo().noquote() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                                 .arg(reply->requestUrl().path())
                                 .arg(reply->pareseErrorNo())
                                 .arg(reply->pareseErrorString());
}

bool inList(const QString &suffix, const QStringList &list)
{
    return list.contains(suffix, Qt::CaseInsensitive);
}

} // namespace

ClusterNoticAttachManager::ClusterNoticAttachManager(QObject *parent)
    : QObject(parent)
{
    // Registered under the name the signals spell out, so that a queued connection can copy the
    // record into its event.
    qRegisterMetaType<QSharedPointer<ClusterNoticAttachData>>("QSharedPointer<ClusterNoticAttachData>");
}

ClusterNoticAttachManager::~ClusterNoticAttachManager() = default;

// ---- The list ----

void ClusterNoticAttachManager::addAttachData(AttachData data)
{
    attachList.append(data);
    // Announced after the append, so a slot that runs at once already finds the record in the
    // list. A null record is not refused, so loops over the list have to test for it.
    emit attachDataAdded(data);
}

void ClusterNoticAttachManager::removeAttachData(AttachData data)
{
    const int at = attachList.indexOf(data);
    if (at < 0)
        return;
    attachList.removeAt(at);
    // data is held by value, so the record outlives its removal and the slots can still read it,
    // even if the list had the last other reference.
    emit attachDataRemoved(data);
}

QList<ClusterNoticAttachManager::AttachData> ClusterNoticAttachManager::getAttachDataByOriginId(quint64 originId) const
{
    // A separate list, because callers emit signals while walking it and a slot may then add or
    // remove attachments. The same cloud file can be attached twice, so several records may match.
    QList<AttachData> found;
    for (const AttachData &data : attachList) {
        if (data && data->originId == originId)
            found.append(data);
    }
    return found;
}

void ClusterNoticAttachManager::clearAttachs()
{
    // The timers are left alone: their next tick finds no file to ask about and stops them. A
    // reply still on its way finds no record for its ids.
    attachList.clear();
    emit clearedAll();
}

// ---- Publishing ----

bool ClusterNoticAttachManager::isCheckCreate(QString &error) const
{
    // Null entries never match, and an empty list passes both tests.
    const auto any = [this](std::function<bool(int)> test) {
        return std::any_of(attachList.cbegin(), attachList.cend(),
                           [&test](const AttachData &data) { return data && test(data->status); });
    };
    // Failures are looked for first: with one failed and one running upload the user hears of the
    // failure, which waiting would not cure.
    if (any([](int s) { return s == ClusterNoticAttachData::UploadFailed || s == ClusterNoticAttachData::ConvertFailed; })) {
        error = tr("ID_Cluster_Notice_HasUploadFailFile");
        return false;
    }
    if (any([](int s) { return s == ClusterNoticAttachData::Uploading; })) {
        error = tr("ID_Cluster_Notice_HasUploadingFile");
        return false;
    }
    return true;
}

// ---- The "files" text ----

QJsonObject ClusterNoticAttachManager::makeJsonFromData(AttachData data) const
{
    // A link entry carries neither id nor size; loadFromJsonData recognises it by the
    // "linkAddress" key, so that key must stay.
    if (data->isLink)
        return {{QStringLiteral("fileName"), data->linkTitle}, {QStringLiteral("linkAddress"), data->linkAddress}};
    // Two decimals of KiB, as the service and the other clients read them.
    const QString kib = QString::number(data->fileSize / 1024.0, 'f', 2);
    // 1536 bytes are written as "1.50". Two decimals keep a size to within about 5 bytes: 1000
    // bytes become "0.98", which reads back as 1003.52.
    return {{QStringLiteral("originId"), idValue(data->originId)},
            {QStringLiteral("fileName"), data->fileName},
            {QStringLiteral("baseInfo"), QJsonObject{{QStringLiteral("fileSize"), kib}}}};
}

QString ClusterNoticAttachManager::genJsonString() const
{
    QJsonArray images;
    QJsonArray videos;
    QJsonArray docs;
    for (const AttachData &data : attachList) {
        if (!data)
            continue;
        const QJsonObject entry = makeJsonFromData(data);
        // The record's flags choose the array, not its suffix, so a link or a file with neither
        // flag goes to "docs".
        if (data->isImage)
            images.append(entry);
        else if (data->isVideo)
            videos.append(entry);
        else
            docs.append(entry);
    }
    // The four keys are written even when their arrays are empty, and "audio" is always empty
    // because no record is sorted into it.
    const QJsonObject files{{ImageKey, images}, {VideoKey, videos}, {AudioKey, QJsonArray()}, {DocsKey, docs}};
    return QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact));
}

ClusterNoticAttachManager::AttachData ClusterNoticAttachManager::loadFromJsonData(const QJsonObject &object,
                                                                                  bool readOnly) const
{
    if (object.isEmpty())
        return AttachData();
    AttachData data;
    if (object.contains(QStringLiteral("linkAddress"))) {
        data = ClusterNoticAttachData::createLinkData(object.value(QStringLiteral("fileName")).toString(),
                                                      object.value(QStringLiteral("linkAddress")).toString());
    } else {
        // A missing id becomes 0 and a missing "baseInfo" a size of 0; the record is made all the
        // same.
        const quint64 originId = unsignedOf(object.value(QStringLiteral("originId")));
        const QString fileName = object.value(QStringLiteral("fileName")).toString();
        // Read as the real number it was written as: whole KiB would lose up to a KiB per edit.
        const double sizeKiB = realOf(object.value(QStringLiteral("baseInfo")).toObject().value(QStringLiteral("fileSize")));
        // The part after the last dot, so "a.tar.gz" gives "gz". What is neither image nor video,
        // most audio included, becomes a file record taken as convertible until the file infos say
        // otherwise.
        const QString suffix = QFileInfo(fileName).suffix();
        if (isImageType(suffix))
            data = ClusterNoticAttachData::createCloudImageData(originId, fileName, sizeKiB);
        else if (isVideoType(suffix))
            data = ClusterNoticAttachData::createCloudVideoData(originId, fileName, sizeKiB);
        else
            data = ClusterNoticAttachData::createCloudFileData(originId, fileName, sizeKiB, true);
    }
    // Set for links and cloud files alike.
    data->fetchMode = readOnly ? 1 : 2;
    return data;
}

void ClusterNoticAttachManager::loadJsonString(const QString &json, bool readOnly)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Tested before a record is added, so a broken text leaves the list as it was. The log gets
    // its length, not its content.
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "notice files do not parse:" << error.errorString() << "length" << json.size();
        return;
    }
    const QJsonObject files = doc.object();
    int added = 0;
    // This fixed order, not the order in the text, decides the list: a document followed by a
    // picture, once written and read back, returns as the picture and then the document.
    for (const QString &key : {ImageKey, VideoKey, AudioKey, DocsKey}) {
        for (const QJsonValue &value : files.value(key).toArray()) {
            // An entry that is no object turns into an empty one, for which no record is made.
            const AttachData data = loadFromJsonData(value.toObject(), readOnly);
            if (!data)
                continue;
            // The array outranks the suffix. A file "a.gif" under "image" is first made a plain
            // file record, as isImageType does not know gif, and becomes an image here, without
            // the icon it was created with.
            if (key == ImageKey) {
                data->isImage = true;
                data->fileType = NembrixFileType::Image;
                data->icon = QPixmap();
            } else if (key == VideoKey) {
                data->isVideo = true;
                data->fileType = NembrixFileType::Video;
                data->icon = QPixmap();
            }
            // Added after the corrections above, because a slot of attachDataAdded may use the
            // record's kind at once.
            addAttachData(data);
            ++added;
        }
    }
    qInfo() << "notice files read, attachments:" << added << "read-only:" << readOnly;
}

// ---- Kinds ----

bool ClusterNoticAttachManager::isImageType(const QString &suffix)
{
    static const QStringList kinds = {"png", "jpg", "jpeg", "jpe", "bmp"};
    return inList(suffix, kinds);
}

bool ClusterNoticAttachManager::isAudioType(const QString &suffix)
{
    static const QStringList kinds = {"mp3", "flac", "alc", "aac", "wma", "m4a",
                                      "m4b", "m4p",  "ogg", "oga", "opus", "wav"};
    return inList(suffix, kinds);
}

bool ClusterNoticAttachManager::isVideoType(const QString &suffix)
{
    // "ogg" is in the audio list too, so a caller that asks for video first takes such a file for
    // a video.
    static const QStringList kinds = {"mp4", "3gp", "mpg", "mpeg", "3g2", "avi", "flv", "wmv", "h264",
                                      "m4v", "mj2", "mov", "ogg",  "ogv", "rm",  "qt",  "vob", "webm"};
    return inList(suffix, kinds);
}

bool ClusterNoticAttachManager::decodeOutputImage(const QJsonObject &output, QString &url)
{
    qInfo() << "conversion output keys:" << output.keys();
    // Without "IMAGE" the url keeps its value, so a preview path the caller already had survives.
    if (!output.contains(QStringLiteral("IMAGE")))
        return false;
    const QJsonObject image = output.value(QStringLiteral("IMAGE")).toObject();
    qInfo() << "conversion image keys:" << image.keys();
    for (const QString &key : {QStringLiteral("thumbnail"), QStringLiteral("midsize")}) {
        if (image.contains(key)) {
            url = image.value(key).toString();
            return !url.isEmpty();
        }
    }
    return false;
}

// ---- The service ----

void ClusterNoticAttachManager::post(const QString &path, const QStringList &ids,
                                     std::function<void(HandlerParam)> done)
{
    // One request carries several files, their ids joined by commas, as in "12,57".
    const QMap<QString, QVariant> fields{
        {QStringLiteral("UID"), QString::number(KivEngine::CoreEngine::instance()->myUid())},
        {QStringLiteral("filesIdStr"), ids.join(QLatin1Char(','))},
        {QStringLiteral("appType"), QStringLiteral("1")}};
    KivHttpManager::noSetHeaderCommonPost(fields, std::move(done), path,
                                          QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ClusterNoticAttachManager::getFileInfosLater()
{
    if (!getFileTimer) {
        getFileTimer = new QTimer(this);
        getFileTimer->setInterval(FileInfoBatchMs);
        connect(getFileTimer, &QTimer::timeout, this, &ClusterNoticAttachManager::onGetFileTimeout);
    }
    // A running timer is not restarted, so a steady flow of calls cannot push the request back:
    // calls at 0, 40 and 90 ms are served by the tick at 100 ms.
    if (!getFileTimer->isActive())
        getFileTimer->start();
}

void ClusterNoticAttachManager::onGetFileTimeout()
{
    QStringList ids;
    for (const AttachData &data : qAsConst(attachList)) {
        if (!data || data->isLink || !data->isCloud || data->status != ClusterNoticAttachData::New)
            continue;
        // Marked before the request goes out, so the next tick, 100 ms later, does not ask for the
        // same file again.
        data->status = ClusterNoticAttachData::InfoRequested;
        const QString id = QString::number(data->originId);
        if (!ids.contains(id))
            ids.append(id);
    }
    // The timer repeats, so the tick after the last batch ends up here and stops it; a later
    // getFileInfosLater() starts it again.
    if (ids.isEmpty()) {
        getFileTimer->stop();
        return;
    }
    qInfo() << "asking the infos of cloud files:" << ids.size();
    // The ids are copied into the callback, since a failed reply does not say which files it was
    // for.
    post(KivHttpManager::CloudFilesInfoPath, ids, [this, ids](HandlerParam reply) {
        if (!succeeded(reply)) {
            logFailure(reply);
            retryFileInfos(ids);
            return;
        }
        // A success clears the count, so a later failure of the same file gets its full number of
        // retries.
        for (const QString &id : ids)
            m_infoRetries.remove(id.toULongLong());
        handleGetFilesInfo(reply);
    });
}

void ClusterNoticAttachManager::retryFileInfos(const QStringList &ids)
{
    QList<quint64> again;
    for (const QString &text : ids) {
        const quint64 id = text.toULongLong();
        int &tries = m_infoRetries[id];
        // A new id starts at 0. With InfoRetries at 3, the first three failures are asked again
        // and the fourth gives up, which makes four requests. The records then stay InfoRequested,
        // which no batch picks up.
        if (++tries > InfoRetries) {
            qWarning() << "the infos of a cloud file failed" << tries << "times, id" << id;
            continue;
        }
        again.append(id);
    }
    if (again.isEmpty())
        return;
    // Until then the files stay asked for, so that no batch asks for them sooner.
    QTimer::singleShot(InfoRetryMs, this, [this, again]() {
        // The list may have changed during the wait, so the records are looked up afresh, and
        // those that have left InfoRequested are not set back.
        for (const quint64 id : again) {
            for (const AttachData &data : getAttachDataByOriginId(id)) {
                if (data->status == ClusterNoticAttachData::InfoRequested)
                    data->status = ClusterNoticAttachData::New;
            }
        }
        getFileInfosLater();
    });
}

void ClusterNoticAttachManager::handleGetFilesInfo(HandlerParam reply)
{
    if (!succeeded(reply)) {
        logFailure(reply);
        return;
    }
    bool converting = false;
    for (const QJsonValue &value : reply->getDataJsonArray()) {
        const QJsonObject info = value.toObject();
        const quint64 originId = unsignedOf(info.value(QStringLiteral("originId")));
        if (originId == 0)
            continue; // not a cloud file: records not uploaded yet have 0
        for (const AttachData &data : getAttachDataByOriginId(originId)) {
            // A settled record is finished, so a late reply must not overwrite it.
            if (data->status == ClusterNoticAttachData::Settled)
                continue;
            data->fileSize = bytesOfKiB(info.value(QStringLiteral("fileSize")));
            data->baseName = info.value(QStringLiteral("fileName")).toString();
            data->localPath = info.value(QStringLiteral("path")).toString();
            data->supportTransform = info.value(QStringLiteral("supportTransform")).toBool();
            data->moderationState = info.value(QStringLiteral("moderationState")).toBool();
            data->alias = info.value(QStringLiteral("alias")).toBool();
            // A reply without "isDel" keeps the earlier value, whereas the fields above fall back
            // to empty, 0 or false.
            if (info.contains(QStringLiteral("isDel")))
                data->isDel = info.value(QStringLiteral("isDel")).toBool();

            // "file" is itself JSON inside a string, so it is parsed a second time. If it is
            // missing or broken, isObject() is false and previewUrl stays as it is.
            const QJsonDocument file = QJsonDocument::fromJson(info.value(QStringLiteral("file")).toString().toUtf8());
            if (file.isObject()) {
                const QJsonObject described = file.object();
                const QString kind = described.value(QStringLiteral("kivFileType")).toString();
                const bool image = kind == QLatin1String("kiv-image");
                // A "preview" path wins for images and videos. Without one an image falls back to
                // its conversion output, and a video keeps the path it had.
                if ((image || kind == QLatin1String("kiv-video")) && described.contains(QStringLiteral("preview")))
                    data->previewUrl = described.value(QStringLiteral("preview")).toString();
                else if (image)
                    decodeOutputImage(described.value(QStringLiteral("output")).toObject(), data->previewUrl);
            }

            if (!data->supportTransform) {
                data->status = ClusterNoticAttachData::InfoReceived;
            } else {
                // A finished conversion gives InfoReceived, just like a file that needs none;
                // Converted is set by the poll alone.
                const int state = info.value(QStringLiteral("transitionState")).toInt();
                if (state == TransitionDone) {
                    data->status = ClusterNoticAttachData::InfoReceived;
                } else if (state == TransitionFailed) {
                    data->status = ClusterNoticAttachData::ConvertFailed;
                } else {
                    data->status = ClusterNoticAttachData::Converting;
                    converting = true;
                }
            }
            emit attachDataUpdated(data);
        }
    }
    // One poll for every file the reply found converting.
    if (converting)
        loopUpdateTransformStatus();
}

void ClusterNoticAttachManager::loopUpdateTransformStatus()
{
    if (!loopTimer) {
        loopTimer = new QTimer(this);
        // The setting is read once, when the timer is made, so a later change does not reach this
        // manager.
        loopTimer->setInterval(
            KivSettings::instance()->getBackgroundConfig(QStringLiteral("CloudeSpacePollFileStatusTime"), DefaultPollMs).toInt());
        connect(loopTimer, &QTimer::timeout, this, &ClusterNoticAttachManager::onLoopTimeout);
    }
    if (!loopTimer->isActive())
        loopTimer->start();
    // The first poll waits for the event loop, so it runs after the caller has finished with its
    // records. With the default interval the polls come at about 0, 5, 30 and 60 seconds.
    QTimer::singleShot(0, this, [this]() {
        onLoopTimeout();
        QTimer::singleShot(SecondPollMs, this, &ClusterNoticAttachManager::onLoopTimeout);
    });
}

void ClusterNoticAttachManager::onLoopTimeout()
{
    QStringList ids;
    for (const AttachData &data : qAsConst(attachList)) {
        if (!data || !data->supportTransform || data->status != ClusterNoticAttachData::Converting)
            continue;
        const QString id = QString::number(data->originId);
        if (!ids.contains(id))
            ids.append(id);
    }
    // Nothing converts any more, so polling ends until loopUpdateTransformStatus() is called
    // again.
    if (ids.isEmpty()) {
        if (loopTimer)
            loopTimer->stop();
        return;
    }
    post(KivHttpManager::CloudFilesTransitionStatePath, ids,
         [this](HandlerParam reply) { handlegetFilesTransitionState(reply); });
}

void ClusterNoticAttachManager::handlegetFilesTransitionState(HandlerParam reply)
{
    // No retry is needed here: the records are still Converting, so the next tick asks about them
    // again.
    if (!succeeded(reply)) {
        logFailure(reply);
        return;
    }
    for (const QJsonValue &value : reply->getDataJsonArray()) {
        const QJsonObject info = value.toObject();
        const quint64 originId = unsignedOf(info.value(QStringLiteral("originId")));
        const int state = info.value(QStringLiteral("transitionState")).toInt();
        for (const AttachData &data : getAttachDataByOriginId(originId)) {
            if (data->status == ClusterNoticAttachData::Settled)
                continue;
            if (state == TransitionDone) {
                data->previewImgUrl = info.value(QStringLiteral("previewImg")).toString();
                // Polls can overlap, so a status is only moved forward and a late reply cannot
                // pull a record back. This relies on the numeric order of the statuses, which a
                // new one must respect.
                if (data->status < ClusterNoticAttachData::Converted)
                    data->status = ClusterNoticAttachData::Converted;
                data->moderationState = info.value(QStringLiteral("moderationState")).toBool();
                emit attachDataUpdated(data);
            } else if (state == TransitionFailed) {
                if (data->status < ClusterNoticAttachData::ConvertFailed)
                    data->status = ClusterNoticAttachData::ConvertFailed;
                emit attachDataUpdated(data);
            }
        }
    }
}
