/*
 * Words a message time by its distance in days from the engine's current time, which is used
 * instead of the system clock.
 */
#include "FormatTime.h"

#include "common/Translate.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QDateTime>

namespace KivChat {

QString formatTime(qint64 secs, bool withClock)
{
    if (secs == 0)
        return QString();
    const QDateTime now = KivEngine::CoreEngine::instance()->currentDateTime();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secs);
    // Counts calendar dates, not spans of 24 hours: from 23:50 to 00:10 is one day and reads as
    // yesterday.
    const qint64 days = time.daysTo(now);
    const QString clock = QStringLiteral("hh:mm");
    if (days == 0)
        return KivUtils::toString(time, clock);
    if (days == 1) {
        const QString yesterday = trId("ID_yesterday");
        return withClock ? QStringLiteral("%1 %2").arg(yesterday, KivUtils::toString(time, clock)) : yesterday;
    }
    if (days >= 7)
        return KivUtils::formatTime(secs, withClock);
    return KivUtils::toString(time, withClock ? QStringLiteral("dddd hh:mm") : QStringLiteral("dddd"));
}

} // namespace KivChat
