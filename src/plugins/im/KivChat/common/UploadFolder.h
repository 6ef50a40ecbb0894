#pragma once

#include "kivchat_export.h"

#include <QString>

namespace KivChat {

// Where the upload dialogs start (the composer's files, a notice's pictures and files): the
// path remembered from the last choice while it is still there (the dialog then offers that
// file), else its folder while that is there, else the user's documents. A file that is gone is
// never offered by name.
KIVCHAT_EXPORT QString uploadDialogStart();

} // namespace KivChat
