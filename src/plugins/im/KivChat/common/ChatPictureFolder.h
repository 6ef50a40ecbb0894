#pragma once

#include "kivchat_export.h"

#include <QString>

// The user's private folder (open to the user alone) for the pictures the plug-in renders into
// its documents and the editor saves: mentions, quotes, pasted pictures and screenshots. On
// POSIX systems it is the user's, mode 0700; on Windows it lies in the user's profile, which
// nobody else may read. Each run of the application writes into a folder of its
// own, held by a lock file while the run lasts and removed with it when the application ends
// (or the plug-in is unloaded); the first use in a run removes what earlier runs left there (a
// crash leaves its folder), except the folders of instances still running.
class KIVCHAT_EXPORT ChatPictureFolder
{
public:
    // The folder of this run, made on first use (again if it went missing) and checked on every
    // call; empty, with a warning, when no private folder can be made.
    static QString path();
    // The folder that holds the runs' folders (in the user's cache).
    static QString root();
};
