#pragma once

#include "kivwidgets_export.h"

#include <functional>

class QScreen;

// Whether a screen composes translucent windows over what lies beneath them. Where it does not
// (X11 without a compositing manager, Windows with desktop composition off), the clear pixels
// of a translucent window show black: a floating widget draws a plain border there in place of
// its shadow.
class KIVWIDGETS_EXPORT WindowComposition
{
public:
    using Answer = std::function<bool(const QScreen *)>;

    static bool isComposited(const QScreen *screen);
    // Replaces the platform's answer (tests, hosts that know better); an empty one restores it.
    static void setAnswer(Answer answer);
};
