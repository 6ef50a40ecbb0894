#pragma once

#include <KivUtils/KivUtils.h>

#include <QtDebug>

// A log line written only when its key was not logged within the last `seconds`
// (KivUtils::logDistinctForPeriod): for lines that painting or repeated engine updates would
// write again and again. Stream the line as with qWarning: KIV_WARNING_ONCE_PER(KivChat::RepeatedLogPeriodSecs, key) << key;
// the record keeps the caller's file, line and function.
#define KIV_LOG_ONCE_PER(level, seconds, key)                                                                          \
    for (bool kivLogNow_ = KivUtils::logDistinctForPeriod((key), (seconds)); kivLogNow_; kivLogNow_ = false)           \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).level().noquote()

namespace KivChat {
// How long a line that paints, timers or repeated updates would write again is held back.
constexpr int RepeatedLogPeriodSecs = 300;
} // namespace KivChat

#define KIV_WARNING_ONCE_PER(seconds, key) KIV_LOG_ONCE_PER(warning, seconds, key)
#define KIV_INFO_ONCE_PER(seconds, key) KIV_LOG_ONCE_PER(info, seconds, key)
