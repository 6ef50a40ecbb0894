#pragma once

#include "kivchat_export.h"

#include <QString>

namespace KivChat {

// The look of a frameless window's title-bar button ("min", "max1", "max2", "close"): its
// pictures by state under ":/im/images/MainWindow/".
KIVCHAT_EXPORT QString windowButtonStyle(const QString &images);

} // namespace KivChat
