#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QString>

namespace KivChat {

// The sender of a message as a copy of several rows names it: "me" for the user's own, the
// conversation's name in a one-to-one conversation, else the member's name there, else the
// name the message carries.
KIVCHAT_EXPORT QString copySenderName(const KivEngine::ChatMsg &message);

} // namespace KivChat
