#pragma once

#include "kivutils_export.h"

#include <QString>

#include <functional>

// Opens local files with the desktop's applications and shows them in its file manager. The
// paths go to the desktop as they are, never through a shell. Tests put hooks in place of the
// desktop. GUI thread only.
class KIVUTILS_EXPORT FileExplorer
{
public:
    // Opens the file with the application the desktop gives its kind; false when none does.
    static bool openFile(const QString &path);
    // Shows the file selected in the file manager (org.freedesktop.FileManager1 over D-Bus);
    // without one, opens its folder.
    static void showItem(const QString &path);

    using OpenHook = std::function<bool(const QString &path)>;
    using ShowHook = std::function<void(const QString &path)>;
    // An empty function puts the desktop back.
    static void setOpenHook(OpenHook hook);
    static void setShowHook(ShowHook hook);
};
