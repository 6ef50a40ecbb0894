#pragma once

#include "kivloopbackhttp_export.h"

#include <QList>
#include <QMap>
#include <QString>

class LoopbackHttpServer;
struct LoopbackHttpRequest;

// The cloud storage's answers about files on the loopback service: a catalogue of files whose
// infos "/cloudspace/api/appendix/getFiles" gives and whose conversion for preview
// "/cloudspace/api/appendix/getFilesTransitionState" reports, for the ids a request names in
// "filesIdStr" (unknown ids are left out). A test or the demo moves conversions on.
class KIVLOOPBACKHTTP_EXPORT LoopbackCloudFiles
{
public:
    // The conversion states the service reports.
    enum Transition { Converting = 1, Converted = 2, ConvertFailed = 3 };

    struct File
    {
        quint64 originId = 0;
        QString fileName;
        double sizeKiB = 0;
        QString path; // the file's server path
        QString kind = QStringLiteral("kiv-doc"); // "kiv-image", "kiv-video", ...
        QString preview;                           // of an image or a video, else empty
        bool supportTransform = true;
        int transition = Converting;
        QString previewImg; // once converted
        bool moderationState = false;
        bool alias = false;
        bool isDel = false;
    };

    // Answers the two paths on server from now on; the catalogue must outlive its use there.
    explicit LoopbackCloudFiles(LoopbackHttpServer *server);

    void addFile(const File &file);
    // A file's conversion ended: its preview is ready, or it failed. False for an unknown id.
    bool finishConversion(quint64 originId, const QString &previewImg);
    bool failConversion(quint64 originId);
    File file(quint64 originId) const { return m_files.value(originId); }

    static const QString FilesPath;
    static const QString TransitionStatePath;

private:
    QList<File> requested(const LoopbackHttpRequest &request) const;
    QByteArray filesAnswer(const LoopbackHttpRequest &request) const;
    QByteArray transitionAnswer(const LoopbackHttpRequest &request) const;

    QMap<quint64, File> m_files;
};
