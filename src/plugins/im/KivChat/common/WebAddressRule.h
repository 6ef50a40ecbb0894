#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QUrl>

namespace KivChat {

// Where an address that a message or a page gave may be opened. Only the service's own pages
// are loaded into the plug-in's web views, whose script bridges reach the plug-in: http or
// https addresses under the core engine's web base (same scheme, host and port, and a path
// inside the base's). Other http and https addresses go to the system's browser; anything
// else is refused.
enum class WebAddressPlace {
    WebView,
    Browser,
    Refused
};

KIVCHAT_EXPORT WebAddressPlace placeOfWebAddress(const QUrl &address, const QString &webBase);

// True when the address may be loaded into a web view of the plug-in; otherwise it was sent to
// the system's browser or refused, and logged with where it was asked for.
KIVCHAT_EXPORT bool isForWebView(const QUrl &address, const QString &webBase, const char *where);

} // namespace KivChat
