#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QStringList>

namespace KivChat {

// The hosts of the service's short links, and whether an address is on one of them.
KIVCHAT_EXPORT const QStringList &shortUrlHosts();
KIVCHAT_EXPORT bool isShortUrl(const QString &url);

} // namespace KivChat
