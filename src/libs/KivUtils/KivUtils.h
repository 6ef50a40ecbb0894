#pragma once

#include "kivutils_export.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QString>

// Small helpers of the host.
namespace KivUtils {

// True when the text was not logged within the last periodSecs seconds: callers log only then,
// so a repeated text appears at most once per period.
KIVUTILS_EXPORT bool logDistinctForPeriod(const QString &text, int periodSecs);
// Forgets what logDistinctForPeriod has seen (tests).
KIVUTILS_EXPORT void resetLogDistinct();

// base and path joined with exactly one "/" between them.
KIVUTILS_EXPORT QString urlSplicing(const QString &base, const QString &path);

// The title of a themed box for a message box icon.
KIVUTILS_EXPORT QString getMessageBoxTitle(QMessageBox::Icon icon);

} // namespace KivUtils

namespace KivUtilsHelper {

// The text elided to the width with the given mode.
KIVUTILS_EXPORT QString limitString(const QFontMetrics &fm, const QString &text, int width,
                                    Qt::TextElideMode mode = Qt::ElideRight);

} // namespace KivUtilsHelper
