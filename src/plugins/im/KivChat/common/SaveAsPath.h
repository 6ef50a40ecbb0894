#pragma once

#include "kivchat_export.h"

#include <QString>

class QWidget;

namespace KivChat {

// Asks the user where to save a file named fileName (a name already safe to join to a folder):
// the save dialog opens in the remembered save-as folder (made when missing) on the name, or
// on the first free "name(n)" beside it, filtered on its suffix (none for a suffix that is
// only digits, "archive.2024"). The chosen folder is remembered. A path chosen without the
// suffix gets it, made unique there: the user agreed to replace the file they chose, not the
// one the suffix names. Empty when the dialog was cancelled.
KIVCHAT_EXPORT QString chooseSaveAsPath(QWidget *parent, const QString &fileName);

} // namespace KivChat
