#pragma once

#include <QString>

#include "kivchat_export.h"

namespace KivChat {

// The host's translation of a text id (ID_...), for code outside a QObject class; classes
// use their own tr(). The host looks ids up whatever the context.
KIVCHAT_EXPORT QString trId(const char *id);

} // namespace KivChat
