#pragma once

#include <QString>

namespace KivChat {

// The host's translation of a text id (ID_...), for code outside a QObject class; classes
// use their own tr(). The host looks ids up whatever the context.
QString trId(const char *id);

} // namespace KivChat
