/*
 * Keeps covers on disk as the bytes given to writeCoverFile(), which makes missing folders itself;
 * readCoverFile() decodes them anew on each call.
 */
#include "common/CoverCache.h"

#include "common/PeerPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace KivChat {

bool readCoverFile(const QString &path, QPixmap &cover)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly))
        return false;
    // True tells only that the file was opened; whether its bytes gave a picture is left to the
    // caller to check.
    cover = QPixmap::fromImage(decodePeerPicture(file.readAll()));
    return true;
}

bool writeCoverFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace KivChat
