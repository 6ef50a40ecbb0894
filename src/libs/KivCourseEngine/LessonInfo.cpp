/*
 * Formats a lesson's minute count as text: 45 gives "45 min".
 */
#include "LessonInfo.h"

namespace KivEngine {

QString LessonInfo::lengthText() const
{
    return QStringLiteral("%1 min").arg(lengthMinutes);
}

} // namespace KivEngine
