#pragma once

#include <KivCommonEngine/ChatMsg.h>

#include <QString>

namespace KivChat {

// The usage event "CheckSetAnnouncement" of a class notice the user read, with the page it was
// read on. Nothing when the engine does not hold the class or the user is no member of it.
void clusterNoticeReadTrack(const KivEngine::ChatMsgPtr &msg, const QString &forwardPage);

} // namespace KivChat
