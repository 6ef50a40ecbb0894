#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QString>

class QFontMetrics;

namespace KivChat {

// The name a conversation row shows: the user's alias for it, else the one-to-one peer's or the
// cluster's name for a member, else the teacher's, the questionnaire's, the assistant's or the
// course's name. A group without a name is named by its members, within width pixels of fm;
// tooltipAllowed is cleared for such names the engine makes up.
KIVCHAT_EXPORT QString conversationName(const KivEngine::ClusterID &id, const QFontMetrics &fm, int width,
                                        bool &tooltipAllowed);
// The same name whole, for a text that shows several classes or lays the name out later (the
// notice pages name a class as the list does).
KIVCHAT_EXPORT QString conversationName(const KivEngine::ClusterID &id);

} // namespace KivChat
