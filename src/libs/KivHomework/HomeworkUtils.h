#pragma once

#include "kivhomework_export.h"

#include <QPixmap>
#include <QString>

// Stand-in of the host's homework helpers.
namespace HomeworkUtils {

// The picture saved in the format ("jpg", "png", ...) as Base64 text; empty for a null picture
// or a format that cannot be written.
KIVHOMEWORK_EXPORT QString pixmapToBase64(const QPixmap &pixmap, const char *format);

} // namespace HomeworkUtils
