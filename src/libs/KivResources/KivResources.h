#pragma once

#include "kivresources_export.h"

// The host's pictures register themselves when this library loads. A program that shows them
// calls load() once, so that the linker keeps the library even though nothing else refers to it.
namespace KivResources {

KIVRESOURCES_EXPORT void load();

} // namespace KivResources
