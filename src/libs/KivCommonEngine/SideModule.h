#pragma once

#include "kivcommonengine_export.h"

#include <QString>
#include <QtGlobal>

// Parts whose libraries take milliseconds to load and that most runs never use (the player's
// sound, the desktop's bus) live in modules: shared libraries nothing links, loaded from the
// folder of the library that asks when first needed.
namespace SideModule {

// The function named symbol of the module fileName in the folder of the library that holds
// besideAddress; null, with a warning, when the module or the function cannot be found. A module
// once loaded stays.
KIVCOMMONENGINE_EXPORT QFunctionPointer resolve(const void *besideAddress, const QString &fileName,
                                                const char *symbol);

} // namespace SideModule
