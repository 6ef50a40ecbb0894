/*
 * Keeps style bits in a dynamic property on the window itself, so they live as long as it does;
 * both functions treat a missing property as caption shown.
 */
#include "NativeWindowStyle.h"

#include <QVariant>
#include <QWidget>
#include <QtDebug>

namespace {

const char StyleProperty[] = "kivNativeWindowStyle";

} // namespace

void NativeWindowStyle::setCaption(QWidget *window, bool shown)
{
    if (!window) {
        qWarning() << "native window style: no window";
        return;
    }
    const QVariant stored = window->property(StyleProperty);
    unsigned style = stored.isValid() ? stored.toUInt() : CaptionBit;
    // Changes the caption bits alone; other stored bits survive.
    style = shown ? (style | CaptionBit) : (style & ~CaptionBit);
    window->setProperty(StyleProperty, style);
}

bool NativeWindowStyle::hasCaption(const QWidget *window)
{
    if (!window)
        return false;
    const QVariant stored = window->property(StyleProperty);
    return !stored.isValid() || (stored.toUInt() & CaptionBit) == CaptionBit;
}
