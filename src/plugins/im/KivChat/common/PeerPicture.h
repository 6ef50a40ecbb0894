#pragma once

#include "kivchat_export.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

namespace KivChat {

// Pictures that come from other people (thumbnails, stickers) are decoded only when the size
// their header declares stays within this many pixels (128 MB at 32 bits, the limit Qt 6 sets
// by default): a file of a few kilobytes can declare a picture of gigabytes.
constexpr qint64 MaxPeerPicturePixels = 32 * 1024 * 1024;

// Whether data holds a picture whose declared size is known and within the limit.
KIVCHAT_EXPORT bool isPeerPictureWithinLimit(const QByteArray &data);

// The picture in data (format found from the data); a null image when it cannot be read or
// declares more than the limit.
KIVCHAT_EXPORT QImage decodePeerPicture(const QByteArray &data);
// The same, decoded at the size that sizeFor gives for the size the picture declares, smoothly
// scaled; formats that can (JPEG) decode at a reduced scale, which is far quicker than decoding
// the whole picture only to scale it down.
KIVCHAT_EXPORT QImage decodePeerPicture(const QByteArray &data, const std::function<QSize(const QSize &)> &sizeFor);

} // namespace KivChat
