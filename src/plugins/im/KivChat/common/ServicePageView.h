#pragma once

#include "kivchat_export.h"

class KivWebView;

namespace KivChat {

// Sets up a view of one of the service's pages as the plug-in's page windows have it: no touch,
// the light theme, the link policy, the script console, a 60 px title strip, full screen and
// zoom allowed, the address shown on error pages, drops accepted, the browser type.
KIVCHAT_EXPORT void setUpServicePageView(KivWebView *view, int openLinkPolicy, int browserType);

} // namespace KivChat
