#pragma once

#include "kivchat_export.h"

#include <QString>

namespace KivChat {

// When a message was sent, as the conversation list and the time rows show it: the clock today,
// "yesterday", the weekday within a week, the date before; empty for 0. withClock adds the clock
// to the day words.
KIVCHAT_EXPORT QString formatTime(qint64 secs, bool withClock);

} // namespace KivChat
