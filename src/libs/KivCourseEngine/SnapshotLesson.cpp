/*
 * Renders a lesson's start as a clock time or a countdown. The current time is taken from
 * CoreEngine on each call, so a text goes stale and has to be asked for again.
 */
#include "SnapshotLesson.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QDateTime>

namespace KivEngine {

QString SnapshotLesson::startTimeText(int flags) const
{
    Q_UNUSED(flags)
    const QDateTime start = QDateTime::fromSecsSinceEpoch(startTime);
    const QDateTime now = CoreEngine::instance()->currentDateTime();
    if (start.date() == now.date())
        return start.toString(QStringLiteral("HH:mm"));
    return start.toString(QStringLiteral("MM-dd HH:mm"));
}

QString SnapshotLesson::tickText() const
{
    // The cast keeps the subtraction signed: a start in the past gives a negative number, not a
    // huge one.
    const qint64 left = startTime - qint64(CoreEngine::instance()->serverTime());
    if (left <= 0)
        return QString();
    // 3725 seconds left split into 1, 2 and 5 and show as "1:02:05"; 125 seconds show as "02:05".
    const qint64 hours = left / 3600;
    const qint64 minutes = left % 3600 / 60;
    const qint64 seconds = left % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace KivEngine
