#pragma once

#include "kivchat_export.h"

#include <QString>

// The user's private folder (open to the user alone) for the pictures the plug-in renders into
// its documents: mentions and quotes. Each run of the application writes into a folder of its
// own, held by a lock file while the run lasts; the first use in a run removes what earlier
// runs left there, except the folders of instances still running.
class KIVCHAT_EXPORT ChatPictureFolder
{
public:
    // The folder of this run, made on first use (again if it went missing); empty, with a
    // warning, when no private folder can be made.
    static QString path();
    // The folder that holds the runs' folders (in the user's cache).
    static QString root();
};
