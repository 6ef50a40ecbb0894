#pragma once

#include "kivchat_export.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace KivChat {

// The cached cover of a card row: whether the file exists and was read; the picture is decoded
// within the peer-picture limit (null when it does not decode).
KIVCHAT_EXPORT bool readCoverFile(const QString &path, QPixmap &cover);
// Stores downloaded cover bytes as they came, making the folder; whether the file was written.
KIVCHAT_EXPORT bool writeCoverFile(const QString &path, const QByteArray &bytes);

} // namespace KivChat
