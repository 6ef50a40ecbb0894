#pragma once

#include "kivhomework_export.h"

#include <QPixmap>
#include <QString>

class QImageReader;

// The host's helpers of homework files.
class KIVHOMEWORK_EXPORT HomeworkUtils
{
public:
    // The picture of a local image as it is shown and uploaded: the file's own picture, turned
    // as its metadata says, scaled down to fit MaxSide by MaxSide when it is larger. Null when
    // the reader cannot read the file. suffix is the file's, a hint for readers that cannot
    // tell the format from the content.
    static QPixmap adjustHomworkImage(QImageReader &reader, const QString &suffix);

    // The picture saved in the format ("jpg", "png", ...) as Base64 text; empty for a null
    // picture or a format that cannot be written.
    static QString pixmapToBase64(const QPixmap &pixmap, const char *format);

    static constexpr int MaxSide = 1920;
};
