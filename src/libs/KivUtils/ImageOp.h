#pragma once

#include "kivutils_export.h"

#include <QPixmap>
#include <QSize>

// Picture shapes of the host's look.
namespace ImageOp {

// The picture scaled to size (logical pixels) and cut to a circle, at the device pixel ratio.
KIVUTILS_EXPORT QPixmap magicAvatarSvg(const QPixmap &source, const QSize &size, qreal dpr);
// The picture scaled to size and given rounded corners, at the device pixel ratio.
KIVUTILS_EXPORT QPixmap roundedRectCoursePixmap(const QPixmap &source, const QSize &size, qreal dpr, qreal radius = 6);

} // namespace ImageOp
