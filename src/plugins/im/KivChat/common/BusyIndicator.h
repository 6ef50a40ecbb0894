#pragma once

#include "kivchat_export.h"

class QWidget;
class WaitingSpinnerWidget;

namespace KivChat {

// The kit's busy indicator in the look of the plug-in's waits for the service (inner radius 4,
// line length 15, line width 6, border radius 4, half opaque), centred over parent, which refuses
// input while it turns. Not started yet.
KIVCHAT_EXPORT WaitingSpinnerWidget *createBusyIndicator(QWidget *parent);
// Stops and hides the indicator at once (repainted, so no frame of it stays) and deletes it later.
KIVCHAT_EXPORT void dismissBusyIndicator(WaitingSpinnerWidget *spinner);

} // namespace KivChat
