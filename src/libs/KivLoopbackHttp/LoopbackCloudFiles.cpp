/*
 * Serves file infos and conversion states as JSON built anew from m_files for each request. The
 * constructor ties both paths to member functions, and both of these pick their files through
 * requested() and wrap the result with accepted(). Nothing is cached, so a file added or a
 * conversion ended between two requests shows in the next answer.
 */
#include "LoopbackCloudFiles.h"

#include "LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString LoopbackCloudFiles::FilesPath = QStringLiteral("/cloudspace/api/appendix/getFiles");
const QString LoopbackCloudFiles::TransitionStatePath =
    QStringLiteral("/cloudspace/api/appendix/getFilesTransitionState");

namespace {

// Both answers share this envelope: errno 1 with an empty error text, and the files under "data".
// When no id matched, "data" is an empty array and the answer still reports success.
QByteArray accepted(const QJsonArray &data)
{
    const QJsonObject body{{QStringLiteral("error_info"),
                            QJsonObject{{QStringLiteral("errno"), 1}, {QStringLiteral("error"), QString()}}},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

LoopbackCloudFiles::LoopbackCloudFiles(LoopbackHttpServer *server)
{
    server->setAnswerer(FilesPath, [this](const LoopbackHttpRequest &request) { return filesAnswer(request); });
    server->setAnswerer(TransitionStatePath,
                        [this](const LoopbackHttpRequest &request) { return transitionAnswer(request); });
}

void LoopbackCloudFiles::addFile(const File &file)
{
    // A second file with the same originId replaces the first entirely, its conversion state and
    // preview image included.
    m_files.insert(file.originId, file);
}

bool LoopbackCloudFiles::finishConversion(quint64 originId, const QString &previewImg)
{
    auto it = m_files.find(originId);
    if (it == m_files.end())
        return false;
    // The former state is not checked, so a conversion that failed before can still be finished.
    it->transition = Converted;
    it->previewImg = previewImg;
    return true;
}

bool LoopbackCloudFiles::failConversion(quint64 originId)
{
    auto it = m_files.find(originId);
    if (it == m_files.end())
        return false;
    // previewImg keeps what it held; just the state changes.
    it->transition = ConvertFailed;
    return true;
}

QList<LoopbackCloudFiles::File> LoopbackCloudFiles::requested(const LoopbackHttpRequest &request) const
{
    QList<File> files;
    const QStringList ids = request.form.value(QStringLiteral("filesIdStr")).split(QLatin1Char(','));
    for (const QString &id : ids) {
        // Text that is not a number converts to 0 and so looks up id 0. The result follows the
        // order of the request and repeats a repeated id: "7,x,7" gives file 7 twice if no file
        // has id 0.
        const auto it = m_files.constFind(id.toULongLong());
        if (it != m_files.constEnd())
            files.append(*it);
    }
    return files;
}

QByteArray LoopbackCloudFiles::filesAnswer(const LoopbackHttpRequest &request) const
{
    QJsonArray data;
    for (const File &file : requested(request)) {
        // This object is sent as JSON text inside the string field "file", so a client has to
        // parse that field a second time.
        QJsonObject described{{QStringLiteral("kivFileType"), file.kind}};
        if (!file.preview.isEmpty())
            described.insert(QStringLiteral("preview"), file.preview);
        // JSON numbers are doubles here, so an originId is exact up to 2^53 and may be rounded
        // above that.
        data.append(QJsonObject{
            {QStringLiteral("originId"), double(file.originId)},
            {QStringLiteral("fileName"), file.fileName},
            {QStringLiteral("fileSize"), file.sizeKiB},
            {QStringLiteral("path"), file.path},
            {QStringLiteral("supportTransform"), file.supportTransform},
            {QStringLiteral("moderationState"), file.moderationState},
            {QStringLiteral("alias"), file.alias},
            {QStringLiteral("isDel"), file.isDel},
            {QStringLiteral("transitionState"), file.transition},
            {QStringLiteral("file"), QString::fromUtf8(QJsonDocument(described).toJson(QJsonDocument::Compact))}});
    }
    return accepted(data);
}

QByteArray LoopbackCloudFiles::transitionAnswer(const LoopbackHttpRequest &request) const
{
    QJsonArray data;
    for (const File &file : requested(request)) {
        data.append(QJsonObject{{QStringLiteral("originId"), double(file.originId)},
                                {QStringLiteral("transitionState"), file.transition},
                                {QStringLiteral("previewImg"), file.previewImg},
                                {QStringLiteral("moderationState"), file.moderationState}});
    }
    return accepted(data);
}
