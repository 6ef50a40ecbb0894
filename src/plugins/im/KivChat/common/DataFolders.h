#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QStringList>

namespace KivChat {

// The plug-in's own folder under the application's data folder ("<data>/KivChat"), where it
// keeps what it downloads for the pages (homework, exams); empty when the system gives no data
// folder. Only what lies inside it is ever removed by the plug-in.
KIVCHAT_EXPORT QString dataFolder();
// A folder of the plug-in's own, made when missing; empty without a data folder.
KIVCHAT_EXPORT QString dataFolder(const QString &name);
// Removes those folders of the plug-in's own with what they hold. A name that leaves the
// plug-in's folder, and a folder reached through a link (the plug-in's folder or its own being
// one), are left alone.
KIVCHAT_EXPORT void removeDataFolders(const QStringList &names);

} // namespace KivChat
