#pragma once

#include <QString>

#include "kivchat_export.h"

namespace KivChat {

// The kinds of file that get their own icon, in the order in which a suffix is tried.
enum class FileGroup {
    Video,
    Word,
    Sheet,
    Text, // plain text and source code
    Audio,
    Slides,
    KivSlides,
    Pdf,
    Image,
    KivFile, // the host's own lesson, unit, page and link files
    KivDb,
    Go,
    Chess,
    Epub,
    KivDoc,
    KivVideo,
    Other
};

// The group of a suffix, compared exactly: callers lower-case it first where case must not
// matter. The empty suffix and any unknown one are Other.
KIVCHAT_EXPORT FileGroup fileGroup(const QString &suffix);
// The part of a file name after its last dot; empty without a dot.
KIVCHAT_EXPORT QString fileSuffix(const QString &fileName);
// The icon resource of a group (":/chat/images/chat/file_....svg").
KIVCHAT_EXPORT QString fileGroupIcon(FileGroup group);
// The icon of a file name, its suffix taken in lower case.
KIVCHAT_EXPORT QString fileIconOfName(const QString &fileName);

} // namespace KivChat
