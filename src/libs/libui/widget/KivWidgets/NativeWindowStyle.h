#pragma once

#include "kivwidgets_export.h"

class QWidget;

// The caption bit of a native window's style (WS_CAPTION, 0xC00000, of GWL_STYLE on the host's
// platform). Cleared while a screenshot is taken, a window leaves no caption in the picture. On
// this platform the bit has no native meaning: the stand-in keeps it per window for the callers
// and tests to read.
class KIVWIDGETS_EXPORT NativeWindowStyle
{
public:
    static constexpr unsigned CaptionBit = 0xC00000;

    static void setCaption(QWidget *window, bool shown);
    // True unless the bit was cleared on that window.
    static bool hasCaption(const QWidget *window);
};
