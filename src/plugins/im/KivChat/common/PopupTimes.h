#pragma once

// How long the plug-in's transient pop-ups (SimpleMessagePopup) stay on screen: the pages' tips
// and results stay for three seconds, longer than the kit's own default.
namespace KivChat {

constexpr int TipPopupMs = 3000;

} // namespace KivChat
