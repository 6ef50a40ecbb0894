/*
 * Picks where an upload dialog opens by testing the remembered path first, then its folder, then
 * falling back.
 */
#include "common/UploadFolder.h"

#include <KivUtils/KivSettings.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace KivChat {

QString uploadDialogStart()
{
    const QString remembered = KivSettings::instance()->getUploadFilesPath();
    const QFileInfo path(remembered);
    if (!remembered.isEmpty() && path.exists())
        return remembered;
    // With /a/b.txt remembered and b.txt deleted, this gives /a.
    if (!remembered.isEmpty() && path.absoluteDir().exists())
        return path.absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace KivChat
