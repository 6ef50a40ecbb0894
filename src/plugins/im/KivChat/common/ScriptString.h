#pragma once

#include "kivchat_export.h"

#include <QString>

namespace KivChat {

// The text as a script string literal, quotes included: JSON's quoting, with the two line
// separators that old script engines end a literal at escaped too, so that no character
// leaves the string.
KIVCHAT_EXPORT QString scriptString(const QString &text);

} // namespace KivChat
