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

    static constexpr int MaxSide = 1920;
};
